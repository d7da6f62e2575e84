// Find in files over a small tree on the session's disk: its dialog
// answered by rules, the found list read back, and the list of found
// files opening them one by one.
#include <algorithm>
#include <filesystem>

#include "editor_fixture.h"

namespace {

using editor_test::Editor;
using win16::testing::Session;
using Action = win16::testing::Session::Action;
using Type = Action::Type;

using editor_test::Answer;
using editor_test::Flag;
using editor_test::Press;
using editor_test::Set;

void AnswerSearch(Editor& e, const std::string& pattern, const std::string& mask, bool matchCase,
                  bool patterns) {
  Answer(e, IDD_FINDFILES,
         {Set(IDC_FIND_TEXT, pattern), Set(IDC_FILES_SPEC, mask), Flag(IDC_FILES_CASE, matchCase),
          Flag(IDC_FILES_PATTERNS, patterns), Press(IDOK)});
}

void Directory(Editor& e, const std::string& dosPath) {
  std::filesystem::create_directories(e.s.HostPath(dosPath));
}

void EnterDirectory(Editor& e, const char* dir) {
  e.In([&] { ASSERT_EQ(KovKrnlSetCurrentDirectory(dir), 0); });
}

std::vector<std::string> Found() {
  std::vector<std::string> out;
  const FOUNDLIST& l = FoundFiles();
  for (uint16_t k = 0; k < l.found; ++k) out.push_back(l.entries[k].path);
  std::sort(out.begin(), out.end());
  return out;
}

// The tree: an empty file, a zero byte before the text, the text in
// another case, a binary file, a file of another kind.
void Tree(Editor& e) {
  Directory(e, "C:\\FIF");
  e.File("C:\\FIF\\EMPTY.TXT", "");
  e.File("C:\\FIF\\ZERO.TXT", std::string("ab\0 the Needle\r\n", 16));
  e.File("C:\\FIF\\UPPER.TXT", "one\r\na NEEDLE here\r\n");
  e.File("C:\\FIF\\EXACT.TXT", "first\r\nthe Needle\r\n");
  std::string binary(600, '\0');
  binary.replace(300, 6, "Needle");
  e.File("C:\\FIF\\BIN.TXT", binary);
  e.File("C:\\FIF\\OTHER.DOC", "Needle\r\n");
}

struct SearchCase {
  const char* name;
  const char* pattern;
  const char* mask;
  bool matchCase;
  bool patterns;
  std::vector<std::string> found;
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsTheFilesThatHoldTheText) {
  const SearchCase& c = GetParam();
  Editor e;
  Tree(e);
  e.Start();
  EnterDirectory(e, "C:\\FIF");
  AnswerSearch(e, c.pattern, c.mask, c.matchCase, c.patterns);
  Answer(e, IDD_LISTFOUND, {Press(IDCANCEL)});
  e.s.AnswerMessageBox("Pattern not found", IDOK);
  e.In([] { find_files_containing(); });
  e.In([&] { EXPECT_EQ(Found(), c.found); });
  EXPECT_EQ(e.MessageBoxesWith("not text"), 0);
}

const std::vector<SearchCase>& SearchCases() {
  static const std::vector<SearchCase> cases = {
      // Case-blind goes through the reader: the zero byte does not hide
      // the text, the binary file is passed over.
      {"CaseBlindReadsPastAZeroByte",
       "needle",
       "*.TXT",
       false,
       false,
       {"c:\\fif\\exact.txt", "c:\\fif\\upper.txt", "c:\\fif\\zero.txt"}},
      // With case kept a short file is one string that ends at its first
      // zero byte.
      {"CaseKeptStopsAtTheFirstZeroByte", "Needle", "*.TXT", true, false, {"c:\\fif\\exact.txt"}},
      {"APattern",
       "N[aeiou]@dle",
       "*.TXT",
       false,
       true,
       {"c:\\fif\\exact.txt", "c:\\fif\\upper.txt", "c:\\fif\\zero.txt"}},
      {"TwoSpecificationsSearchBothKinds",
       "Needle",
       "*.TXT  *.DOC",
       true,
       false,
       {"c:\\fif\\exact.txt", "c:\\fif\\other.doc"}},
      {"AFileMatchedTwiceIsListedOnce",
       "Needle",
       "*.TXT E*.TXT",
       true,
       false,
       {"c:\\fif\\exact.txt"}},
      {"NothingFound", "absent", "*.*", false, false, {}},
  };
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, Search, ::testing::ValuesIn(SearchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindInFiles, DirectoriesOfTheSpecificationAreEnteredAndLeft) {
  Editor e;
  Tree(e);
  Directory(e, "C:\\FIF\\SUB");
  e.File("C:\\FIF\\SUB\\DEEP.TXT", "Needle\r\n");
  e.Start();
  EnterDirectory(e, "C:\\FIF");
  AnswerSearch(e, "Needle", "SUB\\*.TXT C:\\NOWHERE\\*.TXT", true, false);
  Answer(e, IDD_LISTFOUND, {Press(IDCANCEL)});
  e.s.AnswerMessageBox("Cannot enter", IDOK);
  e.In([] { find_files_containing(); });
  e.In([&] {
    // Resolved in SUB, not in the current directory that holds EXACT.TXT.
    EXPECT_EQ(Found(), std::vector<std::string>{"c:\\fif\\sub\\deep.txt"});
    char dir[MAX_PATHNAME + 1];
    KovKrnlGetCurrentDirectory(dir, sizeof(dir));
    EXPECT_STREQ(dir, "C:\\FIF");
    EXPECT_EQ(App().modelessDialog, HWND(0));
    EXPECT_TRUE(IsWindowEnabled(App().frame));
  });
  EXPECT_EQ(e.MessageBoxesWith("Cannot enter the directory of C:\\NOWHERE\\*.TXT"), 1);
}

struct LimitCase {
  const char* name;
  int files;
  bool warned;
};

class Limit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limit, KeepsAtMost128AndWarnsOnlyBeyond) {
  const LimitCase& c = GetParam();
  Editor e;
  Directory(e, "C:\\MANY");
  for (int k = 0; k < c.files; ++k) e.File("C:\\MANY\\F" + std::to_string(k) + ".TXT", "hit\r\n");
  e.Start();
  AnswerSearch(e, "hit", "C:\\MANY\\*.TXT", false, false);
  Answer(e, IDD_LISTFOUND, {Press(IDCANCEL)});
  e.s.AnswerMessageBox("More than", IDOK);
  e.In([] { find_files_containing(); });
  e.In([] { EXPECT_EQ(FoundFiles().found, 128); });
  EXPECT_EQ(e.MessageBoxesWith("More than 128 matching files were found"), c.warned ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Limit,
                         ::testing::Values(LimitCase{"Exactly128", 128, false},
                                           LimitCase{"A129th", 129, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindInFiles, ABadOrEmptyPatternSearchesNothing) {
  Editor e;
  Tree(e);
  e.Start();
  EnterDirectory(e, "C:\\FIF");
  e.s.AnswerMessageBox("Invalid pattern", IDOK);
  e.s.AnswerMessageBox("No pattern specified", IDOK);
  AnswerSearch(e, "[abc", "*.TXT", false, true);
  e.In([] { EXPECT_EQ(find_files_containing(), 0); });
  EXPECT_EQ(e.MessageBoxesWith("Invalid pattern"), 1);
  AnswerSearch(e, "", "*.TXT", false, false);
  e.In([] { EXPECT_EQ(find_files_containing(), 0); });
  EXPECT_EQ(e.MessageBoxesWith("No pattern specified"), 1);
  e.In([] {
    EXPECT_EQ(FoundFiles().found, 0);
    EXPECT_TRUE(IsWindowEnabled(App().frame));
  });
}

TEST(ListFoundFiles, OpensEachFoundFileAtItsFirstOccurrence) {
  Editor e;
  Tree(e);
  e.Start();
  EnterDirectory(e, "C:\\FIF");
  // The search shows the list and the first file is taken.
  AnswerSearch(e, "needle", "EXACT.TXT UPPER.TXT", false, false);
  Answer(e, IDD_LISTFOUND, {Press(IDOK)});
  e.In([] { EXPECT_EQ(find_files_containing(), 1); });
  auto marked = [&](const char* text) {
    e.In([&] {
      VIEWRECORD* v = App().currentView;
      ASSERT_NE(v, nullptr);
      ASSERT_TRUE(v->blockMarked);
      RefreshViewFields(v);
      EXPECT_EQ(std::string(v->blockStartLine->text + v->blockStartColumn,
                            size_t(v->blockEndColumn - v->blockStartColumn)),
                text);
      uint32_t index = v->blockStartLine->index;  // a packed field
      EXPECT_EQ(index, 1u);
    });
  };
  marked("Needle");
  Answer(e, IDD_LISTFOUND, {Press(IDOK)});
  e.In([] { EXPECT_EQ(list_files_containing(), 1); });
  marked("NEEDLE");
  e.In([] { EXPECT_EQ(FoundFiles().opened, 2); });
  e.s.AnswerMessageBox("already been opened", IDOK);
  e.In([] { EXPECT_EQ(list_files_containing(), 0); });
  EXPECT_EQ(
      e.MessageBoxesWith("All files containing the specified pattern have already been opened."),
      1);
}

// Case kept, a file under 64 KB is one string that ends at its first zero
// byte; from 64 KB on the reader takes it, to its end. A host name too
// long for DOS is searched and opened through its alias.
TEST(FindInFiles, ReadsLargeFilesAndFindsLongHostNamesByTheirAliases) {
  Editor e;
  Directory(e, "C:\\FIL");
  // A zero byte on the second line (the reader takes its line end from
  // the text before it), the text last, `size` bytes in all.
  auto text = [](size_t size) {
    std::string head("one\r\nab\0 start\r\n", 16), tail = "the Needle\r\n", body;
    while (head.size() + body.size() + 40 < size - tail.size()) body += "filler line of text\r\n";
    body += std::string(size - tail.size() - head.size() - body.size() - 2, 'f') + "\r\n";
    return head + body + tail;
  };
  e.File("C:\\FIL\\EDGE.TXT", text(0xFFFF));
  e.File("C:\\FIL\\BIG.TXT", text(0x10000));
  std::ofstream(e.s.HostPath("C:\\FIL") + "/quarterly report draft.txt", std::ios::binary)
      << "one\r\nthe Needle\r\n";
  e.Start();
  AnswerSearch(e, "Needle", "C:\\FIL\\*.TXT", true, false);
  Answer(e, IDD_LISTFOUND, {Press(IDCANCEL)});
  e.In([] { find_files_containing(); });
  std::vector<std::string> found;
  e.In([&] { found = Found(); });
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "c:\\fil\\big.txt");
  // The alias, an 8.3 name of the session's own, not the host name.
  const std::string& alias = found[1];
  EXPECT_EQ(alias.rfind("c:\\fil\\", 0), 0u) << alias;
  EXPECT_NE(alias.find('~'), std::string::npos) << alias;
  EXPECT_LE(alias.size(), std::string("c:\\fil\\").size() + 12) << alias;
  // The list opens the aliased file at its occurrence.
  Answer(e, IDD_LISTFOUND, {Action{Type::Choose, IDC_LIST_FILES, alias}, Press(IDOK)});
  e.In([] {
    EXPECT_EQ(list_files_containing(), 1);
    VIEWRECORD* v = App().currentView;
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->blockMarked);
    uint32_t index = v->blockStartLine->index;  // a packed field
    EXPECT_EQ(index, 1u);
  });
}

// A current directory holds at most 66 characters, so with an 8.3 name a
// found path has at most 79: the longest fills its 80-byte entry whole.
TEST(FindInFiles, TheLongestPathFillsItsEntryWhole) {
  Editor e;
  std::string dir = "C:";
  for (char c = '0'; c <= '5'; ++c) dir += "\\D" + std::string(7, c);
  dir += "\\YYYYYYY\\X";
  ASSERT_EQ(dir.size(), 66u);
  Directory(e, dir);
  e.File(dir + "\\ABCDEFGH.TXT", "Needle\r\n");
  e.Start();
  AnswerSearch(e, "Needle", dir + "\\*.TXT", true, false);
  Answer(e, IDD_LISTFOUND, {Press(IDCANCEL)});
  e.In([] { find_files_containing(); });
  std::string path = dir + "\\abcdefgh.txt";
  AnsiLower(path.data());
  ASSERT_EQ(path.size(), size_t(kFoundPathBytes) - 1);
  e.In([&] { EXPECT_EQ(Found(), std::vector<std::string>{path}); });
}

// "&Directory..." asks the browser, answered by its caption; the chosen
// directory becomes the current one and the dialog shows it.
TEST(FindInFiles, TheDirectoryButtonMakesTheChosenDirectoryCurrent) {
  Editor e;
  Tree(e);
  Directory(e, "C:\\FIF\\SUB");
  e.Start();
  EnterDirectory(e, "C:\\FIF");
  std::string browserHeld, shown;
  Session::Rule browser;
  browser.caption = "Select Directory";
  browser.times = 1;
  browser.actions = {Action{Type::Call, 0, "",
                            [&](HWND dialog) {
                              char text[128] = {};
                              GetDlgItemText(dialog, 4200, text, sizeof(text));
                              browserHeld = text;
                            }},
                     Set(4200, "SUB"), Press(IDOK)};
  e.s.AddRule(browser);
  Answer(e, IDD_FINDFILES,
         {Press(IDC_FILES_DIRECTORY),
          Action{Type::Call, 0, "",
                 [&](HWND dialog) {
                   char text[128] = {};
                   GetDlgItemText(dialog, IDC_FILES_CURDIR, text, sizeof(text));
                   shown = text;
                 }},
          Press(IDCANCEL)});
  e.In([] { EXPECT_EQ(find_files_containing(), 0); });
  EXPECT_EQ(browserHeld, "C:\\FIF");
  EXPECT_EQ(shown, "C:\\FIF\\SUB");
  e.In([] {
    char dir[MAX_PATHNAME + 1];
    KovKrnlGetCurrentDirectory(dir, sizeof(dir));
    EXPECT_STREQ(dir, "C:\\FIF\\SUB");
  });
}

// Cancel in the progress window, pressed by another task while the search
// runs (it gets its turns while the search waits for messages), stops the
// search: the files searched so far are kept, the progress window is gone
// and the editor's windows work again.
TEST(FindInFiles, CancelInTheProgressWindowStopsTheSearch) {
  Editor e;
  constexpr int kFiles = 40;
  Directory(e, "C:\\MANY");
  for (int k = 0; k < kFiles; ++k) e.File("C:\\MANY\\F" + std::to_string(k) + ".TXT", "hit\r\n");
  e.Start();
  HTASK presser =
      e.s.StartTask("PRESSER", "C:\\PRESSER.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
        std::vector<std::string> seen;
        for (int turn = 0; turn < 100000; ++turn) {
          HWND p = FindWindow(nullptr, "Find Files Containing");
          char file[128] = {};
          if (p && GetDlgItem(p, IDC_PROGRESS_FILE))
            GetDlgItemText(p, IDC_PROGRESS_FILE, file, sizeof(file));
          if (file[0] && (seen.empty() || seen.back() != file)) seen.push_back(file);
          if (seen.size() >= 3) {
            PostMessage(p, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(p, IDCANCEL), BN_CLICKED));
            return 0;
          }
          MSG m;
          PeekMessage(&m, 0, 0, 0, PM_REMOVE);
        }
        return 1;
      });
  AnswerSearch(e, "hit", "C:\\MANY\\*.TXT", false, false);
  Answer(e, IDD_LISTFOUND, {Press(IDCANCEL)});
  e.In([] { find_files_containing(); });
  ASSERT_TRUE(e.s.RunUntil([&] { return !e.s.TaskRunning(presser); }, 10000));
  EXPECT_EQ(e.s.ExitCode(presser), 0);
  e.In([&] {
    EXPECT_GE(FoundFiles().found, 3);
    EXPECT_LT(FoundFiles().found, kFiles);
    EXPECT_EQ(App().findFiles.progress, HWND(0));
    EXPECT_EQ(App().modelessDialog, HWND(0));
    EXPECT_TRUE(IsWindowEnabled(App().frame));
  });
  // The list of what was found still comes up.
  int lists = 0;
  for (const auto& m : e.s.ModalsSeen()) lists += m.templateId == IDD_LISTFOUND;
  EXPECT_EQ(lists, 1);
}

}  // namespace
