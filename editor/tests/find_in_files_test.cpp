// Find in files over a small tree on the session's disk: its dialog
// answered by rules, the found list read back, and the list of found
// files opening them one by one.
#include <algorithm>
#include <filesystem>

#include "editor_fixture.h"

namespace {

using editor_test::Editor;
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

}  // namespace
