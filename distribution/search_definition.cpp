// The search-definition dialog (707): where the agent looks for a file and
// how it recognises it; a product of the inventory can fill it.
#include <cstdio>
#include <cstring>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "proginv.h"
#include "qfd.h"

namespace {

constexpr int kBrowse = 112, kOptions = 126, kBoot = 177, kLocal = 178, kPath = 179,
              kSubdirectories = 189, kTitle = 200, kFileName = 201, kMatchNone = 202,
              kMatchRelated = 203, kAll = 204, kAbort = 206, kMatchGroup = 213, kMatchDate = 214,
              kMatchTime = 215, kMatchChecksum = 216, kRelated = 217, kMatchSize = 218,
              kSmallest = 219, kLargest = 220, kLowDate = 221, kHighDate = 222, kEarliest = 223,
              kLatest = 224, kChecksum = 225;

// Whether the options show; kept while the module is loaded.
bool g_shown = false;

// The index is the bit number in the search field, which Fill and Store both rely on: a value of 9
// checks kBoot and kSubdirectories. Reordering the list would change the meaning of stored
// records.
const int kSearchBoxes[] = {kBoot, kLocal, kPath, kSubdirectories, kAll, kAbort};  // bits 0-5
const int kMatchButtons[] = {kMatchNone, kMatchRelated, kMatchSize,
                             kMatchDate, kMatchTime,    kMatchChecksum};  // by match kind
const int kOptionControls[] = {kTitle,     kBrowse,    kMatchNone,     kMatchRelated,
                               kRelated,   kMatchSize, kSmallest,      kLargest,
                               kMatchDate, kLowDate,   kHighDate,      kMatchTime,
                               kEarliest,  kLatest,    kMatchChecksum, kChecksum};
// The stored dates count their years from 1980.
constexpr BYTE kDosYears = 80;

// Must run after ShowOptions, which turns all option controls on together; this then turns off the
// fields whose match is not chosen. With the options hidden it stops early and leaves them
// disabled, as ShowOptions set them.
void ApplyRules(HWND dialog) {
  QfdEnable(dialog, IDOK, GetWindowTextLength(GetDlgItem(dialog, kFileName)) > 0);
  QfdEnable(dialog, kSubdirectories, QfdChecked(dialog, kPath));
  if (!g_shown) return;
  QfdEnable(dialog, kRelated, QfdChecked(dialog, kMatchRelated));
  QfdEnable(dialog, kSmallest, QfdChecked(dialog, kMatchSize));
  QfdEnable(dialog, kLargest, QfdChecked(dialog, kMatchSize));
  QfdEnable(dialog, kLowDate, QfdChecked(dialog, kMatchDate));
  QfdEnable(dialog, kHighDate, QfdChecked(dialog, kMatchDate));
  QfdEnable(dialog, kEarliest, QfdChecked(dialog, kMatchTime));
  QfdEnable(dialog, kLatest, QfdChecked(dialog, kMatchTime));
  QfdEnable(dialog, kChecksum, QfdChecked(dialog, kMatchChecksum));
}

void ShowOptions(HWND dialog) {
  QfdShowOptions(dialog, g_shown, kOptions, kMatchGroup);
  for (int id : kOptionControls) QfdEnable(dialog, id, g_shown);
}

// A file name typed with a drive or a leading backslash keeps only its
// last component.
void CheckPath(HWND dialog) {
  char text[QFD_TEXT_SIZE] = "";
  GetDlgItemText(dialog, kFileName, text, sizeof text);
  // Only the first two characters decide: C:\DOS\EDIT.COM becomes EDIT.COM, while DOS\EDIT.COM
  // stays as typed. An empty field is left alone, since the buffer starts zeroed.
  if (text[0] != '\\' && text[1] != ':') return;
  char name[65] = "";
  KovKrnlGetFileName(text, name, sizeof name);
  SetDlgItemText(dialog, kFileName, name);
}

void SetText(HWND dialog, int id, const char* field, size_t size, int limit) {
  // The field has a fixed size and need not end in a zero; the zeroed buffer, filled at most to
  // one byte short of its end, supplies the terminator.
  char text[QFD_TEXT_SIZE] = "";
  memcpy(text, field, size < sizeof text - 1 ? size : sizeof text - 1);
  SendDlgItemMessage(dialog, id, EM_LIMITTEXT, WPARAM(limit), 0);
  SetDlgItemText(dialog, id, text);
}

void ShowDate(HWND dialog, int id, const DATE_REC& stored) {
  // Works on a copy, so the caller's record keeps its stored year: a stored 15 is formatted as 95,
  // and ReadDate turns 95 back into 15.
  DATE_REC d = stored;
  d.year = BYTE(d.year + kDosYears);
  char text[16];
  SetDlgItemText(dialog, id, QAutilFormatDate(&d, text));
}

void ShowNumber(HWND dialog, int id, const char* format, DWORD value) {
  char text[16];
  snprintf(text, sizeof text, format, static_cast<unsigned long>(value));
  SetDlgItemText(dialog, id, text);
}

void Fill(HWND dialog, const SEARCHDEF& def) {
  ShowOptions(dialog);
  SetText(dialog, kTitle, def.title, sizeof def.title, 64);
  SetText(dialog, kFileName, def.fileName, sizeof def.fileName, 64);
  for (int bit = 0; bit < 6; ++bit)
    CheckDlgButton(dialog, kSearchBoxes[bit], def.search & (1 << bit) ? 1 : 0);
  for (int kind = 0; kind < 6; ++kind)
    CheckDlgButton(dialog, kMatchButtons[kind], def.matchKind == kind ? 1 : 0);
  ShowNumber(dialog, kSmallest, "%ld", def.smallestSize);
  ShowNumber(dialog, kLargest, "%ld", def.largestSize);
  ShowDate(dialog, kLowDate, def.lowestDate);
  ShowDate(dialog, kHighDate, def.highestDate);
  char text[16];
  SetDlgItemText(dialog, kEarliest, QAutilFormatTime(&def.earliestTime, text, 1));
  SetDlgItemText(dialog, kLatest, QAutilFormatTime(&def.latestTime, text, 1));
  ShowNumber(dialog, kChecksum, "%08lx", def.checksum);
  SetText(dialog, kRelated, def.relatedFiles, sizeof def.relatedFiles, 64);
  // Setting the text sends no EN_KILLFOCUS, so a path that came with the record is shortened here.
  CheckPath(dialog);
}

// Clears the whole field first, so no bytes of a longer old text remain behind the new one. The
// read limit is a fixed 64 and does not follow size, so the field must hold at least 64 bytes.
void ReadText(HWND dialog, int id, char* field, size_t size) {
  memset(field, 0, size);
  GetDlgItemText(dialog, id, field, 64);  // at most 63 characters
}

void ReadDate(HWND dialog, int id, DATE_REC* field) {
  char text[128] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  // Parsing goes into a copy, so a failed parse cannot leave a half-changed date in the record.
  DATE_REC d = *field;
  // A date before 1980 has no stored form: the field stays.
  if (QAutilParseDate(text, &d) && d.year >= kDosYears) {
    d.year = BYTE(d.year - kDosYears);
    *field = d;
  }
}

DWORD ReadNumber(HWND dialog, int id, int base) {
  char text[128] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return QfdReadNumber(text, base);
}

void Store(HWND dialog, SEARCHDEF* def) {
  // Enter can press OK while the focus is still in the file name, without an EN_KILLFOCUS, so the
  // name is shortened again before it is read.
  CheckPath(dialog);
  ReadText(dialog, kTitle, def->title, sizeof def->title);
  ReadText(dialog, kFileName, def->fileName, sizeof def->fileName);
  // Each box sets or clears just its own bit, so bits 6 and 7 of the search field keep their
  // value.
  for (int bit = 0; bit < 6; ++bit)
    def->search = BYTE(QfdChecked(dialog, kSearchBoxes[bit]) ? def->search | (1 << bit)
                                                             : def->search & ~(1 << bit));
  // With no button checked, as when the record came with a kind above 5, matchKind stays as it
  // was.
  for (int kind = 0; kind < 6; ++kind)
    if (QfdChecked(dialog, kMatchButtons[kind])) def->matchKind = BYTE(kind);
  ReadText(dialog, kRelated, def->relatedFiles, sizeof def->relatedFiles);
  ReadDate(dialog, kLowDate, &def->lowestDate);
  ReadDate(dialog, kHighDate, &def->highestDate);
  char text[128] = "";
  GetDlgItemText(dialog, kEarliest, text, sizeof text);
  QAutilParseTime(text, &def->earliestTime);
  GetDlgItemText(dialog, kLatest, text, sizeof text);
  QAutilParseTime(text, &def->latestTime);
  def->smallestSize = ReadNumber(dialog, kSmallest, 10);
  def->largestSize = ReadNumber(dialog, kLargest, 10);
  def->checksum = ReadNumber(dialog, kChecksum, 16);
}

BOOL AcceptSpace(HWND, WORD character) { return character == ' '; }

void FromProduct(HWND dialog, SEARCHDEF* def) {
  BYTE selection[PROGINV_SELECTION_SIZE] = {};
  if (!ProgInvSelectProduct(dialog, selection, 1)) return;
  // The selection goes straight into the caller's record. Its texts must be converted before Fill
  // shows them, and just once, as converting ANSI text again would garble it.
  QDqSearchDefFromSelection(selection, def);
  // The inventory's texts are OEM.
  OemToAnsiBuff(def->title, def->title, sizeof def->title);
  OemToAnsiBuff(def->fileName, def->fileName, sizeof def->fileName);
  OemToAnsiBuff(def->relatedFiles, def->relatedFiles, sizeof def->relatedFiles);
  OemToAnsiBuff(def->productText1, def->productText1, sizeof def->productText1);
  OemToAnsiBuff(def->productText2, def->productText2, sizeof def->productText2);
  Fill(dialog, *def);
  ApplyRules(dialog);
}

}  // namespace

// Collects digits into a DWORD and skips other characters: in base 10 "1,234" gives 1234, in base
// 16 "1F" gives 1 * 16 + 15 = 31. Null or a text without digits gives 0, and a value past 32 bits
// wraps.
DWORD QfdReadNumber(LPCSTR text, int base) {
  DWORD value = 0;
  for (const char* p = text; p && *p; ++p) {
    if (*p >= '0' && *p <= '9')
      value = value * DWORD(base) + DWORD(*p - '0');
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      value = value * 16 + DWORD(*p - 'A' + 10);
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      value = value * 16 + DWORD(*p - 'a' + 10);
    // anything else (a thousands separator) is passed over
  }
  return value;
}

// Runs the dialog modally on the caller's own record, so def must stay valid until this returns.
// OK ends the dialog with 1 and Cancel with 0; Windows gives -1 if it could not be created.
QFD_EXPORT int16_t QFD_SEARCHDEF(HWND owner, SEARCHDEF* def) {
  return int16_t(DialogBoxParam(qfdModule.instance, MAKEINTRESOURCE(707), owner, QFD_SEARCHDEFPROC,
                                reinterpret_cast<LPARAM>(def)));
}

QFD_EXPORT BOOL QFD_SEARCHDEFPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (QfdDialogHelp(dialog, message, wParam, 707)) return TRUE;
  // Messages can arrive before WM_INITDIALOG has stored the pointer, hence the tests of def
  // further down.
  auto* def = reinterpret_cast<SEARCHDEF*>(QAutilGetWindowData(dialog));
  switch (message) {
    case WM_INITDIALOG:
      def = reinterpret_cast<SEARCHDEF*>(lParam);
      QAutilSetWindowData(dialog, lParam);
      KovGuiCenterDialog(dialog, 0);
      Fill(dialog, *def);
      QAutilEditFilter(dialog, kFileName, 0, 0x00C1);
      QAutilEditFilter(dialog, kChecksum, 0, 0x0025);
      QAutilEditFilter(dialog, kLowDate, 0, 0x0200);
      QAutilEditFilter(dialog, kHighDate, 0, 0x0200);
      QAutilEditFilter(dialog, kEarliest, 0, 0x0400);
      QAutilEditFilter(dialog, kLatest, 0, 0x0400);
      QAutilEditFilter(dialog, kSmallest, 0, 0x0004);
      QAutilEditFilter(dialog, kLargest, 0, 0x0004);
      QAutilEditFilterCallback(dialog, kRelated, 0x8000, 0x0040, AcceptSpace);
      ApplyRules(dialog);
      return TRUE;
    case WM_DESTROY:
      QAutilEditFilterDone(dialog);
      return FALSE;
    case WM_COMMAND:
      // As in 16-bit Windows, wParam is the control id alone and the notification code is in the
      // high word of lParam.
      switch (wParam) {
        case kFileName:
          // Shortened only when the focus leaves: done on each change, a drive typed as C: would
          // be cut at its second character. ApplyRules then judges the text that remains.
          if (HIWORD(lParam) == EN_KILLFOCUS) CheckPath(dialog);
          ApplyRules(dialog);
          return TRUE;
        case kOptions:
          // The fields are not filled again here, so what was typed survives hiding and showing
          // the options.
          g_shown = !g_shown;
          ShowOptions(dialog);
          ApplyRules(dialog);
          return TRUE;
        case kBrowse:
          if (def) FromProduct(dialog, def);
          return TRUE;
        case kBoot:
        case kLocal:
        case kPath:
        case kMatchNone:
        case kMatchRelated:
        case kMatchDate:
        case kMatchTime:
        case kMatchChecksum:
        case kMatchSize:
          ApplyRules(dialog);
          return TRUE;
        case IDOK:
          if (def) Store(dialog, def);
          return QfdEndDialog(dialog, 1);
        case IDCANCEL:
          return QfdEndDialog(dialog, 0);
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
