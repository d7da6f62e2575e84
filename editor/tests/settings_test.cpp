// The settings file: its bytes from defaults, hostile files, the saved
// session and the safe replacement; the history lists.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor_session.h"
#include "win16/faults.h"

namespace {

// The settings file is checked from both sides: the bytes the editor leaves when it closes, and
// the state it takes from bytes placed there before it starts. Helpers build the expected file by
// numeric offsets, with the settings block at 256, history lists of 1280 bytes from 2048, and
// session records of 114 bytes from 12288. A test writes its file before Start, reads or changes
// editor state in a function passed to In, and reads the file again after Close. The replacement
// tests call WriteSettings directly with a file operation made to fail. The history tests work on
// a list in memory.
const char* const kSettingsFile = "C:\\WINDOWS\\texavant.ini";

// Stores the low byte first. The string must already reach past `at + 1`, since nothing here makes
// it longer.
void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8);
}
void PutText(std::string& b, size_t at, const std::string& text) {
  // Overwrites in place and adds no NUL; the text ends at the zero bytes already in the file.
  b.replace(at, text.size(), text);
}

// The file from defaults, built from the layout's offsets alone: frame at
// (10, 20) sized 600 x 400, program directory C:\QORVIN\.
std::string GoldenFile() {
  // Starting from zeros means that each field not set below is expected to be zero, and that texts
  // are terminated.
  std::string b(12288, '\0');
  Put16(b, 0, 144);
  // The header describes the layout: the settings block at 256 with 1338 bytes, lists at 2048 of
  // 1280 bytes each, and session records at 12288 of 114 bytes each. Eight lists fill the space
  // exactly, as 2048 + 8 * 1280 = 12288.
  Put16(b, 130, 256);
  Put16(b, 132, 1338);
  Put16(b, 134, 2048);
  Put16(b, 136, 1280);
  Put16(b, 138, 12288);
  Put16(b, 140, 114);
  // Offsets from here on are relative to the settings block, and are also the offsets in
  // SETTINGSDATA, which a test below compares byte for byte.
  const size_t d = 256;
  Put16(b, d + 0, 8);
  Put16(b, d + 8, 65);
  PutText(b, d + 10, "C:\\QORVIN\\DEFAULT.KEY");
  Put16(b, d + 140, 1);
  Put16(b, d + 152, 2);
  Put16(b, d + 154, 1);
  Put16(b, d + 156, 1);
  Put16(b, d + 162, 100);
  Put16(b, d + 164, 1);
  // These four must agree with the rectangle that PinFrame sets.
  Put16(b, d + 166, 10);
  Put16(b, d + 168, 20);
  Put16(b, d + 170, 600);
  Put16(b, d + 172, 400);
  Put16(b, d + 176, 1);
  PutText(b, d + 180, "%f %d");
  PutText(b, d + 308, "Page %p");
  Put16(b, d + 440, 720);
  Put16(b, d + 442, 720);
  Put16(b, d + 812 + 4, 1);
  Put16(b, d + 812 + 6, 3);
  Put16(b, d + 812 + 8, 1);
  Put16(b, d + 812 + 10, 1);
  return b;
}

// Temporary files left in the settings directory (read from the host,
// with no task running).
size_t TempFiles(EditorSession& e) {
  // Both spellings of the extension are counted because the host's path comparison depends on
  // case.
  size_t n = 0;
  // placeholder
  for (const auto& f : std::filesystem::directory_iterator(e.s.HostPath("C:\\WINDOWS")))
    if (f.path().extension() == ".TMP" || f.path().extension() == ".tmp") ++n;
  return n;
}

struct SettingsEditor : EditorSession {
  void PinFrame() {
    // The frame rectangle is saved with the settings, so a run has to fix it before closing if its
    // file is to equal the golden one.
    In([] { MoveWindow(App().frame, 10, 20, 600, 400, TRUE); });
  }
  // Starts, runs `fn` in the task and closes the editor.
  void Run(
      const std::function<void()>& fn = [] {}, const std::string& cmdLine = "") {
    // The file is written on closing, so what `fn` changes can be read from it once this returns.
    Start(cmdLine);
    In(fn);
    Close();
  }
};

TEST(SettingsFile, DefaultsWriteTheGoldenFileAndReadBackUnchanged) {
  SettingsEditor e;
  e.Start();
  e.PinFrame();
  e.Close();
  const std::string golden = GoldenFile();
  std::string first = e.Read(kSettingsFile);
  // The sizes are compared first so that the loop cannot index past the end of a short file.
  ASSERT_EQ(first.size(), golden.size());
  for (size_t i = 0; i < golden.size(); ++i)
    ASSERT_EQ(uint8_t(first[i]), uint8_t(golden[i])) << "offset " << i;

  // The second run takes the file and writes the same bytes.
  SETTINGSDATA seen{};
  // The settings are copied out while the editor runs, because the comparison comes after it has
  // closed. No pinning is needed now: the rectangle comes from the file.
  e.Run([&] { seen = App().settings; });
  EXPECT_EQ(std::memcmp(&seen, golden.data() + 256, sizeof(seen)), 0);
  EXPECT_EQ(e.Read(kSettingsFile), golden);
  // Only the settings file is left: no temporary file, no backup.
  EXPECT_EQ(TempFiles(e), 0u);
  EXPECT_FALSE(e.Exists("C:\\WINDOWS\\texavant.BAK"));
}

TEST(SettingsFile, HistoriesAndFindOptionsSurviveARun) {
  SettingsEditor e;
  e.Run([] {
    EditorState& a = App();
    AddHistoryEntry(a.history[2], "needle");
    AddHistoryEntry(a.history[7], "icons.ico");
    a.find.matchCase = 1;
    a.find.filesPatterns = 1;
  });
  std::string file = e.Read(kSettingsFile);
  // List 2 starts at 2048 + 2 * 1280 = 4608. Seven characters are compared so that the NUL after
  // "needle" is checked too.
  EXPECT_EQ(file.substr(2048 + 2 * 1280, 7), std::string("needle\0", 7));
  EXPECT_EQ(file.substr(2048 + 7 * 1280, 9), "icons.ico");
  EXPECT_EQ(file[256 + 478], 1);
  EXPECT_EQ(file[256 + 486], 1);
  FINDSTATE find{};
  e.Run([&] { find = App().find; });
  EXPECT_EQ(find.matchCase, 1);
  EXPECT_EQ(find.backwards, 0);
  EXPECT_EQ(find.filesPatterns, 1);
  // The first run put this text in history list 2 only, yet the next one has it as the search
  // text.
  EXPECT_STREQ(find.searchText, "needle");
}

// A hostile file: the golden file changed by `edit`, then what the editor
// must have taken from it.
struct HostileCase {
  const char* name;
  // Plain function pointers are enough because the lambdas of the table capture nothing. `edit`
  // runs on the file before the start, `check` inside the running editor.
  void (*edit)(std::string&);
  void (*check)(const SETTINGSDATA&, const EditorState&);
};

const HostileCase kHostile[] = {
    {"zero tab width", [](std::string& b) { Put16(b, 256 + 0, 0); },
     [](const SETTINGSDATA& s, const EditorState&) {
       EXPECT_EQ(s.tabWidth, 8);
       // The margin stays at 65, so one bad field does not upset its neighbour.
       EXPECT_EQ(s.rightMargin, 65);
     }},
    {"toolbar position 7 and style 0",
     [](std::string& b) {
       Put16(b, 256 + 812 + 8, 7);
       Put16(b, 256 + 812 + 6, 0);
     },
     [](const SETTINGSDATA& s, const EditorState&) {
       EXPECT_EQ(s.toolbar.toolbarPosition, 1);
       EXPECT_EQ(s.toolbar.toolbarStyle, 3);
     }},
    {"huge undo levels, font, caret and margin",
     [](std::string& b) {
       Put16(b, 256 + 162, 60000);
       Put16(b, 256 + 150, 3);
       Put16(b, 256 + 152, 9);
       Put16(b, 256 + 8, 513);
       Put16(b, 256 + 440, 0x8000);
     },
     [](const SETTINGSDATA& s, const EditorState&) {
       EXPECT_EQ(s.undoLevels, 100);
       EXPECT_EQ(s.screenFont, 0);
       EXPECT_EQ(s.caretShape, 2);
       EXPECT_EQ(s.rightMargin, 65);
       EXPECT_EQ(s.printMarginTop, 720);
       EXPECT_EQ(s.tabWidth, 8);  // the fields in range are kept
     }},
    {"unterminated strings",
     [](std::string& b) {
       // Each text field is filled to its full size, which leaves no NUL inside it. A reader that
       // trusted the terminator would run on into the next field.
       b.replace(256 + 10, 128, std::string(128, 'K'));
       b.replace(256 + 180, 128, std::string(128, 'H'));
       b.replace(256 + 444, 32, std::string(32, 'F'));
       b.replace(256 + 492, 80, std::string(80, 'R'));
       b.replace(2048 + 2 * 1280, 128, std::string(128, 'S'));
       PutText(b, 2048 + 2 * 1280 + 128, "second");
     },
     [](const SETTINGSDATA& s, const EditorState& a) {
       EXPECT_STREQ(s.keyboardFile, "C:\\QORVIN\\DEFAULT.KEY");
       EXPECT_STREQ(s.headerFormat, "%f %d");
       EXPECT_STREQ(s.printerFontFace, "");
       EXPECT_STREQ(s.recentFiles[0], "");
       EXPECT_STREQ(a.history[2]->entries[0], "");
       // A refused entry becomes empty where it stands; the entry behind it, 128 bytes on, keeps
       // its place.
       EXPECT_STREQ(a.history[2]->entries[1], "second");
     }},
    {"a foreign data size",
     [](std::string& b) {
       // One byte less than the expected 1338 is enough to refuse the file, and with it the tab
       // width and the history text set here.
       Put16(b, 132, 1337);
       Put16(b, 256 + 0, 4);
       PutText(b, 2048, "kept?");
     },
     [](const SETTINGSDATA& s, const EditorState& a) {
       EXPECT_EQ(s.tabWidth, 8);
       EXPECT_STREQ(a.history[0]->entries[0], "");
     }},
    {"a file shorter than the block",
     [](std::string& b) {
       Put16(b, 256 + 0, 4);
       // The settings block ends at 256 + 1338 = 1594. The tab width lies within the 1000 bytes
       // that remain, but a partial block is not used.
       b.resize(1000);
     },
     [](const SETTINGSDATA& s, const EditorState&) { EXPECT_EQ(s.tabWidth, 8); }},
    {"a history cut short keeps the lists read so far",
     [](std::string& b) {
       Put16(b, 256 + 0, 4);
       Put16(b, 256 + 478, 1);
       PutText(b, 2048, "first list");
       PutText(b, 2048 + 1280 + 128, "cut list");
       // This leaves 300 bytes of the second list: two whole entries of 128 bytes and 44 bytes of
       // a third. The text placed in its second entry is therefore complete.
       b.resize(2048 + 1280 + 300);
     },
     [](const SETTINGSDATA& s, const EditorState& a) {
       EXPECT_EQ(s.tabWidth, 4);
       EXPECT_STREQ(a.history[0]->entries[0], "first list");
       EXPECT_STREQ(a.history[1]->entries[1], "cut list");
       EXPECT_EQ(a.find.matchCase, 0);  // not taken from a short file
     }},
};

class HostileSettings : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileSettings, GiveDefaultsAndNeverACrash) {
  SettingsEditor e;
  std::string file = GoldenFile();
  GetParam().edit(file);
  // The file has to be in place before Start, which is when it is read.
  e.Write(kSettingsFile, file);
  e.Start();
  e.In([&] {
    const EditorState& a = App();
    GetParam().check(a.settings, a);
  });
  // Closing is part of the test, as the editor must also get through its exit with the values it
  // took.
  e.Close();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSettings, ::testing::ValuesIn(kHostile),
                         [](const auto& info) {
                           std::string n;
                           // Test names in GoogleTest may not hold spaces or commas, so only
                           // letters and digits are kept: "zero tab width" becomes "zerotabwidth".
                           // The names must still differ after that.
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                           return n;
                         });

// ---- the saved session

struct SessionView {
  // Plain copies of what a view pointed to, so that they can be compared outside the function that
  // ran in the editor. `markLine` is 0 when nothing is marked.
  std::string name;
  uint32_t cursorLine;
  uint16_t cursorColumn;
  bool marked;
  uint32_t markLine;
  uint16_t markColumn;
};

TEST(Session, RoundTripReopensWindowsWithCursorsAndMarks) {
  SettingsEditor e;
  e.File("C:\\A.TXT", "one\r\ntwo\r\nthree\r\nfour\r\n");
  e.File("C:\\B.TXT", "alpha\r\nbeta\r\n");
  e.Start("C:\\A.TXT C:\\B.TXT");
  e.In([] {
    EditorState& a = App();
    // Without this setting the next start would not bring the windows back.
    a.settings.restoreSession = 1;
    for (VIEWRECORD* v = a.viewList; v; v = v->next) {
      // LineByIndex takes no view, so the view has to be current before its lines are looked up.
      SetCurrentView(v);
      if (std::strcmp(FileNamePart(v->buffer->path), "A.TXT") == 0) {
        v->cursorLine = LineByIndex(2);
        v->cursorColumn = 3;
        v->markLine = LineByIndex(1);
        // The mark differs from the cursor, because an empty block would be dropped at an update.
        v->markColumn = 2;
        v->blockMarked = 1;
        v->buffer->tabWidth = 4;
        v->buffer->optionFlags |= BUFOPT_EXPANDTABS;
      } else {
        v->cursorLine = LineByIndex(1);
        v->cursorColumn = 1;
        v->buffer->rightMargin = 70;
        v->buffer->autoIndent = 1;
      }
    }
    // A is current at exit.
    for (VIEWRECORD* v = a.viewList; v; v = v->next)
      if (std::strcmp(FileNamePart(v->buffer->path), "A.TXT") == 0) SetCurrentView(v);
  });
  e.Close();
  std::string file = e.Read(kSettingsFile);
  // Two records of 114 bytes follow the fixed part, giving 12516 bytes.
  ASSERT_EQ(file.size(), 12288u + 2 * 114);

  std::vector<SessionView> seen;
  std::string current;
  int tabA = 0, marginB = 0, indentB = 0;
  bool expandA = false;
  // No command line this time, so both documents can come only from the saved session.
  e.Start();
  e.In([&] {
    EditorState& a = App();
    for (VIEWRECORD* v = a.viewList; v; v = v->next) {
      SetCurrentView(v);
      // Line numbers are kept in the line records and are read just below, so they are brought up
      // to date first.
      RenumberLines();
      std::string name = FileNamePart(v->buffer->path);
      seen.push_back({name, v->cursorLine->index, v->cursorColumn, v->blockMarked != 0,
                      v->blockMarked ? v->markLine->index : 0, v->markColumn});
      if (name == "A.TXT") {
        tabA = v->buffer->tabWidth;
        expandA = (v->buffer->optionFlags & BUFOPT_EXPANDTABS) != 0;
      } else {
        marginB = v->buffer->rightMargin;
        indentB = v->buffer->autoIndent;
      }
    }
  });
  // The active window is asked for, not the current view, since the loop above has changed the
  // current view itself.
  e.In([&] { current = FileNamePart(ViewOfWindow(App().mdiActive)->buffer->path); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, "A.TXT");
  EXPECT_EQ(seen[0].cursorLine, 2u);
  EXPECT_EQ(seen[0].cursorColumn, 3);
  EXPECT_TRUE(seen[0].marked);
  EXPECT_EQ(seen[0].markLine, 1u);
  EXPECT_EQ(seen[0].markColumn, 2);
  EXPECT_EQ(seen[1].name, "B.TXT");
  EXPECT_EQ(seen[1].cursorLine, 1u);
  EXPECT_EQ(seen[1].cursorColumn, 1);
  EXPECT_FALSE(seen[1].marked);
  EXPECT_EQ(tabA, 4);
  EXPECT_TRUE(expandA);
  EXPECT_EQ(marginB, 70);
  EXPECT_EQ(indentB, 1);
  EXPECT_EQ(current, "A.TXT");
  e.Close();
}

// The golden file with restore-session on and one record on `path`,
// marked and flagged current.
std::string SessionFile(const char* path, uint32_t markLine, uint16_t markColumn, uint16_t tabWidth,
                        uint16_t margin) {
  std::string b = GoldenFile();
  Put16(b, 256 + 160, 1);
  std::string r(114, '\0');
  PutText(r, 0, path);
  Put16(r, 86, 1);
  // Only the low 16 bits of the line are stored and the two bytes after them stay zero, so the
  // helper serves lines below 65536.
  Put16(r, 88, uint16_t(markLine));
  Put16(r, 92, markColumn);
  Put16(r, 94, 1);
  Put16(r, 96, tabWidth);
  Put16(r, 102, margin);
  return b + r;
}

TEST(Session, HostileRecordsAreBoundedOrSkipped) {
  struct Case {
    const char* name;
    std::string file;
    int windows;  // document windows after the start
    int tab, margin;
    bool marked;
    uint16_t markColumn;
  };
  std::string noNul = SessionFile("C:\\A.TXT", 0, 0, 4, 40);
  // The whole path field is filled, which leaves no NUL in it; such a record must be skipped and
  // not opened under a cut name.
  noNul.replace(12288, 80, std::string(80, 'A'));
  std::string foreign = SessionFile("C:\\A.TXT", 0, 0, 4, 40);
  Put16(foreign, 138, 12000);  // a session offset of another layout
  const Case cases[] = {
      {"tab 0 and margin 600", SessionFile("C:\\A.TXT", 1, 1, 0, 600), 1, 8, 65, true, 1},
      {"tab 17, mark column past its line", SessionFile("C:\\A.TXT", 1, 99, 17, 40), 1, 8, 40, true,
       3},
      {"mark past the end of the shortened file", SessionFile("C:\\A.TXT", 50, 0, 4, 40), 1, 4, 40,
       false, 0},
      {"path without NUL", noNul, 0, 0, 0, false, 0},
      {"foreign session offset", foreign, 0, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsEditor e;
    e.File("C:\\A.TXT", "one\r\ntwo\r\n");
    e.Write(kSettingsFile, c.file);
    e.Start();
    int windows = 0, tab = 0, margin = 0;
    bool marked = false;
    uint16_t markColumn = 0;
    e.In([&] {
      EditorState& a = App();
      for (VIEWRECORD* v = a.viewList; v; v = v->next) {
        // A window without a path did not come from the session, so it is not counted.
        if (v->buffer->path[0] == 0) continue;
        ++windows;
        tab = v->buffer->tabWidth;
        margin = v->buffer->rightMargin;
        marked = v->blockMarked != 0;
        markColumn = v->markColumn;
      }
    });
    EXPECT_EQ(windows, c.windows);
    // With no window opened, the values were never filled in.
    if (c.windows) {
      EXPECT_EQ(tab, c.tab);
      EXPECT_EQ(margin, c.margin);
      EXPECT_EQ(marked, c.marked);
      if (c.marked) {
        EXPECT_EQ(markColumn, c.markColumn);
      }
    }
    e.Close();
  }
}

TEST(Session, AFileAlreadyOpenIsNotOpenedTwiceNorChanged) {
  SettingsEditor e;
  e.File("C:\\A.TXT", "one\r\ntwo\r\n");
  // The path is in lower case although the file was made in upper case, so the check for an open
  // file must not depend on case.
  e.Write(kSettingsFile, SessionFile("c:\\a.txt", 1, 1, 4, 40));
  e.Start();
  int opened = 0, tab = 0;
  e.In([&] {
    EditorState& a = App();
    // The session was already restored at the start; the result is still 1 although the file is
    // open.
    EXPECT_EQ(RestoreFiles(), 1);
    for (VIEWRECORD* v = a.viewList; v; v = v->next)
      if (v->buffer->path[0]) {
        ++opened;
        tab = v->buffer->tabWidth;
        // 5 differs from the 4 in the record, so a second restore that applied the record again
        // would show.
        v->buffer->tabWidth = 5;
      }
    EXPECT_EQ(RestoreFiles(), 1);
    for (VIEWRECORD* v = a.viewList; v; v = v->next)
      if (v->buffer->path[0]) tab = v->buffer->tabWidth;
  });
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(tab, 5);
  e.Close();
}

// ---- the safe replacement

TEST(SettingsFile, AFailedCreateOrRenameKeepsTheOldFile) {
  for (const char* call : {"KovKrnlFileCreate", "KovKrnlFileRename"}) {
    for (int nth : {1, 2}) {
      if (std::string(call) == "KovKrnlFileCreate" && nth == 2) continue;
      SCOPED_TRACE(std::string(call) + " #" + std::to_string(nth));
      SettingsEditor e;
      std::string old = GoldenFile();
      // Tab width 4 makes the old file differ from the one being written, which has 6, so a
      // replacement could not go unnoticed.
      Put16(old, 256 + 0, 4);
      e.Write(kSettingsFile, old);
      e.Start();
      e.In([&] {
        App().settings.tabWidth = 6;
        // The failure is set just before the write and cleared right after it, so the write on
        // closing is not affected.
        win16::InjectFailure(call, nth);
        WriteSettings();
        win16::ClearInjectedFailures();
      });
      // The first rename moves the old file aside, the second brings the
      // new one in (then the backup comes back).
      EXPECT_EQ(e.Read(kSettingsFile), old);
      // A failed write must also clean up after itself: neither the new file under its temporary
      // name nor the backup may remain.
      EXPECT_EQ(TempFiles(e), 0u);
      EXPECT_FALSE(e.Exists("C:\\WINDOWS\\texavant.BAK"));
      EXPECT_GE(e.Events("debug"), 1);
      e.In([] { App().settings.tabWidth = 8; });
      e.Close();
    }
  }
}

TEST(SettingsFile, AStaleBackupDoesNotStopTheWrite) {
  SettingsEditor e;
  e.Write("C:\\WINDOWS\\texavant.BAK", "stale");
  e.Start();
  e.PinFrame();
  e.Close();
  // The first run found no settings file to move aside. This one does, so the backup name is
  // needed here.
  e.Run([] { MoveWindow(App().frame, 10, 20, 600, 400, TRUE); });
  EXPECT_EQ(e.Read(kSettingsFile), GoldenFile());
  EXPECT_FALSE(e.Exists("C:\\WINDOWS\\texavant.BAK"));
}

// ---- history lists

TEST(History, AddMovesEqualEntriesToTheFrontAndDropsTheOldest) {
  SettingsEditor e;
  e.Start();
  e.In([] {
    HISTORYLIST* list = App().history[0];
    auto entries = [&] {
      std::string all;
      // Every slot is followed by a comma, so an empty one would show as two commas in a row.
      for (int i = 0; i < kHistoryEntries; ++i) all += std::string(HistoryEntry(list, i)) + ",";
      return all;
    };
    for (const char* t : {"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"})
      AddHistoryEntry(list, t);
    EXPECT_EQ(entries(), "0,1,2,3,4,5,6,7,8,9,");
    AddHistoryEntry(list, "0");
    EXPECT_EQ(entries(), "0,1,2,3,4,5,6,7,8,9,");
    // The entry moves from slot 5 to the front. Those that stood before it go down by one, and 6
    // to 9 stay where they are.
    AddHistoryEntry(list, "5");
    EXPECT_EQ(entries(), "5,0,1,2,3,4,6,7,8,9,");
    AddHistoryEntry(list, "new");
    // The list was full, so the new text pushes out "9", the last entry.
    EXPECT_EQ(entries(), "new,5,0,1,2,3,4,6,7,8,");

    // A long text is kept as its first 127 characters, and adding it again
    // matches that cut entry instead of pushing a copy down.
    std::string longText(200, 'x');
    AddHistoryEntry(list, longText.c_str());
    EXPECT_EQ(std::string(HistoryEntry(list, 0)), std::string(127, 'x'));
    AddHistoryEntry(list, longText.c_str());
    // Had the second add not matched the cut entry, slot 1 would hold another row of x.
    EXPECT_STREQ(HistoryEntry(list, 1), "new");

    // Texts that only word-sort as equal stay apart.
    AddHistoryEntry(list, "co-op");
    AddHistoryEntry(list, "coop");
    EXPECT_STREQ(HistoryEntry(list, 0), "coop");
    EXPECT_STREQ(HistoryEntry(list, 1), "co-op");
  });
  e.Close();
}

}  // namespace
