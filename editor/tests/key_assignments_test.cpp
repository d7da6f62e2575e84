// Key names from the accelerator tables, the function names, keyboard
// files (their bytes, the older form, hostile files, the safe write) and
// the Key Assignments page answered by rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor_session.h"
#include "win16/faults.h"

namespace {

using win16::testing::Session;
using Act = Session::Action::Type;

const char* const kKeyFile = "C:\\QORVIN\\MINE.KEY";

// Pads the text with NUL bytes up to the width: "Ctrl+U" in a 48-byte field is 6 characters and 42
// NULs. A text as long as the width leaves no NUL at the end, which the hostile cases rely on, and
// a longer one would make the field grow and shift what follows.
std::string Field(const std::string& text, size_t width) {
  std::string f(width, '\0');
  f.replace(0, text.size(), text);
  return f;
}

// A keyboard file: signature, flag, then key and function names in fields
// of the given widths.
std::string KeyFile(const std::string& signature, uint16_t flag,
                    const std::vector<std::pair<std::string, std::string>>& bindings,
                    size_t keyWidth = 48, size_t functionWidth = 48) {
  // The header is 20 bytes: 18 for the signature and 2 for the flag. With the default widths a
  // binding adds 48 + 48 = 96 bytes, so a file with two bindings has 20 + 192 = 212 bytes.
  std::string b = Field(signature, 18);
  // The flag is stored low byte first, so flag 1 gives the bytes 1 and 0 at offsets 18 and 19.
  b += char(flag & 0xFF);
  b += char(flag >> 8);
  for (const auto& [key, function] : bindings)
    b += Field(key, keyWidth) + Field(function, functionWidth);
  return b;
}

// An editor that is already running, with the question about saving answered No in advance. The
// answer has to be in place before the destructor closes the editor, since a test may leave a
// changed document.
struct KeysEditor : EditorSession {
  KeysEditor() {
    Start();
    s.AnswerMessageBox("Save before closing", IDNO);
  }
  ~KeysEditor() { Close(); }
  // "command=function" for every bound entry, in table order.
  std::string Bindings() {
    // The table ends at an entry whose command is 0. Unbound entries are skipped, and a function
    // that has no name in the current mode is shown as "?". Every item ends in a space, the last
    // one too, so expected strings need it: "2116=undo 2220=change_case ".
    std::string all;
    In([&] {
      for (const KEYENTRY* e = KeyTable(); e->command; ++e) {
        if (!e->function) continue;
        const char* name = KeyFunctionName(e->function);
        all += std::to_string(e->command) + "=" + (name ? name : "?") + " ";
      }
    });
    return all;
  }
  // Gives an empty string both for a command that is not in the table and for an entry without a
  // key name, so a test that expects "" can't tell the two apart.
  std::string KeyName(uint16_t command) {
    std::string name;
    In([&] {
      for (const KEYENTRY* e = KeyTable(); e->command; ++e)
        if (e->command == command) name = e->keyName;
    });
    return name;
  }
  // Passes on the reader's result: the tests expect 1 for a file that was taken and 0 for one that
  // was refused or missing. With complain at 0 a missing file brings up no message box.
  int ReadKeys(const std::string& path, int complain = 1) {
    int r = 0;
    In([&] { r = ReadKeyboardFile(path.c_str(), complain); });
    return r;
  }
  int WriteKeys(const std::string& path) {
    int r = 0;
    In([&] { r = WriteKeyboardFile(path.c_str()); });
    return r;
  }
};

// ---- key names and the key table

struct NameCase {
  // The name only labels the case in the test's output. The flags and the key have the form of an
  // accelerator table entry, where FVIRTKEY says that the key is a virtual key code and not a
  // character.
  const char* name;
  BYTE flags;
  WORD key;
  const char* expected;
};

// GoogleTest finds this overload by the argument's type and prints the label with a failed case;
// without it the struct would be shown as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class KeyNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNames, ComeFromTheKeyboardDriversTable) {
  const NameCase& c = GetParam();
  KeysEditor e;
  std::string name;
  e.In([&] {
    // The name is built in a local buffer and copied to the string before the lambda ends, so the
    // comparison below doesn't touch the buffer.
    char out[kKeyNameChars];
    BuildKeyName(c.flags, c.key, out, sizeof(out));
    name = out;
  });
  EXPECT_EQ(name, c.expected);
}

// The modifiers come in the order Alt, Shift, Ctrl, whatever the order of the flags: FCONTROL |
// FSHIFT gives "Shift+Ctrl+". An entry without FVIRTKEY and a key without a known name both give
// an empty string, which the key table treats as having no name.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyNames,
    ::testing::Values(NameCase{"CtrlShiftPgUp", FVIRTKEY | FCONTROL | FSHIFT, VK_PRIOR,
                               "Shift+Ctrl+Page Up"},
                      NameCase{"PgUp", FVIRTKEY, VK_PRIOR, "Page Up"},
                      NameCase{"Keypad9", FVIRTKEY, VK_NUMPAD9, "Num 9"},
                      NameCase{"ShiftAltComma", FVIRTKEY | FSHIFT | FALT, 0xBC, "Alt+Shift+,"},
                      NameCase{"KeypadPeriod", FVIRTKEY, VK_DECIMAL, "Num Del"},
                      NameCase{"Del", FVIRTKEY | FCONTROL, VK_DELETE, "Ctrl+Delete"},
                      NameCase{"KeypadStar", FVIRTKEY, VK_MULTIPLY, "Num *"},
                      NameCase{"AltF12", FVIRTKEY | FALT, VK_F12, "Alt+F12"},
                      NameCase{"CtrlBracket", FVIRTKEY | FCONTROL, 0xDB, "Ctrl+["},
                      NameCase{"CharacterEntry", 0, 'a', ""},
                      NameCase{"UnknownKey", FVIRTKEY, 0xFF, ""}));

TEST(KeyTable, NamesFollowTheAcceleratorTableOfTheMode) {
  KeysEditor e;
  // Table 5 leaves out the Alt+letters of the plain menus.
  EXPECT_EQ(e.KeyName(2100), "Alt+A");
  // The entry for command 2104 is still in the table and only its name is empty, as the binding
  // tests below show: it can hold a function but can't be found by a key name.
  EXPECT_EQ(e.KeyName(2104), "");
  EXPECT_EQ(e.KeyName(2426), "Shift+Ctrl+Page Up");
  EXPECT_EQ(e.KeyName(2138), "Alt+Shift+,");
  // Changing the setting is not enough by itself. LoadMenus runs after it, and the key names are
  // then those of the table that was selected; the same holds for the two mode changes below.
  e.In([] {
    App().settings.menuAccelerators = 0;
    LoadMenus();
  });
  EXPECT_EQ(e.KeyName(2104), "Alt+E");
  e.In([] {
    EditorState& a = App();
    a.settings.menuAccelerators = 1;
    a.basicMode = 1;
    LoadMenus();
  });
  // Table 7 also leaves out Alt+C and Alt+T.
  EXPECT_EQ(e.KeyName(2102), "");
  EXPECT_EQ(e.KeyName(2119), "");
  EXPECT_EQ(e.KeyName(2100), "Alt+A");
  e.In([] {
    App().basicMode = 0;
    LoadMenus();
  });
}

TEST(KeyTable, HasItsDefaultsAndTheNamesOfTheMode) {
  KeysEditor e;
  // The loop stops at the closing entry with command 0, so it counts one less than kKeyEntries.
  // Adding the comparison to bound adds 1 for an entry with a function and 0 for an unbound one.
  int bound = 0, entries = 0;
  uint32_t f4 = 0;
  e.In([&] {
    for (const KEYENTRY* k = KeyTable(); k->command; ++k) {
      ++entries;
      bound += k->function != 0;
      if (k->command == 2303) f4 = k->function;
    }
    EXPECT_EQ(FunctionNames()->count, kFunctionNamesPlain);
    EXPECT_STREQ(FunctionNames()->names[0], "about");
    EXPECT_STREQ(FunctionNames()->names[92], "zoom_window");
    // Names in any letter case; the BASIC names only in BASIC mode.
    EXPECT_EQ(KeyFunctionByName("Cursor_UP"), KeyFunctionNumber(cursor_up));
    EXPECT_EQ(KeyFunctionByName("wx_run"), 0u);
    // The list of function names follows basicMode at once, without LoadMenus, unlike the key
    // names. The mode is set back before the lambda ends because the checks below are meant for
    // the plain mode.
    App().basicMode = 1;
    EXPECT_EQ(FunctionNames()->count, kFunctionNamesBasic);
    EXPECT_STREQ(FunctionNames()->names[100], "wx_save_exe");
    EXPECT_EQ(KeyFunctionByName("WX_RUN"), KeyFunctionNumber(wx_run));
    App().basicMode = 0;
  });
  EXPECT_EQ(entries, kKeyEntries - 1);
  EXPECT_EQ(bound, 79);
  // F4 opens Document Preferences, a function without a name.
  EXPECT_EQ(f4, KeyFunctionNumber(ShowDocumentPreferences));
  // A function can be bound and still have no name. The null result is what Bindings turns into
  // "?", and such a binding can't be stored in a keyboard file, which holds names.
  e.In([] { EXPECT_EQ(KeyFunctionName(KeyFunctionNumber(ShowDocumentPreferences)), nullptr); });
}

TEST(KeyTable, BindingByNameMatchesKeysInAnyCaseAndRefusesUnknownNames) {
  KeysEditor e;
  // Taken before the refused calls so that the comparison covers the whole table and not just the
  // keys named in them. A refusal must return 0 and leave the bindings as they were.
  const std::string before = e.Bindings();
  e.In([] {
    EXPECT_EQ(BindKey("Hyper+Q", "undo"), 0);
    EXPECT_EQ(BindKey("Ctrl+U", "no_such_function"), 0);
    EXPECT_EQ(BindKey("", "undo"), 0);
    EXPECT_EQ(BindKey("Alt+E", "undo"), 0);  // not in this table: no name
    EXPECT_EQ(UnassignKey("Hyper+Q"), 0);
  });
  EXPECT_EQ(e.Bindings(), before);
  e.In([] {
    EXPECT_EQ(BindKey("ctrl+u", "CHANGE_CASE"), 1);
    EXPECT_EQ(UnassignKey("UP"), 1);
  });
  // Ctrl+U is command 2220 and Up is command 2400. Unassigning sets no other function in its
  // place, so the entry for 2400 drops out of the string altogether.
  std::string after = e.Bindings();
  EXPECT_NE(after.find("2220=change_case"), std::string::npos);
  EXPECT_EQ(after.find("2400="), std::string::npos);
}

// ---- keyboard files

TEST(KeyboardFile, IsWrittenByteForByteAndReadBack) {
  KeysEditor e;
  e.In([] {
    // Clearing the defaults first leaves just the two bindings made below, so the expected file
    // can be written out in full.
    for (KEYENTRY* k = KeyTable(); k->command; ++k) k->function = 0;
    BindKey("Ctrl+U", "change_case");
    BindKey("Alt+Q", "undo");
    BindKey("F4", "");  // stays unbound
  });
  ASSERT_EQ(e.WriteKeys(kKeyFile), 1);
  // Ctrl+U was bound first, yet Alt+Q comes first in the file: records are written in table order,
  // where 2116 stands before 2220, and not in the order of binding.
  const std::string expected =
      KeyFile("Texavant 2.0", 1, {{"Alt+Q", "undo"}, {"Ctrl+U", "change_case"}});
  EXPECT_EQ(e.Read(kKeyFile), expected);
  EXPECT_EQ(e.Status(), " Write successful");
  EXPECT_FALSE(e.Exists("C:\\QORVIN\\MINE.BAK"));

  // Up is bound after the file was written. Its absence from the bindings below shows that reading
  // replaces the whole set of assignments and doesn't merge the file into the current ones.
  e.In([] { BindKey("Up", "cursor_down"); });
  ASSERT_EQ(e.ReadKeys(kKeyFile), 1);
  EXPECT_EQ(e.Bindings(), "2116=undo 2220=change_case ");
}

TEST(KeyboardFile, TheDefaultsRoundTripWithoutTheUnnamedAndTheBasicFunctions) {
  KeysEditor e;
  ASSERT_EQ(e.WriteKeys(kKeyFile), 1);
  // 79 defaults less F4 (no name) and the three BASIC ones (unknown here).
  EXPECT_EQ(e.Read(kKeyFile).size(), 20u + 75u * 96u);
  // Taken after writing and before reading, so it still holds the four bindings that the file
  // can't carry.
  std::string defaults = e.Bindings();
  ASSERT_EQ(e.ReadKeys(kKeyFile), 1);
  std::string read = e.Bindings();
  // Command 2303 is F4, and the other three are the BASIC functions. They print as "?" because
  // KeyFunctionName has no name for them in this mode, and they are gone once the file has been
  // read back.
  for (const char* gone : {"2303=? ", "2117=? ", "2363=? ", "2364=? "}) {
    EXPECT_NE(defaults.find(gone), std::string::npos) << gone;
    EXPECT_EQ(read.find(gone), std::string::npos) << gone;
  }
  // Cutting the four items out of the defaults leaves the other 75 in their order, so the
  // comparison also proves that reading changed nothing else.
  std::string expected = defaults;
  for (const char* gone : {"2303=? ", "2117=? ", "2363=? ", "2364=? "})
    expected.erase(expected.find(gone), std::strlen(gone));
  EXPECT_EQ(read, expected);
}

TEST(KeyboardFile, TheOlderFormIsReadAndWrittenAsTheCurrentOne) {
  KeysEditor e;
  // Records of the older form take 18 + 32 = 50 bytes. The 30 bytes at the end are less than a
  // record and must be dropped without the file being refused. "UNDO" is matched in any letter
  // case and is written back below as "undo".
  e.Write(kKeyFile,
          KeyFile("Fernhold Editor", 0, {{"Ctrl+U", "change_case"}, {"Alt+Q", "UNDO"}}, 18, 32) +
              std::string(30, 'x'));  // a partial record ends the file
  ASSERT_EQ(e.ReadKeys(kKeyFile), 1);
  EXPECT_EQ(e.Bindings(), "2116=undo 2220=change_case ");
  e.In([] { EXPECT_EQ(App().settings.menuAccelerators, 0); });
  // The signature and the field widths change to the current form, while the flag stays 0 because
  // the read above put it in the settings, from which it is written.
  ASSERT_EQ(e.WriteKeys(kKeyFile), 1);
  EXPECT_EQ(e.Read(kKeyFile),
            KeyFile("Texavant 2.0", 0, {{"Alt+Q", "undo"}, {"Ctrl+U", "change_case"}}));
}

TEST(KeyboardFile, OnlyTheSignatureAndFlagUnbindEveryKey) {
  KeysEditor e;
  // A file without records is valid and clears the table. This differs from the hostile case
  // NothingResolves, where records are present but none of them names a known key and function,
  // and the file is refused.
  e.Write(kKeyFile, KeyFile("Texavant 2.0", 1, {}));
  ASSERT_EQ(e.ReadKeys(kKeyFile), 1);
  EXPECT_EQ(e.Bindings(), "");
  EXPECT_EQ(e.MessageBoxesWith("Invalid keyboard"), 0);
}

// The bytes are a std::string and not a C string because the files contain NULs.
struct HostileCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileKeyboardFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileKeyboardFiles, AreRefusedAndChangeNothing) {
  KeysEditor e;
  e.s.AnswerMessageBox("Invalid keyboard", IDOK);
  e.Write(kKeyFile, GetParam().bytes);
  const std::string before = e.Bindings();
  // The start value 9 is neither of the flag values used here, so the check for 1 can't pass
  // unless the setting was really read. Several of the files carry flag 0, and a setting still at
  // 1 shows that a refused file's flag is not taken either.
  uint16_t flag = 9;
  EXPECT_EQ(e.ReadKeys(kKeyFile), 0);
  e.In([&] { flag = App().settings.menuAccelerators; });
  EXPECT_EQ(e.Bindings(), before);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(e.MessageBoxesWith("Invalid keyboard configuration file"), 1);
}

// The header cases stop short of the 20 bytes: NoFlag has 18 and HalfAFlag has 19. In
// SignatureWithoutNul and OverlongNames the text fills its field to the last byte, so a reader
// that looked for a NUL would run on into the next field. The remaining cases have a whole header
// but a wrong signature or no binding that can be resolved.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileKeyboardFiles,
    ::testing::Values(
        HostileCase{"Empty", ""}, HostileCase{"ShortSignature", "Texavant 2"},
        HostileCase{"ForeignSignature", KeyFile("Texavant 9.9", 0, {{"Ctrl+U", "undo"}})},
        HostileCase{"SignatureWithoutNul", std::string(18, 'T') + std::string(2, '\0')},
        HostileCase{"NoFlag", Field("Texavant 2.0", 18)},
        HostileCase{"HalfAFlag", Field("Texavant 2.0", 18) + "\x01"},
        HostileCase{"NothingResolves",
                    KeyFile("Texavant 2.0", 0, {{"Hyper+Q", "undo"}, {"Ctrl+U", "no_such"}})},
        HostileCase{"EmptyKeyNames", KeyFile("Texavant 2.0", 0, {{"", "undo"}, {"", "copy"}})},
        HostileCase{"OverlongNames",
                    KeyFile("Texavant 2.0", 0,
                            {{std::string(48, 'A'), "undo"}, {"Ctrl+U", std::string(48, 'u')}})},
        HostileCase{"BasicNameInPlainMode", KeyFile("Texavant 2.0", 0, {{"Ctrl+U", "wx_run"}})}));

TEST(KeyboardFile, AMissingFileIsReportedOnlyWhenAsked) {
  KeysEditor e;
  e.s.AnswerMessageBox("File does not exist", IDOK);
  // The result is 0 with or without the message, so a caller that asks for silence can still tell
  // that nothing was read. The counts go from 0 to 1, so the second call alone brought up the box.
  EXPECT_EQ(e.ReadKeys("C:\\NOWHERE.KEY", 0), 0);
  EXPECT_EQ(e.MessageBoxesWith("File does not exist"), 0);
  EXPECT_EQ(e.ReadKeys("C:\\NOWHERE.KEY", 1), 0);
  EXPECT_EQ(e.MessageBoxesWith("File does not exist"), 1);
}

TEST(KeyboardFile, AFailedCreateOrRenameKeepsTheOldFile) {
  // Writing is made to fail at the creation of a file, at the first rename and at the second
  // rename. The combination of a second create is left out, which makes three passes, each with
  // its own editor so that the message counts start at 0.
  for (const char* call : {"KovKrnlFileCreate", "KovKrnlFileRename"}) {
    for (int nth : {1, 2}) {
      if (std::string(call) == "KovKrnlFileCreate" && nth == 2) continue;
      SCOPED_TRACE(std::string(call) + " #" + std::to_string(nth));
      KeysEditor e;
      const std::string old = KeyFile("Texavant 2.0", 1, {{"Ctrl+U", "undo"}});
      e.Write(kKeyFile, old);
      e.s.AnswerMessageBox("Unable to write keyboard", IDOK);
      int written = 1;
      e.In([&] {
        // The failure is set just before the write and cleared right after it, so the harness's
        // own file work before and after is not hit by it.
        win16::InjectFailure(call, nth);
        written = WriteKeyboardFile(kKeyFile);
        win16::ClearInjectedFailures();
      });
      EXPECT_EQ(written, 0);
      // After a failure at the second rename too, the old contents must be found under the file's
      // own name and no backup may remain.
      EXPECT_EQ(e.Read(kKeyFile), old);
      EXPECT_FALSE(e.Exists("C:\\QORVIN\\MINE.BAK"));
      EXPECT_EQ(e.MessageBoxesWith("Unable to write keyboard configuration file."), 1);
    }
  }
}

TEST(KeyboardFile, TheFileReadAtStartSetsMenusAndKeyNames) {
  // KeysEditor would start the editor in its constructor, but here DEFAULT.KEY has to exist before
  // Start reads it. This is why the test uses EditorSession directly and gives the answer about
  // saving and the call to Close itself.
  EditorSession e;
  e.Write("C:\\QORVIN\\DEFAULT.KEY", KeyFile("Texavant 2.0", 0, {{"Ctrl+U", "change_case"}}));
  e.Start();
  e.In([] {
    EditorState& a = App();
    EXPECT_EQ(a.settings.menuAccelerators, 0);
    // Menus 2 and 4 and table 6, whose Alt+E is a key command.
    EXPECT_EQ(a.documentMenu, a.menuBars[3]);
    // Stays false if the entry for command 2104 is missing as well as when its name is wrong.
    bool named = false;
    for (const KEYENTRY* k = KeyTable(); k->command; ++k)
      if (k->command == 2104) named = std::string(k->keyName) == "Alt+E";
    EXPECT_TRUE(named);
    EXPECT_EQ(uint32_t(FindKeyEntry("Ctrl+U")->function), KeyFunctionNumber(change_case));
  });
  e.s.AnswerMessageBox("Save before closing", IDNO);
  e.Close();
}

// ---- the Key Assignments page

// Runs the page alone in a sheet; the rule answers it.
struct PageEditor : KeysEditor {
  // The rule is added first, because KovGuiRunPageDialog doesn't return until the dialog has ended
  // and the actions are carried out while it runs. The tests see 1 after OK and 2 after Cancel.
  int Run(std::vector<Session::Action> actions) {
    Session::Rule r;
    r.dialogId = IDD_KEYASSIGN;
    r.actions = std::move(actions);
    r.times = 1;
    s.AddRule(r);
    int result = 0;
    In([&] {
      EditorState& a = App();
      // The page and the header are locals whose addresses are handed to the dialog. They live
      // until it returns, and the braces set the fields not named below to zero.
      KOVPAGE page{};
      page.size = 42;
      page.proc = KeyAssignmentsPageProc;
      page.templateId = IDD_KEYASSIGN;
      page.titleId = IDS_TITLE_PLAIN;
      KOVPAGEHEADER header{};
      header.owner = a.frame;
      header.instance = a.instance;
      header.pageCount = 1;
      header.pages = &page;
      result = KovGuiRunPageDialog(&header, 0, 0);
    });
    return result;
  }
};

Session::Action Set(int id, const std::string& text) { return {Act::SetText, id, text}; }
Session::Action Choose(int id, const std::string& text) { return {Act::Choose, id, text}; }
Session::Action Press(int id) { return {Act::Press, id}; }
Session::Action Call(std::function<void(HWND)> f) { return {Act::Call, 0, "", std::move(f)}; }

// The items of a list box or combo box on the shown page.
std::vector<std::string> Items(HWND sheet, int id, bool combo) {
  // The controls belong to the page, which is a child window of the sheet. GetDlgItem looks at
  // direct children only, so each child of the sheet is asked in turn.
  HWND c = 0;
  for (HWND w = GetWindow(sheet, GW_CHILD); w && !c; w = GetWindow(w, GW_HWNDNEXT))
    if (GetDlgItem(w, id)) c = GetDlgItem(w, id);
  std::vector<std::string> items;
  if (c == 0) return items;
  int n = int(SendMessage(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // Neither message takes a buffer size, so the buffer must have room for the longest item and
    // its NUL.
    char text[64] = {};
    SendMessage(c, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), LPARAM(text));
    items.push_back(text);
  }
  return items;
}

HWND PageItem(HWND sheet, int id) {
  for (HWND w = GetWindow(sheet, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (GetDlgItem(w, id)) return GetDlgItem(w, id);
  return 0;
}

std::string TextOf(HWND w) {
  char text[160] = {};
  GetWindowText(w, text, sizeof(text));
  return text;
}

TEST(KeyAssignmentsPage, ListsFunctionsAndKeysAndAssigns) {
  PageEditor e;
  std::vector<std::string> functions, keys, upKeys, copyKeys;
  std::string shown, chosenKey, chosenFunction;
  std::vector<std::string> aboutKeys;
  bool assignEnabled = true;
  // Alt+E (not in table 5, so without a name) bound as a table-6 file would.
  e.In([] {
    // The entry is found by its command because BindKey needs a key name and this one has none in
    // table 5.
    for (KEYENTRY* k = KeyTable(); k->command; ++k)
      if (k->command == 2104) k->function = KeyFunctionNumber(about);
  });
  // The actions run in the order listed, and the Call steps copy what the page shows at that
  // moment into the variables above. The checks come after the dialog has closed.
  int result = e.Run({
      Call([&](HWND sheet) {
        functions = Items(sheet, IDC_KEY_FUNCTION, true);
        keys = Items(sheet, IDC_KEY_KEY, true);
        assignEnabled = IsWindowEnabled(PageItem(sheet, IDC_KEY_ASSIGN));
      }),
      Choose(IDC_KEY_FUNCTION, "copy"),
      Call([&](HWND sheet) { copyKeys = Items(sheet, IDC_KEY_CURRENTKEYS, false); }),
      Choose(IDC_KEY_FUNCTION, "about"),
      Call([&](HWND sheet) { aboutKeys = Items(sheet, IDC_KEY_CURRENTKEYS, false); }),
      Choose(IDC_KEY_FUNCTION, "copy"),
      // A key chosen among the function's keys goes to the key field.
      Choose(IDC_KEY_CURRENTKEYS, "Num +"),
      Call([&](HWND sheet) {
        chosenKey = TextOf(PageItem(sheet, IDC_KEY_KEY));
        chosenFunction = TextOf(PageItem(sheet, IDC_KEY_CURRENTFUNCTION));
      }),
      Choose(IDC_KEY_KEY, "Ctrl+U"),
      Choose(IDC_KEY_FUNCTION, "change_case"),
      Press(IDC_KEY_ASSIGN),
      Call([&](HWND sheet) {
        // Taken right after Assign: the key field still holds Ctrl+U, so its current function is
        // now change_case. Despite its name, upKeys holds the keys of the function change_case,
        // which is Ctrl+U alone.
        shown = TextOf(PageItem(sheet, IDC_KEY_CURRENTFUNCTION));
        upKeys = Items(sheet, IDC_KEY_CURRENTKEYS, false);
      }),
      Choose(IDC_KEY_KEY, "Up"),
      Press(IDC_KEY_UNASSIGN),
      Press(IDOK),
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(functions.size(), size_t(kFunctionNamesPlain));
  EXPECT_EQ(functions.front(), "about");
  EXPECT_EQ(keys.size(), size_t(185 - 6));  // table 5 lacks six Alt+letters
  EXPECT_EQ(keys.front(), "Alt+A");
  EXPECT_FALSE(assignEnabled);
  EXPECT_EQ(copyKeys, (std::vector<std::string>{"Ctrl+C", "Ctrl+Insert", "Num +"}));
  // The nameless entry bound above appears as "None" in the list, next to the key that has a name.
  EXPECT_EQ(aboutKeys, (std::vector<std::string>{"None", "Alt+V"}));
  EXPECT_EQ(chosenKey, "Num +");
  EXPECT_EQ(chosenFunction, "copy");
  EXPECT_EQ(shown, "change_case");
  EXPECT_EQ(upKeys, std::vector<std::string>{"Ctrl+U"});
  std::string b = e.Bindings();
  EXPECT_NE(b.find("2220=change_case"), std::string::npos);
  EXPECT_EQ(b.find("2400="), std::string::npos);
}

TEST(KeyAssignmentsPage, RefusesUnknownNamesAndBadPaths) {
  PageEditor e;
  // One answer covers three messages, since "Invalid" is part of the ones for a key name, a
  // function name and a file name.
  e.s.AnswerMessageBox("Invalid", IDOK);
  e.s.AnswerMessageBox("No file name", IDOK);
  const std::string before = e.Bindings();
  int result = e.Run({
      Set(IDC_KEY_KEY, "Hyper+Q"),
      Choose(IDC_KEY_FUNCTION, "undo"),
      Press(IDC_KEY_ASSIGN),
      Choose(IDC_KEY_KEY, "Ctrl+U"),
      Set(IDC_KEY_FUNCTION, "no_such"),
      Press(IDC_KEY_ASSIGN),
      Set(IDC_KEY_FILE, ""),
      Press(IDC_KEY_LOAD),
      Set(IDC_KEY_FILE, "1:\\MINE.KEY"),
      Press(IDC_KEY_SAVE),
      Press(IDOK),  // the bad path keeps the page
      Press(IDCANCEL),
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(e.Bindings(), before);
  EXPECT_EQ(e.MessageBoxesWith("Invalid key name"), 1);
  EXPECT_EQ(e.MessageBoxesWith("Invalid function name"), 1);
  EXPECT_EQ(e.MessageBoxesWith("No file name specified"), 1);
  // Save reports the bad path once and OK reports it again. As OK doesn't close the page then,
  // Cancel ends it, which gives the result 2 above.
  EXPECT_EQ(e.MessageBoxesWith("Invalid file name"), 2);
}

TEST(KeyAssignmentsPage, SavesAndLoadsTheFileItNames) {
  PageEditor e;
  // Save writes with the box's flag; Load takes the file's flag and the
  // key names of the table it selects.
  std::vector<std::string> keysAfterLoad;
  // Starts at 1 so that the 0 expected below must come from the check box.
  UINT checkedAfterLoad = 1;
  int result = e.Run({
      Set(IDC_KEY_FILE, kKeyFile),
      Choose(IDC_KEY_KEY, "Ctrl+U"),
      Choose(IDC_KEY_FUNCTION, "change_case"),
      Press(IDC_KEY_ASSIGN),
      Press(IDC_KEY_SAVE),
      Call([&](HWND) {
        // The stream is a temporary, so the file is closed at the end of this statement and is
        // complete before Load reads it.
        std::ofstream(e.s.HostPath("C:\\QORVIN\\OTHER.KEY"), std::ios::binary)
            << KeyFile("Texavant 2.0", 0, {{"Ctrl+U", "undo"}});
      }),
      Set(IDC_KEY_FILE, "C:\\QORVIN\\OTHER.KEY"),
      Press(IDC_KEY_LOAD),
      Call([&](HWND sheet) {
        keysAfterLoad = Items(sheet, IDC_KEY_KEY, true);
        checkedAfterLoad = UINT(SendMessage(PageItem(sheet, IDC_KEY_MENUACCEL), BM_GETCHECK, 0, 0));
      }),
      Press(IDOK),
  });
  EXPECT_EQ(result, 1);
  std::string saved = e.Read(kKeyFile);
  // Stops the test if the header is not complete, because the next check reads byte 18, the low
  // byte of the flag.
  ASSERT_GE(saved.size(), 20u);
  EXPECT_EQ(saved[18], 1);
  EXPECT_NE(saved.find(Field("Ctrl+U", 48) + Field("change_case", 48)), std::string::npos);
  // Load has replaced the assignment of change_case made earlier on the page, and the defaults
  // with it.
  EXPECT_EQ(e.Bindings(), "2220=undo ");
  EXPECT_EQ(checkedAfterLoad, 0u);
  EXPECT_EQ(keysAfterLoad.size(), 185u);
  e.In([] {
    EXPECT_STREQ(App().settings.keyboardFile, "C:\\QORVIN\\OTHER.KEY");
    EXPECT_EQ(App().settings.menuAccelerators, 0);
  });
}

TEST(KeyAssignmentsPage, OkTakesTheSwitchAndPathAndHelpShowsItsContext) {
  PageEditor e;
  e.ChooseInFileDialog("Key Assignments", "C:\\QORVIN\\PICKED.KEY");
  std::string browsed;
  int result = e.Run({
      Call([&](HWND sheet) {
        HWND field = PageItem(sheet, IDC_KEY_FILE);
        // Stands in for a click on the field's browse button: the notification goes to the field's
        // parent, with the window in the low word and the code in the high word, as 16-bit Windows
        // packs WM_COMMAND.
        SendMessage(GetParent(field), WM_COMMAND, IDC_KEY_FILE,
                    MAKELPARAM(field, KOVTUNNEL_BROWSE));
        browsed = TextOf(field);
      }),
      Press(IDC_DLG_HELP),
      {Act::Uncheck, IDC_KEY_MENUACCEL},
      Press(IDOK),
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(browsed, "C:\\QORVIN\\PICKED.KEY");
  e.In([] {
    EXPECT_STREQ(App().settings.keyboardFile, "C:\\QORVIN\\PICKED.KEY");
    EXPECT_EQ(App().settings.menuAccelerators, 0);
  });
  bool help = false;
  // The sum over the events is true if at least one of them is a help call with this context
  // number, wherever it comes in the list.
  for (const auto& ev : e.s.Events())
    help |= ev.kind == "winhelp" && ev.detail.find("10862") != std::string::npos;
  EXPECT_TRUE(help);
}

TEST(KeyAssignmentsPage, InTheCustomizeDialogItsChangesTakeEffectAfterOk) {
  KeysEditor e;
  Session::Rule r;
  r.dialogId = IDD_KEYASSIGN;
  r.actions = {Choose(IDC_KEY_KEY, "Ctrl+U"),
               Choose(IDC_KEY_FUNCTION, "change_case"),
               Press(IDC_KEY_ASSIGN),
               {Act::Uncheck, IDC_KEY_MENUACCEL},
               Press(IDOK)};
  r.times = 1;
  e.s.AddRule(r);
  // The same page is now run by the editor's own dialog and not by a sheet built in the test. The
  // results are read in a separate step after RunCustomize has returned.
  e.In([] { RunCustomize(1); });
  e.In([] {
    EditorState& a = App();
    EXPECT_EQ(uint32_t(FindKeyEntry("Ctrl+U")->function), KeyFunctionNumber(change_case));
    // The menus and key names of table 6 now.
    EXPECT_EQ(a.settings.menuAccelerators, 0);
    EXPECT_EQ(a.documentMenu, a.menuBars[3]);
    // Found by name, which is possible only once the key names have been rebuilt, since this entry
    // has no name under table 5.
    EXPECT_NE(FindKeyEntry("Alt+E"), nullptr);
  });
}

}  // namespace
