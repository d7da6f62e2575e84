// File New and Open: the filter lists and the owner of an extension as
// tables, and the two commands run in a console with three real modules
// under modal rules: each pattern reaching its module, the filter index
// carried from one command to the other and clamped, the extension of the
// shown type given to a bare name, and error 319. The test links
// QCONAPI.DLL, so that the modules it loads import this one copy.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console.h"
#include "module_fixture.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;
using Type = Session::Action::Type;
using Lines = std::vector<std::string>;

FILETYPERECORD Record(WORD instance, WORD flags, const char* description, const char* pattern) {
  FILETYPERECORD r;
  memset(&r, 0, sizeof r);
  r.instance = instance;
  r.flags = flags;
  lstrcpyn(r.description, description, sizeof r.description);
  lstrcpyn(r.pattern, pattern, sizeof r.pattern);
  return r;
}

// The pairs of a filter list, "description|pattern" each.
Lines Pairs(const char* list, size_t size) {
  Lines out;
  size_t at = 0;
  while (at < size && list[at]) {
    std::string d = list + at;
    at += d.size() + 1;
    std::string p = at < size ? list + at : "";
    at += p.size() + 1;
    out.push_back(d + "|" + p);
  }
  return out;
}

TEST(FilterLists, SizeAndListCoverTheTypesCarryingTheFlag) {
  std::vector<FILETYPERECORD> types = {Record(1, 3, "Alpha", "*.alp"), Record(2, 2, "Open", "*.o"),
                                       Record(3, 4, "Rebuild", "*.reb"),
                                       Record(4, 1, "New", "*.n;*.nn")};
  // A module's texts that fill their fields are read to 64 characters.
  FILETYPERECORD full = Record(5, 2, "", "");
  memset(full.description, 'D', sizeof full.description);
  memset(full.pattern, 'P', sizeof full.pattern);
  types.push_back(full);
  const std::string d64(64, 'D'), p64(64, 'P');
  struct Case {
    WORD mask;
    DWORD size;
    Lines pairs;
  } cases[] = {
      {1, 6 + 6 + 4 + 9, {"Alpha|*.alp", "New|*.n;*.nn"}},
      {2, 6 + 6 + 5 + 4 + 130, {"Alpha|*.alp", "Open|*.o", d64 + "|" + p64}},
      {4, 8 + 6, {"Rebuild|*.reb"}},
      {8, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(EXTENSIONGETSIZEOFLIST(types.data(), WORD(types.size()), c.mask), c.size);
    std::vector<char> buffer(c.size + 2, 'x');
    EXPECT_EQ(EXTENSIONGETLIST(types.data(), WORD(types.size()), buffer.data(), c.size + 2, c.mask),
              0);
    EXPECT_EQ(Pairs(buffer.data(), buffer.size()), c.pairs);
    EXPECT_EQ(buffer[c.size], '\0') << "the list ends with a zero";
    if (c.size) {
      // One byte short: the last pair does not fit and nothing is written past the size.
      std::vector<char> shorter(c.size + 1, 'x');
      EXPECT_EQ(
          EXTENSIONGETLIST(types.data(), WORD(types.size()), shorter.data(), c.size - 1, c.mask),
          -1);
      EXPECT_EQ(shorter[c.size - 1], 'x');
    }
  }
  EXPECT_EQ(EXTENSIONGETSIZEOFLIST(nullptr, 3, 1), 0u);
  EXPECT_EQ(EXTENSIONGETLIST(types.data(), 1, nullptr, 100, 1), -1);
}

TEST(FilterLists, AnExtensionBelongsToTheFirstTypeWithItAsAWholeExtension) {
  std::vector<FILETYPERECORD> types = {
      Record(11, 3, "Distribution", "*.dst"), Record(12, 2, "Lists", "*.ls1; *.LS2 ;*.l"),
      Record(13, 3, "Again", "*.dst"),        Record(14, 4, "Rebuild", "*.db"),
      Record(15, 3, "Every", "*.*"),          Record(16, 3, "Bare", "NOEXT"),
      Record(17, 3, "Folder", "C:\\A.B\\*.q")};
  struct Case {
    const char* extension;
    WORD mask;
    WORD owner;
  } cases[] = {
      {"DST", 2, 11}, {"dst", 1, 11},   {"ls2", 2, 12}, {"LS1", 2, 12}, {"L", 2, 12},
      {"ls2", 1, 0},  {"DS", 2, 0},     {"S", 2, 0},    {"DSTX", 2, 0}, {"db", 4, 14},
      {"db", 2, 0},   {"*", 2, 0},      {"d?t", 2, 0},  {"", 2, 0},     {"NOEXT", 2, 0},
      {"q", 2, 17},   {"B\\*.q", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " mask " + std::to_string(c.mask));
    EXPECT_EQ(EXTENSIONFINDQNLID(types.data(), WORD(types.size()), c.extension, c.mask),
              HINSTANCE(c.owner));
  }
  EXPECT_EQ(EXTENSIONFINDQNLID(types.data(), WORD(types.size()), nullptr, 2), HINSTANCE(0));
  EXPECT_EQ(EXTENSIONFINDQNLID(nullptr, 3, "DST", 2), HINSTANCE(0));
}

// A console with QNLCONFA, B and C loaded and their file types:
//   A "Alpha files" *.alp;*.al2 (New, Open), "Alpha archive" *.ala (Open)
//   B "Beta files" *.bet (New, Open)
//   C "Anything" *.* (Open), "Rebuild" *.reb (Rebuild)
struct FileCommands : ::testing::Test {
  Session s;
  HWND frame = 0;
  HTASK task = 0;

  void SetUp() override {
    std::filesystem::create_directories(s.HostPath("C:\\QCON"));
    std::filesystem::create_directories(s.HostPath("C:\\DATA"));
    for (const char* m : {"QNLCONFA.QNL", "QNLCONFB.QNL", "QNLCONFC.QNL"})
      PutTestModule(s, m, "C:\\QCON", m);
    task = StartModuleConsole(
        s, {"C:\\QCON\\QNLCONFA.QNL", "C:\\QCON\\QNLCONFB.QNL", "C:\\QCON\\QNLCONFC.QNL"},
        [] {
          WriteProfileString("QNLCONFA", "Id", "110");
          WriteProfileString("QNLCONFA", "FileType", "Alpha files|Alpha archive");
          WriteProfileString("QNLCONFA", "Pattern", "*.alp;*.al2|*.ala");
          WriteProfileString("QNLCONFA", "FileFlags", "3|2");
          WriteProfileString("QNLCONFB", "Id", "120");
          WriteProfileString("QNLCONFB", "FileType", "Beta files");
          WriteProfileString("QNLCONFB", "Pattern", "*.bet");
          WriteProfileString("QNLCONFC", "Id", "130");
          WriteProfileString("QNLCONFC", "FileType", "Anything|Rebuild");
          WriteProfileString("QNLCONFC", "Pattern", "*.*|*.reb");
          WriteProfileString("QNLCONFC", "FileFlags", "2|4");
        },
        &frame);
    ASSERT_TRUE(IsWindow(frame));
    s.AnswerMessageBox("Invalid extension", IDOK);
  }
  void TearDown() override {
    s.RunInTask(task, [&] { PostMessage(frame, WM_CLOSE, 0, 0); });
    EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(task); }, 60000));
  }

  // Runs New or Open: the dialog (template 380 or 410) gets `before`, then
  // the name and OK. What the modules heard about files and the error
  // boxes shown, in order.
  Lines Run(WORD command, const std::string& name, std::vector<Session::Action> before = {}) {
    before.push_back({Type::SetText, 1152, name});
    before.push_back({Type::Press, IDOK});
    s.AddRule({command == QCON_IDM_NEW ? 380 : 410, "", "", false, before, 1});
    size_t events = s.Events().size(), modals = s.ModalsSeen().size();
    s.RunInTask(task, [&] { SendMessage(frame, WM_COMMAND, command, 0); });
    s.RunUntilIdle();
    Lines out;
    for (const std::string& line : ModuleTrace(s, events))
      if (line.find("file ") != std::string::npos) out.push_back(line);
    for (size_t i = modals; i < s.ModalsSeen().size(); ++i)
      if (s.ModalsSeen()[i].kind == "messagebox")
        out.push_back(s.ModalsSeen()[i].caption + ": " + s.ModalsSeen()[i].text);
    return out;
  }
};

Session::Action Choose(const char* type) { return {Type::Choose, 1136, type}; }

TEST_F(FileCommands, EachPatternReachesItsModule) {
  struct Case {
    WORD command;
    const char* name;
    const char* heard;
  } cases[] = {
      {QCON_IDM_OPEN, "x.alp", "QNLCONFA openfile C:\\DATA\\X.ALP"},
      {QCON_IDM_OPEN, "x.AL2", "QNLCONFA openfile C:\\DATA\\X.AL2"},
      {QCON_IDM_OPEN, "x.ala", "QNLCONFA openfile C:\\DATA\\X.ALA"},
      {QCON_IDM_OPEN, "x.bet", "QNLCONFB openfile C:\\DATA\\X.BET"},
      {QCON_IDM_NEW, "x.alp", "QNLCONFA newfile C:\\DATA\\X.ALP"},
      {QCON_IDM_NEW, "x.bet", "QNLCONFB newfile C:\\DATA\\X.BET"},
      // A short extension is no match; nor are types without the command's flag.
      {QCON_IDM_OPEN, "x.al", "Open File: Invalid extension on file C:\\DATA\\X.AL"},
      {QCON_IDM_OPEN, "x.reb", "Open File: Invalid extension on file C:\\DATA\\X.REB"},
      {QCON_IDM_OPEN, "x.zzz", "Open File: Invalid extension on file C:\\DATA\\X.ZZZ"},
      {QCON_IDM_NEW, "x.ala", "New File: Invalid extension on file C:\\DATA\\X.ALA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.command, c.name), Lines{c.heard});
    const Session::ModalSeen* dialog = nullptr;
    for (const auto& m : s.ModalsSeen())
      if (m.kind == "commondialog") dialog = &m;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->templateId, c.command == QCON_IDM_NEW ? 380 : 410);
    EXPECT_EQ(dialog->caption, c.command == QCON_IDM_NEW ? "New File" : "Open File");
  }
}

TEST_F(FileCommands, TheListsShowOnlyTheTypesOfTheCommandAndTheDialogIsCentred) {
  auto listed = [&](Lines* out, RECT* dialog) {
    return Session::Action{Type::Call, 0, "", [out, dialog](HWND d) {
                             for (int i = 0; i < SendDlgItemMessage(d, 1136, CB_GETCOUNT, 0, 0);
                                  ++i) {
                               char t[80] = "";
                               SendDlgItemMessage(d, 1136, CB_GETLBTEXT, WPARAM(i), LPARAM(t));
                               out->push_back(t);
                             }
                             GetWindowRect(d, dialog);
                           }};
  };
  Lines onNew, onOpen;
  RECT newRect{}, openRect{}, frameRect{};
  Run(QCON_IDM_NEW, "x.alp", {listed(&onNew, &newRect)});
  Run(QCON_IDM_OPEN, "x.alp", {listed(&onOpen, &openRect)});
  EXPECT_EQ(onNew, (Lines{"Alpha files", "Beta files"}));
  EXPECT_EQ(onOpen, (Lines{"Alpha files", "Alpha archive", "Beta files", "Anything"}));
  GetWindowRect(frame, &frameRect);
  for (const RECT& r : {newRect, openRect}) {
    EXPECT_NEAR((r.left + r.right) / 2, (frameRect.left + frameRect.right) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, (frameRect.top + frameRect.bottom) / 2, 1);
  }
}

TEST_F(FileCommands, TheFilterIndexIsSharedClampedAndGivesABareNameItsExtension) {
  auto shownIndex = [](LRESULT* out) {
    return Session::Action{Type::Call, 0, "", [out](HWND d) {
                             *out = SendDlgItemMessage(d, 1136, CB_GETCURSEL, 0, 0);
                           }};
  };
  LRESULT first = -1, onNew = -1, onOpen = -1;
  // "*.*" gives the bare name a wildcard, which no module owns.
  EXPECT_EQ(Run(QCON_IDM_OPEN, "y", {shownIndex(&first), Choose("Anything")}),
            Lines{"Open File: Invalid extension on file C:\\DATA\\Y.*"});
  // Open's fourth entry is past New's two: New shows its last.
  EXPECT_EQ(Run(QCON_IDM_NEW, "z", {shownIndex(&onNew)}),
            Lines{"QNLCONFB newfile C:\\DATA\\Z.BET"});
  // New's choice carries back to Open, where the second entry is the archive.
  EXPECT_EQ(Run(QCON_IDM_OPEN, "w", {shownIndex(&onOpen)}),
            Lines{"QNLCONFA openfile C:\\DATA\\W.ALA"});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(onNew, 1);
  EXPECT_EQ(onOpen, 1);
  // The first of a type's patterns gives the extension.
  EXPECT_EQ(Run(QCON_IDM_OPEN, "v", {Choose("Alpha files")}),
            Lines{"QNLCONFA openfile C:\\DATA\\V.ALP"});
}

}  // namespace
