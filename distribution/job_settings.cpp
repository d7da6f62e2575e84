// The job settings dialog (706): retries, refusals, backups, undo,
// progress, the reset after the job, the space check and the agents.
#include <cstdio>
#include <cstring>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "qfd.h"

namespace {

constexpr int kErrorSpin = 154, kRefusalSpin = 155, kSpace = 176, kDrive = 246, kSpaceLabel = 268,
              kKilobytes = 269;

// Each box and the bit of flags 1 (byte 23) or flags 2 (byte 24) it shows.
const struct {
  int box;
  bool second;
  BYTE bit;
} kBoxes[] = {
    {152, false, JOBF1_RETRYERROR},     {229, false, JOBF1_BACKUP},
    {245, true, JOBF2_UNDOONFAIL},      {251, true, JOBF2_DELETEUNDONE},
    {283, true, JOBF2_COMMANDLINE},     {264, true, JOBF2_PROGRESS},
    {150, false, JOBF1_REFUSE},         {153, false, JOBF1_RETRYREFUSED},
    {104, true, JOBF2_FORCE},           {284, true, JOBF2_USERSONLY},
    {236, true, JOBF2_MINSPACE},        {181, false, JOBF1_RESET},
    {156, false, JOBF1_RESTARTWINDOWS}, {157, true, JOBF2_REBOOT},
    {137, false, JOBF1_DOSAGENT},       {138, false, JOBF1_WINAGENT},
};

// Hidden for a Server Install job; their bits are stored as they were.
const int kNotForServerInstall[] = {150, 153, 104, 155, 284, 137, 138};

// A disabled box can keep its check mark; for the boxes that depend on it, it counts as off.
bool EnabledAndChecked(HWND dialog, int id) {
  return IsWindowEnabled(GetDlgItem(dialog, id)) && QfdChecked(dialog, id);
}

// Works from the top of each chain down, because every step reads the enabled state that the one
// before has just set: 264 governs 150, 150 governs 153, and 153 governs 104 and the refusal spin.
// With 150 and 153 still checked, clearing 264 disables 150, then 153, then the last two. Check
// marks are left alone, so checking 264 again brings the whole chain back.
void ApplyRules(HWND dialog) {
  QfdEnable(dialog, kErrorSpin, QfdChecked(dialog, 152));
  QfdEnable(dialog, 150, QfdChecked(dialog, 264));
  QfdEnable(dialog, 153, EnabledAndChecked(dialog, 150));
  bool refusals = EnabledAndChecked(dialog, 153);
  QfdEnable(dialog, 104, refusals);
  QfdEnable(dialog, kRefusalSpin, refusals);
  for (int id : {156, 157}) QfdEnable(dialog, id, QfdChecked(dialog, 181));
  for (int id : {kSpaceLabel, kSpace, kDrive, kKilobytes})
    QfdEnable(dialog, id, QfdChecked(dialog, 236));
}

// The position counts from 0 while the range shown runs from 1 to 99: a limit of 5 is set as
// position 4, and SpinLimit adds the 1 back.
void SetSpin(HWND dialog, int id, BYTE limit) {
  HWND spin = GetDlgItem(dialog, id);
  SendMessage(spin, KOVSPIN_SETFORMAT, 1, reinterpret_cast<LPARAM>("%d"));
  SendMessage(spin, KOVSPIN_SETRANGE, 0, MAKELONG(1, 99));
  SendMessage(spin, KOVSPIN_SETPOS, WPARAM(limit - 1), 0);
}

BYTE SpinLimit(HWND dialog, int id) {
  return BYTE(SendDlgItemMessage(dialog, id, KOVSPIN_GETPOS, 0, 0) + 1);
}

void Fill(HWND dialog, const JOBINFO& job) {
  // These controls are only hidden. They are still filled below, which lets Store read the same
  // values back.
  if (job.hold & JOBHOLD_SERVERINSTALL)
    for (int id : kNotForServerInstall) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  for (const auto& b : kBoxes)
    CheckDlgButton(dialog, b.box, (b.second ? job.flags2 : job.flags1) & b.bit ? 1 : 0);
  SetSpin(dialog, kErrorSpin, job.errorRetries);
  SetSpin(dialog, kRefusalSpin, job.refusalRetries);
  char text[16];
  snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(job.minimumSpace));
  SetDlgItemText(dialog, kSpace, text);
  // Drive 1 is A, so 3 gives 0x43, the letter C.
  char drive[3] = {char(0x40 + job.spaceDrive), ':', 0};
  SetDlgItemText(dialog, kDrive, drive);
}

// Boxes are read without asking whether they are enabled, so a setting disabled by ApplyRules is
// stored with the check mark it still has.
void Store(HWND dialog, JOBINFO* job) {
  for (const auto& b : kBoxes) {
    BYTE& flags = b.second ? job->flags2 : job->flags1;
    // Touches the box's own bit and keeps the rest of the byte: 0x05 with bit 0x04 unchecked
    // becomes 0x01.
    flags = BYTE(QfdChecked(dialog, b.box) ? flags | b.bit : flags & ~b.bit);
  }
  job->errorRetries = SpinLimit(dialog, kErrorSpin);
  job->refusalRetries = SpinLimit(dialog, kRefusalSpin);
  char text[QFD_TEXT_SIZE + 1] = "";
  GetDlgItemText(dialog, kSpace, text, sizeof text);
  job->minimumSpace = KovKrnlParseLong(text);
  char drive[QFD_TEXT_SIZE + 1] = "";
  GetDlgItemText(dialog, kDrive, drive, sizeof drive);
  AnsiUpper(drive);
  // Only the first character counts: "c:" becomes C, 0x43 less 0x40, drive 3. Empty text gives -64
  // and a digit such as 1 gives -15, so both take the default drive. The unsigned cast keeps
  // characters above 0x7F positive, and they fail the upper limit of 26.
  int number = static_cast<unsigned char>(drive[0]) - 0x40;
  job->spaceDrive = BYTE(number >= 1 && number <= 26 ? number : JOB_DEFAULT_DRIVE);
}

}  // namespace

// The job must not be null, since the dialog fills its controls from it at once. It is changed
// only on OK, which ends the dialog with 1.
QFD_EXPORT int16_t QFD_GENERALSETTINGS(HWND owner, JOBINFO* job) {
  return int16_t(DialogBoxParam(qfdModule.instance, MAKEINTRESOURCE(706), owner,
                                QFD_GENERALSETTINGSPROC, reinterpret_cast<LPARAM>(job)));
}

QFD_EXPORT BOOL QFD_GENERALSETTINGSPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (QfdDialogHelp(dialog, message, wParam, 706)) return TRUE;
  auto* job = reinterpret_cast<JOBINFO*>(QAutilGetWindowData(dialog));
  switch (message) {
    case WM_INITDIALOG:
      QAutilSetWindowData(dialog, lParam);
      KovGuiCenterDialog(dialog, 0);
      // Fill has to come before ApplyRules, which decides by the check marks Fill sets. The job is
      // taken from lParam because the variable above was read before the window data was set.
      Fill(dialog, *reinterpret_cast<const JOBINFO*>(lParam));
      ApplyRules(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        // Any of these clicks reruns all the rules; for 156, 157 and 229, which no rule reads,
        // that changes nothing.
        case 150:
        case 152:
        case 153:
        case 156:
        case 157:
        case 181:
        case 229:
        case 236:
        case 264:
          ApplyRules(dialog);
          return TRUE;
        case IDOK:
          // The pointer was fetched at the top of the procedure, so Store can still use it after
          // the window data is gone.
          QAutilRemoveWindowData(dialog);
          if (job) Store(dialog, job);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          return QfdEndDialog(dialog, 0);
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
