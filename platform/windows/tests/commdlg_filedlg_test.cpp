// The open and save dialogs driven by rules: the filter index and the
// default extension, names refused while the dialog stays, patterns that
// relist, the hook's order, the file list and its double-click, navigation
// and the current directory, a caller's template, buffers too small, and
// the errors of a bad record.
#include <sys/stat.h>

#include <cstring>
#include <deque>

#include "commdlg_fixture.h"

// Each test queues scripted answers in the session, runs dialog calls inside a task through
// InTask, then checks what was recorded. A Call owns the record and its buffers, and its Run makes
// the call and at once keeps the result, the extended error and the current directory. While a
// dialog is up, Hook copies the controls to g_snaps and writes events to g_log before the dialog
// acts. These globals outlive a test, so SetUp resets them, and tests that loop over several runs
// clear what they compare.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using namespace cdtest;

// Control ids within the dialog. Hook logs a double-click by its number, so kFiles appears in a
// log as "hook dblclk 1120".
constexpr int kName = 1152, kFiles = 1120, kFolders = 1121, kFilter = 1136, kFolderText = 1088,
              kHelp = 1038;
// Pairs of label and pattern, each string closed by a zero; the literal's own final zero makes the
// empty string that ends the list. nFilterIndex counts the pairs from 1, so 2 picks "*.doc".
const char kFilters[] = "Text (*.txt)\0*.txt\0Documents (*.doc)\0*.doc\0All Files (*.*)\0*.*\0";

// What the hook saw when the dialog was about to act on OK, Cancel or a
// double-click in the file list.
struct Snapshot {
  std::string name, folderText, cwd;
  std::vector<std::string> files, folders;
  // False both for a hidden button and for a dialog that has none.
  bool helpVisible = false;
};
// One entry for each OK, Cancel or file double-click, taken before the hook decides. A swallowed
// press therefore leaves an entry too.
std::vector<Snapshot> g_snaps;
int g_swallowOk = 0;         // swallow this many OK presses
bool g_swallowHelp = false;  // swallow the Help button
int g_endOnOk = 0;           // EndDialog with this on OK (0 = no)
// The pointer received with WM_INITDIALOG. Comparing it with the address of the caller's record
// shows that the hook gets that record itself and not a copy.
const OPENFILENAME* g_initRecord = nullptr;

// Drive 0 means the current drive. DOS gives the path without drive letter or leading backslash,
// so C:\DATA\SUB reads "DATA\SUB" and the root reads "".
std::string Cwd() {
  char dir[64] = "";
  DosGetCurrentDirectory(0, dir);
  return dir;
}

// A nonzero return for WM_COMMAND keeps the dialog from acting on it; zero lets it go on. The
// snapshot comes first, so it shows the state before either outcome.
UINT Hook(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    const auto* ofn = reinterpret_cast<const OPENFILENAME*>(lParam);
    g_initRecord = ofn;
    // The dialog has filled its controls by now.
    g_log.push_back("init " + std::to_string(ofn->lCustData) + " " + ofn->lpstrTitle + " files " +
                    std::to_string(ListItems(dlg, kFiles).size()));
    return TRUE;
  }
  if (msg != WM_COMMAND) return 0;
  // In a 16-bit WM_COMMAND the control id is in wParam and the notification code in the high word
  // of lParam.
  UINT code = HIWORD(lParam);
  // A double-click in the folder list is logged further down but leaves no snapshot, so tests that
  // navigate that way count only the later file double-click.
  if (wParam == IDOK || wParam == IDCANCEL || (wParam == kFiles && code == LBN_DBLCLK)) {
    HWND help = GetDlgItem(dlg, kHelp);
    g_snaps.push_back({ItemText(dlg, kName), ItemText(dlg, kFolderText), Cwd(),
                       ListItems(dlg, kFiles), ListItems(dlg, kFolders),
                       help && IsWindowVisible(help)});
  }
  if (wParam == IDOK) {
    // This path returns before the log line, so such an OK leaves a snapshot but no "hook ok".
    // Returning 1 keeps the dialog from handling an OK whose dialog has already been ended.
    if (g_endOnOk) {
      EndDialog(dlg, g_endOnOk);
      return 1;
    }
    bool swallow = g_swallowOk > 0;
    // Counts down per press: with 1, the first OK is swallowed and the second goes through.
    if (swallow) --g_swallowOk;
    g_log.push_back(swallow ? "hook ok swallowed" : "hook ok");
    return swallow;
  }
  if (wParam == kHelp) {
    g_log.push_back("hook help");
    return g_swallowHelp;
  }
  if (code == LBN_DBLCLK) g_log.push_back("hook dblclk " + std::to_string(wParam));
  return 0;
}

// A call's record, its buffers and what it returned.
struct Call {
  OPENFILENAME ofn{};
  char file[128] = "";
  char title[32] = "";
  BOOL result = -1;
  // A start value that no test expects, so a check for 0 proves that Run stored the error.
  DWORD error = 0xDEAD;
  std::string cwdAfter;

  // The record points into this object's own file and title arrays and keeps the caption pointer.
  // A Call must therefore stay where it was built, which is why tests hold several in a deque, and
  // the caption must outlive it.
  Call(const char* caption, DWORD flags) {
    ofn.lStructSize = OPENFILENAME_SIZE;
    ofn.lpstrFilter = kFilters;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = "C:\\DATA";
    ofn.lpstrTitle = caption;
    // The hook flag is on for every Call. A test that wants no hook has to clear lpfnHook, which
    // then counts as an error of the record.
    ofn.Flags = flags | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
    ofn.lpfnHook = Hook;
  }
  void Run(HWND owner, bool save) {
    ofn.hwndOwner = owner;
    result = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    // Read straight after the call, because the next common dialog call replaces the value.
    error = CommDlgExtendedError();
    // Taken while the task still runs: the directory belongs to the task, which has ended by the
    // time InTask returns.
    cwdAfter = Cwd();
  }
};

class FileDialog : public CommdlgTest {
 protected:
  void SetUp() override {
    CommdlgTest::SetUp();
    g_snaps.clear();
    g_swallowOk = 0;
    g_swallowHelp = false;
    g_endOnOk = 0;
    g_initRecord = nullptr;
    // Under the "*.txt" filter C:\DATA lists three files (a, b, ro), the count that the "init ...
    // files 3" log lines expect. SUB holds one more for the navigation tests.
    for (const char* f : {"C:\\DATA\\A.TXT", "C:\\DATA\\B.TXT", "C:\\DATA\\NOTES.DOC",
                          "C:\\DATA\\RO.TXT", "C:\\DATA\\SUB\\C.TXT"})
      Put(f);
    // Takes away write permission on the host, which is what makes ro.txt refused under
    // OFN_NOREADONLYRETURN.
    chmod(s_.HostPath("C:\\DATA\\RO.TXT").c_str(), 0444);
  }
};

// The default extension is added only when the typed name has no dot: "new" gives NEW.TXT, "new."
// gives plain NEW. The index that comes back is the filter in force at OK, so choosing "All Files"
// turns 1 into 3.
TEST_F(FileDialog, FilterIndexAndDefaultExtension) {
  struct Case {
    bool save;
    const char* defExt;
    DWORD startIndex;
    const char* filter;  // chosen in the combo, or null
    const char* typed;
    const char* path;
    DWORD index;
    // Expected OFN_EXTENSIONDIFFERENT. "new." sets it, since an empty extension is not "txt"; with
    // an empty default extension there is nothing to differ from and it stays clear.
    bool extensionDifferent;
  } const cases[] = {
      {true, "txt", 1, nullptr, "new", "C:\\DATA\\NEW.TXT", 1, false},
      {true, "txt", 1, "All Files (*.*)", "new.doc", "C:\\DATA\\NEW.DOC", 3, true},
      {true, "", 2, nullptr, "new", "C:\\DATA\\NEW", 2, false},
      {true, "txt", 3, nullptr, "sub\\x", "C:\\DATA\\SUB\\X.TXT", 3, false},
      {true, "txt", 1, nullptr, "new.", "C:\\DATA\\NEW", 1, true},
      {false, "doc", 1, "Documents (*.doc)", "notes", "C:\\DATA\\NOTES.DOC", 2, false},
  };
  std::deque<std::string> captions;  // stable: the records point at them
  // Adding at the end of a deque does not move its elements, so the pointers each record holds
  // into its own Call remain valid.
  std::deque<Call> calls;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    captions.push_back("Case " + std::to_string(i));
    Call& call = calls.emplace_back(captions.back().c_str(), 0);
    call.ofn.lpstrDefExt = c.defExt;
    call.ofn.nFilterIndex = c.startIndex;
    std::vector<Action> actions;
    // The filter comes before the name, so that the typed text is what OK finds in the name box.
    if (c.filter) actions.push_back({Action::Type::Choose, kFilter, c.filter});
    actions.push_back({Action::Type::SetText, kName, c.typed});
    actions.push_back({Action::Type::Press, IDOK, ""});
    s_.AddRule(Answer(captions.back(), actions));
  }
  // All cases share one task, so the directory one call leaves is where the next begins. Each
  // record names C:\DATA as its initial folder: after "sub\x" ends in SUB, "new." still gives
  // C:\DATA\NEW.
  InTask([&](HWND owner) {
    for (size_t i = 0; i < std::size(cases); ++i) calls[i].Run(owner, cases[i].save);
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Call& call = calls[i];
    SCOPED_TRACE(c.typed);
    EXPECT_TRUE(call.result);
    EXPECT_EQ(call.error, 0u);
    EXPECT_STREQ(call.file, c.path);
    std::string path = c.path;
    std::string title = path.substr(path.rfind('\\') + 1);
    EXPECT_EQ(call.title, title);
    // Offsets count from the start of the path. For C:\DATA\NEW.TXT the name begins at 8 and the
    // extension, after the dot, at 8 + 3 + 1 = 12. Without a dot the extension offset is the
    // path's length, 11 for C:\DATA\NEW.
    EXPECT_EQ(call.ofn.nFileOffset, path.rfind('\\') + 1);
    size_t dot = title.find('.');
    EXPECT_EQ(call.ofn.nFileExtension,
              dot == std::string::npos ? path.size() : call.ofn.nFileOffset + dot + 1);
    EXPECT_EQ(call.ofn.nFilterIndex, c.index);
    EXPECT_EQ((call.ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.extensionDifferent);
    // The chosen file's folder stays the current one.
    EXPECT_EQ("C:\\" + call.cwdAfter, path.substr(0, path.rfind('\\')));
  }
  // One dialog per case and nothing else: none of these names raised a message box.
  EXPECT_EQ(Kinds(), std::vector<std::string>(std::size(cases), "commondialog"));
}

// Each refusal shows a message box; the dialog stays until the next rule
// cancels it.
TEST_F(FileDialog, RefusedNamesKeepTheDialog) {
  struct Case {
    bool save;
    DWORD flags;
    const char* typed;
    // A fragment of the box's text. It picks the rule that answers the box and is searched for
    // again in the recorded text.
    const char* message;
    // The button pressed in the box. Only the overwrite question has a choice, and IDNO there
    // counts as a refusal like the others.
    int answer;
  } const cases[] = {
      {false, OFN_FILEMUSTEXIST, "missing.txt", "File not found", IDOK},
      {false, OFN_PATHMUSTEXIST, "nodir\\x.txt", "Path not found", IDOK},
      {true, OFN_NOREADONLYRETURN, "ro.txt", "Read Only", IDOK},
      {true, 0, "a|b.txt", "not valid", IDOK},
      {true, OFN_OVERWRITEPROMPT, "a.txt", "already exists", IDNO},
  };
  std::deque<std::string> captions;  // stable: the records point at them
  // The message boxes carry the dialog's title: their rules go first.
  for (const Case& c : cases) s_.AnswerMessageBox(c.message, c.answer);
  for (size_t i = 0; i < std::size(cases); ++i) {
    captions.push_back("Case " + std::to_string(i));
    s_.AddRule(Answer(captions[i], {{Action::Type::SetText, kName, cases[i].typed},
                                    {Action::Type::Press, IDOK, ""}}));
    s_.AddRule(Answer(captions[i], {{Action::Type::Press, IDCANCEL, ""}}));
  }
  // Built in a second loop, in the order of the captions, so calls[i], captions[i] and cases[i]
  // belong together.
  std::deque<Call> calls;
  for (size_t i = 0; i < std::size(cases); ++i)
    calls.emplace_back(captions[i].c_str(), cases[i].flags);
  InTask([&](HWND owner) {
    for (size_t i = 0; i < std::size(cases); ++i) calls[i].Run(owner, cases[i].save);
  });
  // Each case adds a dialog and then its box, so the box of case i is at 2 * i + 1. It also adds
  // two snapshots, OK at 2 * i and Cancel at 2 * i + 1; five cases make ten of each.
  ASSERT_EQ(s_.ModalsSeen().size(), 2 * std::size(cases));
  ASSERT_EQ(g_snaps.size(), 2 * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].typed);
    EXPECT_FALSE(calls[i].result);
    // Cancel is no error: the result is FALSE with an extended error of 0, and the file buffer
    // keeps its empty start value.
    EXPECT_EQ(calls[i].error, 0u);
    EXPECT_STREQ(calls[i].file, "");
    const Session::ModalSeen& box = s_.ModalsSeen()[2 * i + 1];
    EXPECT_EQ(box.kind, "messagebox");
    EXPECT_EQ(box.caption, captions[i]);
    EXPECT_NE(box.text.find(cases[i].message), std::string::npos) << box.text;
    // The dialog stayed with the name typed (OK, then Cancel).
    EXPECT_EQ(g_snaps[2 * i + 1].name, cases[i].typed);
  }
}

// The same question as in the refused a.txt case, now answered IDYES: the one OK is enough, and
// the typed lower-case name comes back as a full upper-case path.
TEST_F(FileDialog, OverwriteAgreedReplacesTheFile) {
  s_.AnswerMessageBox("already exists", IDYES);
  s_.AddRule(
      Answer("Save", {{Action::Type::SetText, kName, "a.txt"}, {Action::Type::Press, IDOK, ""}}));
  Call call("Save", OFN_OVERWRITEPROMPT);
  InTask([&](HWND owner) { call.Run(owner, true); });
  EXPECT_TRUE(call.result);
  EXPECT_STREQ(call.file, "C:\\DATA\\A.TXT");
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"commondialog", "messagebox"}));
}

// A name with wildcards relists with it (its folder part opened first);
// the dialog stays. The start shows the filter that nFilterIndex picks.
TEST_F(FileDialog, WildcardsRelist) {
  // A snapshot is taken before the dialog acts, so the effect of one OK shows in the next entry.
  // Entry 2 has the files listed by "*.txt" but already the name "sub\*.txt"; entry 3 has the
  // files of SUB.
  for (const char* typed : {"", "*.txt", "sub\\*.txt"}) {
    std::vector<Action> actions;
    // The empty entry leaves the starting "*.doc" in the name box, so the first OK relists with
    // the filter's own pattern.
    if (*typed) actions.push_back({Action::Type::SetText, kName, typed});
    actions.push_back({Action::Type::Press, IDOK, ""});
    s_.AddRule(Answer("Open", actions));
  }
  s_.AddRule(Answer("Open", {{Action::Type::Press, IDCANCEL, ""}}));
  // OFN_FILEMUSTEXIST does not apply to a pattern: the only modal window seen is the dialog, with
  // no "File not found".
  Call call("Open", OFN_FILEMUSTEXIST);
  call.ofn.nFilterIndex = 2;
  InTask([&](HWND owner) { call.Run(owner, false); });
  EXPECT_FALSE(call.result);
  ASSERT_EQ(g_snaps.size(), 4u);
  using V = std::vector<std::string>;
  EXPECT_EQ(g_snaps[0].name, "*.doc");
  EXPECT_EQ(g_snaps[0].files, V{"notes.doc"});
  EXPECT_EQ(g_snaps[1].files, V{"notes.doc"});
  EXPECT_EQ(g_snaps[2].name, "sub\\*.txt");
  EXPECT_EQ(g_snaps[2].files, (V{"a.txt", "b.txt", "ro.txt"}));
  // The folder part is gone from the name once the folder has been opened; only the pattern
  // remains.
  EXPECT_EQ(g_snaps[3].name, "*.txt");
  EXPECT_EQ(g_snaps[3].files, V{"c.txt"});
  EXPECT_EQ(g_snaps[3].cwd, "DATA\\SUB");
  EXPECT_EQ(Kinds(), V{"commondialog"});
}

// The second rule types nothing. It succeeds because the swallowed OK left the dialog open with
// a.txt still in the name box.
TEST_F(FileDialog, HookSeesInitDialogAfterTheControlsAndMaySwallowOk) {
  s_.AddRule(
      Answer("Open", {{Action::Type::SetText, kName, "a.txt"}, {Action::Type::Press, IDOK, ""}}));
  s_.AddRule(Answer("Open", {{Action::Type::Press, IDOK, ""}}));
  g_swallowOk = 1;
  Call call("Open", 0);
  call.ofn.lCustData = 77;
  InTask([&](HWND owner) { call.Run(owner, false); });
  // Same address, so what a hook reads or writes through lParam is the caller's own record.
  EXPECT_EQ(g_initRecord, &call.ofn);
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"init 77 Open files 3", "hook ok swallowed", "hook ok"}));
  EXPECT_TRUE(call.result);
  EXPECT_STREQ(call.file, "C:\\DATA\\A.TXT");
}

// Help reaches the hook first; the owner gets "commdlg_help" unless the
// hook swallows it. Without OFN_SHOWHELP the button is hidden.
TEST_F(FileDialog, HelpReachesTheHookBeforeTheOwner) {
  struct Case {
    bool swallow;
    std::vector<std::string> log;
  } const cases[] = {
      {false, {"hook help", "owner help"}},
      {true, {"hook help"}},
  };
  for (const Case& c : cases) {
    // SetUp runs once per test and not once per pass, so the log and the snapshots are emptied
    // here.
    g_log.clear();
    g_snaps.clear();
    g_swallowHelp = c.swallow;
    s_.AddRule(
        Answer("Open", {{Action::Type::Press, kHelp, ""}, {Action::Type::Press, IDCANCEL, ""}}));
    Call call("Open", OFN_SHOWHELP);
    InTask([&](HWND owner) { call.Run(owner, false); });
    g_log.erase(g_log.begin());  // WM_INITDIALOG
    EXPECT_EQ(g_log, c.log);
    // The Help press leaves no snapshot; the one entry comes from Cancel.
    ASSERT_EQ(g_snaps.size(), 1u);
    EXPECT_TRUE(g_snaps[0].helpVisible);
  }
  s_.AddRule(Answer("Open", {{Action::Type::Press, IDCANCEL, ""}}));
  g_snaps.clear();
  Call plain("Open", 0);
  InTask([&](HWND owner) { plain.Run(owner, false); });
  ASSERT_EQ(g_snaps.size(), 1u);
  EXPECT_FALSE(g_snaps[0].helpVisible);
}

// EndDialog from the hook ends the call with its value; the record's
// outputs stay as they were.
TEST_F(FileDialog, EndDialogFromTheHookEndsTheCall) {
  for (int end : {IDOK, IDCANCEL}) {
    g_endOnOk = end;
    s_.AddRule(
        Answer("Open", {{Action::Type::SetText, kName, "a.txt"}, {Action::Type::Press, IDOK, ""}}));
    Call call("Open", 0);
    // A marker in the output buffer: had the dialog handled OK, the path of a.txt would have
    // replaced it.
    std::strcpy(call.file, "keep");
    InTask([&](HWND owner) { call.Run(owner, false); });
    // IDOK gives TRUE, but IDCANCEL, which is 2, must come back as FALSE and not as a nonzero
    // result.
    EXPECT_EQ(call.result, end == IDOK);
    EXPECT_EQ(call.error, 0u);
    EXPECT_STREQ(call.file, "keep");
  }
}

// Cancel serves the first half only to get a snapshot, which shows that picking a file copied its
// name to the name box. In the second half the log has the double-click but no "hook ok": the
// dialog finishes without sending the hook an IDOK.
TEST_F(FileDialog, SelectionFillsTheNameAndADoubleClickActsAsOk) {
  s_.AddRule(Answer(
      "Pick", {{Action::Type::Choose, kFiles, "b.txt"}, {Action::Type::Press, IDCANCEL, ""}}));
  Call chosen("Pick", 0);
  InTask([&](HWND owner) { chosen.Run(owner, false); });
  ASSERT_EQ(g_snaps.size(), 1u);
  EXPECT_EQ(g_snaps[0].name, "b.txt");
  EXPECT_FALSE(chosen.result);

  g_log.clear();
  s_.AddRule(Answer("Pick", {{Action::Type::Choose, kFiles, "b.txt"}, DoubleClick(kFiles)}));
  Call clicked("Pick", 0);
  InTask([&](HWND owner) { clicked.Run(owner, false); });
  EXPECT_TRUE(clicked.result);
  EXPECT_STREQ(clicked.file, "C:\\DATA\\B.TXT");
  EXPECT_EQ(g_log, (std::vector<std::string>{"init 0 Pick files 3", "hook dblclk 1120"}));
}

// The task's current directory follows the navigation while the dialog
// runs and stays where it ended, also after Cancel, unless OFN_NOCHANGEDIR.
TEST_F(FileDialog, CurrentDirectoryFollowsTheNavigation) {
  using V = std::vector<std::string>;
  for (bool noChange : {false, true}) {
    g_snaps.clear();
    s_.AddRule(
        Answer("Open", {{Action::Type::SetText, kName, ".."}, {Action::Type::Press, IDOK, ""}}));
    s_.AddRule(Answer("Open", {{Action::Type::Press, IDCANCEL, ""}}));
    Call call("Open", noChange ? OFN_NOCHANGEDIR : 0);
    call.ofn.lpstrInitialDir = "C:\\DATA\\SUB";
    // Every pass starts a new task, so the folder left by the first pass does not reach the
    // second.
    InTask([&](HWND owner) { call.Run(owner, false); });
    ASSERT_EQ(g_snaps.size(), 2u);
    EXPECT_EQ(g_snaps[0].cwd, "DATA\\SUB");
    EXPECT_EQ(g_snaps[0].files, V{"c.txt"});
    EXPECT_EQ(g_snaps[1].cwd, "DATA");
    EXPECT_EQ(g_snaps[1].folderText, "c:\\data");
    // The list holds the chain from the root to the current folder, then the subfolders. In DATA,
    // "sub" is a child; with SUB current the same three texts appear, because "sub" is then the
    // end of the chain.
    EXPECT_EQ(g_snaps[1].folders, (V{"c:\\", "data", "sub"}));
    EXPECT_EQ(g_snaps[1].files, (V{"a.txt", "b.txt", "ro.txt"}));
    EXPECT_EQ(g_snaps[1].name, "*.txt");
    EXPECT_FALSE(call.result);
    // A task starts at C:\ .
    EXPECT_EQ(call.cwdAfter, noChange ? "" : "DATA");
  }
}

TEST_F(FileDialog, ChosenFileInAnotherFolder) {
  using V = std::vector<std::string>;
  for (bool noChange : {false, true}) {
    g_snaps.clear();
    // One rule covers the whole walk, since opening a folder leaves the dialog up and the
    // remaining actions go on in it.
    s_.AddRule(Answer("Open", {{Action::Type::Choose, kFolders, "sub"},
                               DoubleClick(kFolders),
                               {Action::Type::Choose, kFiles, "c.txt"},
                               DoubleClick(kFiles)}));
    Call call("Open", noChange ? OFN_NOCHANGEDIR : 0);
    InTask([&](HWND owner) { call.Run(owner, false); });
    ASSERT_EQ(g_snaps.size(), 1u);
    EXPECT_EQ(g_snaps[0].cwd, "DATA\\SUB");
    EXPECT_EQ(g_snaps[0].folderText, "c:\\data\\sub");
    EXPECT_EQ(g_snaps[0].folders, (V{"c:\\", "data", "sub"}));
    EXPECT_TRUE(call.result);
    EXPECT_STREQ(call.file, "C:\\DATA\\SUB\\C.TXT");
    // A task starts at C:\ .
    EXPECT_EQ(call.cwdAfter, noChange ? "" : "DATA\\SUB");
  }
}

// OK while the folder list has the focus (Enter there) opens the folder
// picked in it; with the current folder picked, OK takes the name.
TEST_F(FileDialog, OkInTheFolderListOpensThePickedFolder) {
  // A Call action runs a function on the dialog. It has to come before the press, because the
  // dialog goes by the focus at the moment OK arrives.
  Action focusFolders{Action::Type::Call, 0, "", [](HWND d) { SetFocus(GetDlgItem(d, kFolders)); }};
  s_.AddRule(Answer(
      "Open",
      {{Action::Type::Choose, kFolders, "sub"}, focusFolders, {Action::Type::Press, IDOK, ""}}));
  // Nothing moves the focus back before this OK. The list now has SUB, the current folder, picked,
  // so the name is used and c.txt is found there.
  s_.AddRule(
      Answer("Open", {{Action::Type::SetText, kName, "c.txt"}, {Action::Type::Press, IDOK, ""}}));
  Call call("Open", OFN_FILEMUSTEXIST);
  InTask([&](HWND owner) { call.Run(owner, false); });
  ASSERT_EQ(g_snaps.size(), 2u);
  EXPECT_EQ(g_snaps[0].cwd, "DATA");
  EXPECT_EQ(g_snaps[1].cwd, "DATA\\SUB");
  EXPECT_TRUE(call.result);
  EXPECT_STREQ(call.file, "C:\\DATA\\SUB\\C.TXT");
}

// The caller's template as a resource (its rule matches the template id)
// and as a block of its bytes (no id: the rule matches the title).
TEST_F(FileDialog, CallerTemplateWithItsOwnCheckBox) {
  for (bool block : {false, true}) {
    std::vector<Action> actions = {{Action::Type::Check, 347, ""},
                                   {Action::Type::SetText, kName, "a.txt"},
                                   {Action::Type::Press, IDOK, ""}};
    s_.AddRule(block ? Answer("Rebuild Database", actions) : Answer("", actions, 1536));
    Call call("Rebuild Database", block ? OFN_ENABLETEMPLATEHANDLE : OFN_ENABLETEMPLATE);
    // Set in both passes, but with OFN_ENABLETEMPLATEHANDLE the template comes from the block in
    // hInstance.
    call.ofn.lpTemplateName = MAKEINTRESOURCE(1536);
    // A lambda without captures is needed to convert to a plain function pointer, so the record is
    // reached through g_initRecord. The check box is read on IDOK, while the dialog still exists,
    // and its state goes out in lCustData, which starts at 0.
    call.ofn.lpfnHook = [](HWND d, UINT m, WPARAM w, LPARAM l) -> UINT {
      if (m == WM_INITDIALOG) g_initRecord = reinterpret_cast<const OPENFILENAME*>(l);
      if (m == WM_COMMAND && w == IDOK)
        const_cast<OPENFILENAME*>(g_initRecord)->lCustData = IsDlgButtonChecked(d, 347);
      return 0;
    };
    InTask(
        [&](HWND owner) {
          // Set inside the body because instance_ is known only once the task has started.
          call.ofn.hInstance = instance_;
          HGLOBAL copy = 0;
          if (block) {
            HRSRC r = FindResource(instance_, MAKEINTRESOURCE(1536), RT_DIALOG);
            DWORD size = SizeofResource(instance_, r);
            // A movable block is a handle, so it is locked for the copy and unlocked again before
            // the handle goes into the record.
            copy = GlobalAlloc(GMEM_MOVEABLE, size);
            std::memcpy(GlobalLock(copy), LockResource(LoadResource(instance_, r)), size);
            GlobalUnlock(copy);
            call.ofn.hInstance = copy;
          }
          call.Run(owner, false);
          // The block stays the caller's, and it must last until the call has returned.
          if (copy) GlobalFree(copy);
        },
        win16_resources, win16_resources_size);
    SCOPED_TRACE(block);
    EXPECT_TRUE(call.result);
    EXPECT_STREQ(call.file, "C:\\DATA\\A.TXT");
    EXPECT_EQ(call.ofn.lCustData, 1);
    const Session::ModalSeen& seen = s_.ModalsSeen().back();
    EXPECT_EQ(seen.kind, "commondialog");
    // A template given as bytes has no resource id, which the session records as -1.
    EXPECT_EQ(seen.templateId, block ? -1 : 1536);
    EXPECT_EQ(seen.caption, "Rebuild Database");
  }
}

// A sorted owner-drawn list of the caller's template is ordered by the
// hook's answers to WM_COMPAREITEM, which reach the list as they are.
TEST_F(FileDialog, TheHooksComparisonsOrderACallersSortedList) {
  // Static, so that the lambda can use it without a capture; cleared at once in case the test runs
  // more than once in a process.
  static std::vector<LRESULT> order;
  order.clear();
  s_.AddRule(
      Answer("", {{Action::Type::SetText, kName, "a.txt"}, {Action::Type::Press, IDOK, ""}}, 1537));
  Call call("Sorted", OFN_ENABLETEMPLATE);
  call.ofn.lpTemplateName = MAKEINTRESOURCE(1537);
  call.ofn.lpfnHook = [](HWND d, UINT m, WPARAM w, LPARAM l) -> UINT {
    // With an owner-drawn list that keeps no strings, LB_ADDSTRING stores lParam as the item's
    // data. The values go in as 2, 3, 1, so the order 1, 2, 3 can come only from the comparisons.
    if (m == WM_INITDIALOG)
      for (LPARAM data : {2, 3, 1}) SendDlgItemMessage(d, 600, LB_ADDSTRING, 0, data);
    if (m == WM_COMPAREITEM) {
      auto* ci = reinterpret_cast<const COMPAREITEMSTRUCT*>(l);
      // The cast turns -1 into the largest UINT. The dialog has to hand that on unchanged for the
      // list to read it as "before"; reduced to TRUE or FALSE it would lose the order.
      return UINT(ci->itemData1 < ci->itemData2 ? -1 : ci->itemData1 > ci->itemData2 ? 1 : 0);
    }
    if (m == WM_COMMAND && w == IDOK)
      for (int i = 0; i < 3; ++i) order.push_back(SendDlgItemMessage(d, 600, LB_GETITEMDATA, i, 0));
    return 0;
  };
  InTask(
      [&](HWND owner) {
        call.ofn.hInstance = instance_;
        call.Run(owner, false);
      },
      win16_resources, win16_resources_size);
  EXPECT_TRUE(call.result);
  EXPECT_EQ(order, (std::vector<LRESULT>{1, 2, 3}));
}

// The lists show ANSI lower case; the name comes back in ANSI (DOS upper
// case), not in the OEM form of OpenFile's names.
TEST_F(FileDialog, NamesComeBackInAnsi) {
  // Written directly, not through Put, so the accented name reaches the host as UTF-8 bytes. The
  // list shows the letter as ANSI E9 in lower case, and the result has C9, its upper-case form.
  std::ofstream(s_.HostPath("C:\\DATA") + "/CAF\xC3\x89.TXT") << "x";  // host UTF-8
  s_.AddRule(Answer(
      "Open", {{Action::Type::Choose, kFiles, "caf\xE9.txt"}, {Action::Type::Press, IDOK, ""}}));
  Call call("Open", OFN_FILEMUSTEXIST);
  InTask([&](HWND owner) { call.Run(owner, false); });
  ASSERT_EQ(g_snaps.size(), 1u);
  EXPECT_EQ(g_snaps[0].files,
            (std::vector<std::string>{"a.txt", "b.txt", "caf\xE9.txt", "ro.txt"}));
  EXPECT_TRUE(call.result);
  EXPECT_STREQ(call.file, "C:\\DATA\\CAF\xC9.TXT");
  EXPECT_STREQ(call.title, "CAF\xC9.TXT");
}

// A path or title that does not fit fails; nothing is cut.
TEST_F(FileDialog, BufferTooSmall) {
  struct Case {
    DWORD maxFile, maxTitle;
    // The sizes include the closing zero. "C:\DATA\A.TXT" has 13 characters and needs 14; "A.TXT"
    // has 5 and needs 6. Each limit is tried one below and exactly at the need.
    bool ok;
  } const cases[] = {{13, 32, false}, {14, 32, true}, {128, 5, false}, {128, 6, true}};
  for (const Case& c : cases) {
    s_.AddRule(
        Answer("Open", {{Action::Type::SetText, kName, "a.txt"}, {Action::Type::Press, IDOK, ""}}));
    Call call("Open", 0);
    // Only the sizes told to the dialog shrink; the arrays behind them keep their 128 and 32
    // bytes.
    call.ofn.nMaxFile = c.maxFile;
    call.ofn.nMaxFileTitle = c.maxTitle;
    InTask([&](HWND owner) { call.Run(owner, false); });
    SCOPED_TRACE(c.maxFile * 100 + c.maxTitle);
    EXPECT_EQ(call.result, c.ok);
    if (c.ok) {
      EXPECT_EQ(call.error, 0u);
      EXPECT_STREQ(call.file, "C:\\DATA\\A.TXT");
      EXPECT_STREQ(call.title, "A.TXT");
      continue;
    }
    EXPECT_EQ(call.error, DWORD(FNERR_BUFFERTOOSMALL));
    EXPECT_STREQ(call.title, "");
    if (c.maxFile < 14) {
      // The size is stored as a 16-bit number in the first two bytes, low byte first: 14, then 0.
      EXPECT_EQ(uint8_t(call.file[0]), 14);  // the size needed
      EXPECT_EQ(call.file[1], 0);
    } else {
      // When only the title is too small, the path is held back too, although it would fit.
      EXPECT_STREQ(call.file, "");
    }
  }
}

// Every record differs from a good one in one respect, so the error names that one. 999 is an id
// the resources do not have, while 1536 exists and fails only for want of an instance.
TEST_F(FileDialog, BadRecordsFailWithoutADialog) {
  struct Case {
    DWORD size, flags;
    bool hook, instance;
    int templateId;
    DWORD error;
  } const cases[] = {
      {70, 0, true, false, 0, CDERR_STRUCTSIZE},
      {72, OFN_ENABLEHOOK, false, false, 0, CDERR_NOHOOK},
      {72, OFN_ENABLETEMPLATE, true, true, 999, CDERR_FINDRESFAILURE},
      {72, OFN_ENABLETEMPLATE, true, false, 1536, CDERR_NOHINSTANCE},
      {72, 0, true, false, 0, CDERR_INITIALIZATION},  // no file buffer
  };
  InTask(
      [&](HWND owner) {
        for (const Case& c : cases) {
          Call call("Open", c.flags);
          call.ofn.lStructSize = c.size;
          if (!c.hook) call.ofn.lpfnHook = nullptr;
          call.ofn.hInstance = c.instance ? instance_ : HINSTANCE(0);
          call.ofn.lpTemplateName = MAKEINTRESOURCE(c.templateId);
          // The buffer pointer stays valid; a size of 0 alone makes the record count as having no
          // file buffer.
          if (c.error == CDERR_INITIALIZATION) call.ofn.nMaxFile = 0;
          call.Run(owner, false);
          EXPECT_FALSE(call.result);
          EXPECT_EQ(call.error, c.error);
        }
      },
      win16_resources, win16_resources_size);
  EXPECT_TRUE(s_.ModalsSeen().empty());
}

// No rule is queued, so the session's default policy has to answer. The caller sees an ordinary
// Cancel: FALSE with error 0.
TEST_F(FileDialog, TheMainJobPolicyCancels) {
  s_.UseDefaultModalPolicy(true);
  Call call("Open", 0);
  InTask([&](HWND owner) { call.Run(owner, false); });
  EXPECT_FALSE(call.result);
  EXPECT_EQ(call.error, 0u);
  ASSERT_EQ(s_.ModalsSeen().size(), 1u);
  EXPECT_EQ(s_.ModalsSeen()[0].kind, "commondialog");
  EXPECT_TRUE(s_.ModalsSeen()[0].answered);
}

TEST(CommdlgModule, CallsResolveByName) {
  Session s;
  HMODULE commdlg = GetModuleHandle("COMMDLG");
  ASSERT_NE(commdlg, 0);
  // The lookup result and the functions have different pointer types; as integers they can be
  // compared.
  auto address = [](auto f) { return reinterpret_cast<uintptr_t>(f); };
  EXPECT_EQ(address(GetProcAddress(commdlg, "GetOpenFileName")), address(&GetOpenFileName));
  // Lower case on purpose: exported names are found whatever their case.
  EXPECT_EQ(address(GetProcAddress(commdlg, "getsavefilename")), address(&GetSaveFileName));
  EXPECT_EQ(address(GetProcAddress(commdlg, "ChooseFont")), address(&ChooseFont));
  EXPECT_EQ(address(GetProcAddress(commdlg, "CommDlgExtendedError")),
            address(&CommDlgExtendedError));
}

}  // namespace
