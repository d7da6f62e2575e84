// PrintDlg's set-up form driven by rules: the printer it lists, the device
// mode and names in and out, the set-up hook, and the errors it reports.

#include <cstring>
#include <filesystem>
#include <vector>

#include "commdlg_fixture.h"
#include "printer_fixture.h"

// The array is declared without a bound, so its length has to come from win16_resources_size.
// CallersTemplateIsAnsweredByItsIdAndKeepsOnlyItsControls hands the pair to InTask.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using PrintDlgTest = PrinterTest;
using Action = win16::testing::Session::Action;

// Starts from a zeroed record, so both block handles are null unless a test sets them. An argument
// replaces the default flags rather than adding to them, so callers that want the set-up form with
// extras must repeat PD_PRINTSETUP.
PRINTDLG SetupRecord(DWORD flags = PD_PRINTSETUP) {
  PRINTDLG pd{};
  pd.lStructSize = PRINTDLG_SIZE;
  pd.Flags = flags;
  return pd;
}

// Returns a copy, so the result stays usable after the block is unlocked or freed. A handle that
// cannot be locked gives an all-zero DEVMODE.
DEVMODE LockedDevMode(HGLOBAL h) {
  DEVMODE dm{};
  if (auto* p = GlobalLock(h)) {
    // Reads a full DEVMODE whatever the block's size, so the block must hold at least that much.
    std::memcpy(&dm, p, sizeof dm);
    GlobalUnlock(h);
  }
  return dm;
}

struct Names {
  std::string driver, device, port;
  uint16_t isDefault = 0;
};

// Copies the strings out while the block is locked, since a pointer into a movable block is good
// only until the unlock. A handle that cannot be locked gives empty strings.
Names LockedDevNames(HGLOBAL h) {
  Names n;
  auto* p = static_cast<const char*>(GlobalLock(h));
  if (!p) return n;
  DEVNAMES dn;
  std::memcpy(&dn, p, sizeof dn);
  // The offsets count bytes from the start of the block, header included, and each string must end
  // in a NUL inside the block.
  n = {p + dn.wDriverOffset, p + dn.wDeviceOffset, p + dn.wOutputOffset, dn.wDefault};
  GlobalUnlock(h);
  return n;
}

// Builds a movable block and hands it back unlocked, the form in which PRINTDLG carries its
// handles. The caller owns the result.
HGLOBAL Block(const void* bytes, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(size));
  std::memcpy(GlobalLock(h), bytes, size);
  GlobalUnlock(h);
  return h;
}

// CB_GETLBTEXT is not told the buffer's size, so this suits only entries shorter than 64
// characters. The buffer starts empty, so a message that writes nothing gives an empty string.
std::string ItemText(HWND dlg, int id, int index) {
  char buf[64] = "";
  SendDlgItemMessage(dlg, id, CB_GETLBTEXT, WPARAM(index), LPARAM(reinterpret_cast<intptr_t>(buf)));
  return buf;
}

// One record goes through three calls: null handles that get filled, the same handles taken back,
// then a cancel. The rule for each form is added before its call, because PrintDlg does not return
// until the form has ended.
TEST_F(PrintDlgTest, SetupFormHandsOutNewBlocksThenTakesThemBack) {
  std::string shown;
  s_.AddRule(cdtest::Answer(
      "Print Setup", {Action{Action::Type::Call, 0, "",
                             [&](HWND dlg) {
                               char text[64];
                               GetDlgItemText(dlg, stc1, text, sizeof text);
                               // This action stands before the Check in the rule, so it records
                               // the form as it opened, still in portrait.
                               shown = std::string(text) + "|" + ItemText(dlg, cmb1, 0) + "|" +
                                       ItemText(dlg, cmb2, 0) + "|" +
                                       std::to_string(IsDlgButtonChecked(dlg, rad1)) +
                                       std::to_string(IsDlgButtonChecked(dlg, rad3)) +
                                       std::to_string(IsDlgButtonChecked(dlg, rad4)) +
                                       std::to_string(IsWindowVisible(GetDlgItem(dlg, pshHelp)));
                             }},
                      Action{Action::Type::Check, rad4}, Action{Action::Type::Press, IDOK}}));
  // Taken before the first call and compared after the last, so a write to the profile by any of
  // the three shows up.
  std::string winIni = Read("C:\\WINDOWS\\WIN.INI");
  InTask([&] {
    PRINTDLG pd = SetupRecord();
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The digits 1100 read in order: rad1 checked, rad3 checked, rad4 clear, and pshHelp hidden,
    // as PD_SHOWHELP is not among the flags.
    EXPECT_EQ(shown,
              "(currently PDF Printer on LPT1:)|PDF Printer on LPT1:|Letter 8 1/2 x 11 in|1100");
    ASSERT_NE(pd.hDevMode, 0);
    ASSERT_NE(pd.hDevNames, 0);
    // At least, not equal: the global heap may round a block's size up.
    EXPECT_GE(GlobalSize(pd.hDevMode), sizeof(DEVMODE));
    DEVMODE dm = LockedDevMode(pd.hDevMode);
    EXPECT_STREQ(dm.dmDeviceName, "PDF Printer");
    EXPECT_EQ(dm.dmSize, sizeof(DEVMODE));
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
    Names n = LockedDevNames(pd.hDevNames);
    EXPECT_EQ(n.driver, "PDFPRN");
    EXPECT_EQ(n.device, "PDF Printer");
    EXPECT_EQ(n.port, "LPT1:");
    EXPECT_EQ(n.isDefault, DN_DEFAULTPRN);

    // The blocks go back in: the form starts in landscape, and the
    // caller's blocks are reused for the answer.
    HGLOBAL devMode = pd.hDevMode, devNames = pd.hDevNames;
    s_.AddRule(cdtest::Answer(
        "Print Setup",
        {Action{Action::Type::Call, 0, "",
                [&](HWND dlg) { shown = std::to_string(IsDlgButtonChecked(dlg, rad4)); }},
         Action{Action::Type::Check, rad3}, Action{Action::Type::Press, IDOK}}));
    // The orientation is turned back to portrait here, so that returning the old handles with
    // their old contents would still fail the check below.
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(shown, "1");
    EXPECT_EQ(pd.hDevMode, devMode);
    EXPECT_EQ(pd.hDevNames, devNames);
    EXPECT_EQ(LockedDevMode(pd.hDevMode).dmOrientation, DMORIENT_PORTRAIT);

    // Cancel changes nothing.
    s_.AddRule(cdtest::Answer(
        "Print Setup", {Action{Action::Type::Check, rad4}, Action{Action::Type::Press, IDCANCEL}}));
    // Cancel and failure both return FALSE; only an extended error of 0 tells a cancel apart.
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(LockedDevMode(pd.hDevMode).dmOrientation, DMORIENT_PORTRAIT);
    // The blocks PrintDlg allocated belong to the caller, so they are freed here, once the last
    // call has used them.
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
  });
  // The form answers the caller; the printer's own settings stay.
  EXPECT_EQ(Read("C:\\WINDOWS\\WIN.INI"), winIni);
  // One form for each PrintDlg call: OK, OK and Cancel. The size is asserted first because the
  // next lines index the list.
  ASSERT_EQ(s_.ModalsSeen().size(), 3u);
  EXPECT_EQ(s_.ModalsSeen()[0].kind, "commondialog");
  EXPECT_EQ(s_.ModalsSeen()[0].caption, "Print Setup");
}

TEST_F(PrintDlgTest, CallersDeviceModeAloneSetsTheFormForTheDefaultPrinter) {
  // A value IsDlgButtonChecked does not give for a plain radio button, so an action that never ran
  // is not mistaken for a clear one.
  int landscapeShown = -1;
  s_.AddRule(cdtest::Answer(
      "Print Setup", {Action{Action::Type::Call, 0, "",
                             [&](HWND dlg) { landscapeShown = IsDlgButtonChecked(dlg, rad4); }},
                      Action{Action::Type::Press, IDOK}}));
  InTask([&] {
    // Only the orientation, and no device named: the merge keeps the
    // printer's other settings.
    DEVMODE dm{};
    dm.dmSize = sizeof dm;
    // Only fields named here count. The paper size and copies in this record are 0, yet the answer
    // must hold Letter and 1 copy, which come from the printer.
    dm.dmFields = DM_ORIENTATION;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    PRINTDLG pd = SetupRecord();
    // hDevNames stays null, so the printer has to be found as the default one; its names come back
    // in a new block.
    pd.hDevMode = Block(&dm, sizeof dm);
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(landscapeShown, 1);
    DEVMODE out = LockedDevMode(pd.hDevMode);
    EXPECT_STREQ(out.dmDeviceName, "PDF Printer");
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(out.dmCopies, 1);
    EXPECT_EQ(LockedDevNames(pd.hDevNames).device, "PDF Printer");
  });
}

// The hook's record: what it saw and what it swallows.
struct HookLog {
  LPARAM initParam = 0;
  LPARAM custData = 0;
  bool swallowOk = false;
  int commands = 0;
};
// The hook is a plain function and cannot capture, so it reaches the running test's log through
// this pointer. It must be set before a form with SetupHook opens.
HookLog* g_hook = nullptr;

// Returning FALSE lets the form handle a message itself; TRUE for a command keeps the form from
// acting on it.
UINT SetupHook(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    g_hook->initParam = lParam;
    // Reading the custom data through lParam shows that it points at a usable PRINTDLG, not just
    // at some number.
    g_hook->custData = reinterpret_cast<PRINTDLG*>(lParam)->lCustData;
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    // Counted before the swallow test, so a swallowed OK is included.
    ++g_hook->commands;
    // In a 16-bit WM_COMMAND wParam is the control's id alone, so it can be compared whole.
    if (g_hook->swallowOk && wParam == IDOK) {
      // The form never sees this OK, so the hook has to end the dialog itself or it would stay
      // open.
      EndDialog(dlg, IDOK);
      return TRUE;
    }
  }
  return FALSE;
}

// The first call leaves swallowOk false, so the hook only watches and the form stores landscape.
// The second call turns it on and checks that the form's own handling of OK is skipped.
TEST_F(PrintDlgTest, SetupHookSeesTheRecordFirstAndMaySwallowMessages) {
  HookLog log;
  g_hook = &log;
  s_.AddRule(cdtest::Answer(
      "Print Setup", {Action{Action::Type::Check, rad4}, Action{Action::Type::Press, IDOK}}));
  InTask([&] {
    PRINTDLG pd = SetupRecord(PD_PRINTSETUP | PD_ENABLESETUPHOOK);
    pd.lpfnSetupHook = SetupHook;
    pd.lCustData = 0x1234;
    ASSERT_TRUE(PrintDlg(&pd));
    // The hook gets the address of the caller's own record, not of a copy.
    EXPECT_EQ(log.initParam, LPARAM(reinterpret_cast<intptr_t>(&pd)));
    EXPECT_EQ(log.custData, 0x1234);
    // Two commands: the click on rad4 and the press of OK.
    EXPECT_EQ(log.commands, 2);
    EXPECT_EQ(LockedDevMode(pd.hDevMode).dmOrientation, DMORIENT_LANDSCAPE);

    // A hook that swallows OK and ends the form itself: the call succeeds
    // and the blocks stay as they were.
    s_.AddRule(cdtest::Answer(
        "Print Setup", {Action{Action::Type::Check, rad3}, Action{Action::Type::Press, IDOK}}));
    HGLOBAL devMode = pd.hDevMode;
    log.swallowOk = true;
    EXPECT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDevMode, devMode);
    // The rule checked rad3, but the form did not process OK, so portrait was not written back.
    EXPECT_EQ(LockedDevMode(pd.hDevMode).dmOrientation, DMORIENT_LANDSCAPE);
  });
  // The log is a local of this test, so the pointer must not outlive it.
  g_hook = nullptr;
}

// Notes the press but returns FALSE, which lets the help request go on to the owner.
UINT HelpHook(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && wParam == pshHelp) cdtest::g_log.push_back("hook help");
  return FALSE;
}

TEST_F(PrintDlgTest, HelpReachesTheHookThenTheOwner) {
  // The log is shared between tests, so entries left by an earlier one would upset the exact
  // comparison at the end.
  cdtest::g_log.clear();
  s_.AddRule(cdtest::Answer("Print Setup", {Action{Action::Type::Press, pshHelp},
                                            Action{Action::Type::Press, IDCANCEL}}));
  InTask([&] {
    WNDCLASS wc{};
    wc.lpfnWndProc = cdtest::OwnerProc;
    wc.lpszClassName = "PrOwner";
    RegisterClass(&wc);
    HWND owner =
        CreateWindow("PrOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    // PD_SHOWHELP makes the button available; without it the form hides pshHelp, as the first test
    // shows.
    PRINTDLG pd = SetupRecord(PD_PRINTSETUP | PD_SHOWHELP | PD_ENABLESETUPHOOK);
    pd.hwndOwner = owner;
    pd.lpfnSetupHook = HelpHook;
    // Help does not end the form. The Cancel that follows it does, hence FALSE.
    EXPECT_FALSE(PrintDlg(&pd));
    DestroyWindow(owner);
  });
  // Compares order and number: one entry from each, the hook's first.
  EXPECT_EQ(cdtest::g_log, (std::vector<std::string>{"hook help", "owner help"}));
}

TEST_F(PrintDlgTest, CallersTemplateIsAnsweredByItsIdAndKeepsOnlyItsControls) {
  // The rule gives no caption and picks the form by template id 420 instead.
  s_.AddRule(cdtest::Answer("",
                            {Action{Action::Type::Check, 347}, Action{Action::Type::Check, rad4},
                             Action{Action::Type::Press, IDOK}},
                            420));
  InTask(
      [&] {
        PRINTDLG pd = SetupRecord(PD_PRINTSETUP | PD_ENABLESETUPTEMPLATE);
        // Template 420 is looked up in this instance, so the test needs the resource bytes passed
        // to InTask below.
        pd.hInstance = instance_;
        pd.lpSetupTemplateName = MAKEINTRESOURCE(420);
        ASSERT_TRUE(PrintDlg(&pd));
        EXPECT_EQ(LockedDevMode(pd.hDevMode).dmOrientation, DMORIENT_LANDSCAPE);
        EXPECT_EQ(LockedDevNames(pd.hDevNames).device, "PDF Printer");
      },
      win16_resources, win16_resources_size);
  ASSERT_EQ(s_.ModalsSeen().size(), 1u);
  EXPECT_EQ(s_.ModalsSeen()[0].kind, "commondialog");
  EXPECT_EQ(s_.ModalsSeen()[0].templateId, 420);
}

// Each case starts from a good set-up record and spoils one thing. The loop then checks the return
// value, the exact error, both handles, and that no form was opened.
TEST_F(PrintDlgTest, SetupFormFailuresReportTheirErrorWithoutAForm) {
  struct Case {
    const char* what;
    std::function<void(PRINTDLG&)> prepare;
    DWORD error;
    bool warned;  // the "no default printer" message box
  } cases[] = {
      {"size", [](PRINTDLG& pd) { pd.lStructSize = 48; }, CDERR_STRUCTSIZE, false},
      {"print form", [](PRINTDLG& pd) { pd.Flags = PD_RETURNDC; }, CDERR_INITIALIZATION, false},
      {"hook", [](PRINTDLG& pd) { pd.Flags |= PD_ENABLESETUPHOOK; }, CDERR_NOHOOK, false},
      {"unknown printer",
       [](PRINTDLG& pd) {
         // Offsets 8, 15 and 21, low byte first, then a default flag of 0. OTHDRV and its NUL fill
         // bytes 8 to 14, Other starts at 15 and LPT2: at 21, so the block is well formed and only
         // the printer is unknown.
         const char names[] = "\x08\0\x0F\0\x15\0\0\0OTHDRV\0Other\0LPT2:";
         pd.hDevNames = Block(names, sizeof names);
       },
       PDERR_PRINTERNOTFOUND, false},
      {"names past the block",
       [](PRINTDLG& pd) {
         // The third offset is 0xF0, or 240, while the block holds 8 + 7 + 11 = 26 bytes.
         const char names[] = "\x08\0\x0F\0\xF0\0\0\0PDFPRN\0PDF Printer";
         // Leaving off the literal's closing NUL also makes the device name run unterminated to
         // the end of the data.
         pd.hDevNames = Block(names, sizeof names - 1);
       },
       CDERR_INITIALIZATION, false},
      {"device mode size",
       [](PRINTDLG& pd) {
         DEVMODE dm{};
         lstrcpy(dm.dmDeviceName, "PDF Printer");
         // The name matches the default printer and the block has its full size, so the stated
         // size is the only thing wrong.
         dm.dmSize = 64;
         pd.hDevMode = Block(&dm, sizeof dm);
       },
       PDERR_GETDEVMODEFAIL, false},
      {"device mode of another printer",
       [](PRINTDLG& pd) {
         DEVMODE dm{};
         // No names block is given, so this name is at odds with the default printer. An empty
         // name is accepted, as the test of the lone device mode shows.
         lstrcpy(dm.dmDeviceName, "Other");
         dm.dmSize = sizeof dm;
         pd.hDevMode = Block(&dm, sizeof dm);
       },
       PDERR_DNDMMISMATCH, false},
      {"no default, warned", [](PRINTDLG&) { WriteProfileString("windows", "device", ""); },
       PDERR_NODEFAULTPRN, true},
      {"no default, no warning",
       [](PRINTDLG& pd) {
         WriteProfileString("windows", "device", ",,");
         // The flag drops only the message box; the error is the same as in the case before.
         pd.Flags |= PD_NOWARNING;
       },
       PDERR_NODEFAULTPRN, false},
      {"no driver",  // last: the driver stays away
       [this](PRINTDLG&) {
         std::filesystem::remove(s_.HostPath("C:\\WINDOWS\\SYSTEM\\PDFPRN.DRV"));
       },
       PDERR_LOADDRVFAILURE, false},
  };
  s_.AnswerMessageBox("no default printer", IDOK);
  for (const Case& c : cases) {
    // The list of modals grows across the cases, so each one is measured against its length
    // beforehand.
    size_t seen = s_.ModalsSeen().size();
    InTask([&] {
      PRINTDLG pd = SetupRecord();
      c.prepare(pd);
      // Saved after prepare, so the check covers both kinds: a block passed in is not replaced,
      // and a null handle is not filled.
      HGLOBAL devMode = pd.hDevMode, devNames = pd.hDevNames;
      EXPECT_FALSE(PrintDlg(&pd)) << c.what;
      EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
      EXPECT_EQ(pd.hDevMode, devMode) << c.what;
      EXPECT_EQ(pd.hDevNames, devNames) << c.what;
    });
    ASSERT_EQ(s_.ModalsSeen().size(), seen + (c.warned ? 1 : 0)) << c.what;
    if (c.warned) {
      EXPECT_EQ(s_.ModalsSeen().back().kind, "messagebox");
    }
    // Puts back the default printer that two cases take away; otherwise the cases after them would
    // fail for that reason.
    WriteProfileString("windows", "device", "PDF Printer,PDFPRN,LPT1:");
  }
}

}  // namespace
