// Reading files into line lists and writing them back, the safe save with
// its backup and failures, revert, write block and autosave.
#include <string>

#include "editor_session.h"
#include "win16/faults.h"

namespace {

// `lines` is the buffer's own count, so a test can hold it against what the file had. A failed
// read leaves the defaults.
struct ReadResult {
  int ok = 0;
  uint32_t lines = 0;
  std::string text;  // lines joined with '|'
};

// Reads `path` into a buffer of its own and writes it to `out` (when the
// read worked).
ReadResult ReadAndWrite(EditorSession& e, const char* path, const char* out) {
  // The buffer is made directly and no view shows it, so the editor's current buffer isn't
  // touched. It is freed after a failed read as well: FreeBuffer first, then FreeBufferBlock for
  // the record itself, after which `b` must not be used.
  ReadResult r;
  e.In([&] {
    BUFFERRECORD* b = InitBuffer(AllocBuffer());
    lstrcpy(b->path, path);
    r.ok = ReadFile(b, path);
    if (r.ok) {
      r.lines = b->lineCount;
      r.text = LinesOf(b);
      EXPECT_EQ(WriteWholeBuffer(b, out), 1);
    }
    FreeBuffer(b);
    FreeBufferBlock(b);
  });
  return r;
}

// `lines` is what the read should give and `saved` the bytes written back. The two differ from the
// input where line ends are normalized or blanks removed.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::string lines;  // joined with '|'
  std::string saved;
  bool removeTrailing = false;
};

// Keeps failure output to the case's name; some rows hold more than 32,000 characters.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadingCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingCases, ReadsLinesAndSavesTheCrLfForm) {
  const ReadCase& c = GetParam();
  EditorSession e;
  e.Start();
  e.Write("C:\\IN.TXT", c.bytes);
  // Has to be set before the read: the blanks are already gone from the lines in the buffer, not
  // just from the saved file.
  e.In([&] { App().settings.removeTrailing = c.removeTrailing; });
  ReadResult r = ReadAndWrite(e, "C:\\IN.TXT", "C:\\OUT.TXT");
  ASSERT_EQ(r.ok, 1);
  // EXPECT_EQ would print both strings in full, so long texts are compared as a plain condition.
  if (c.lines.size() < 200) {
    EXPECT_EQ(r.text, c.lines);
  } else {
    EXPECT_TRUE(r.text == c.lines) << "the long lines differ";
  }
  EXPECT_TRUE(e.Read("C:\\OUT.TXT") == c.saved) << "saved form differs";
  e.Close();
}

// 32,766 characters is the longest line a read accepts; one more is refused further down. With CR
// LF behind them the two make 32,767 and 32,768 bytes, one on each side of the 32 KB mark.
const std::string kA65(32765, 'a'), kA66(32766, 'a');

// A line end at the end of the file doesn't start another line: "a\nb\n" is two lines, not three.
// An empty file still gives one empty line, so it is saved as "\r\n". Whatever ended the lines
// before, each one is written with CR LF, the last included.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadingCases,
    ::testing::Values(
        ReadCase{"CrLfRoundTrip", "one\r\n\r\n two\t\r\n", "one|| two\t", "one\r\n\r\n two\t\r\n"},
        ReadCase{"NoFinalLineEnd", "a\r\nb", "a|b", "a\r\nb\r\n"},
        ReadCase{"LfOnly", "a\nb\n", "a|b", "a\r\nb\r\n"},
        ReadCase{"LoneCr", "a\rb\r", "a|b", "a\r\nb\r\n"},
        // A CR anywhere in the first chunk makes CR the line end: LF-only
        // lines stay one line that holds the LF.
        ReadCase{"CrInFirstChunk", "a\nb\rc\n", "a\nb|c\n", "a\nb\r\nc\n\r\n"},
        ReadCase{"Empty", "", "", "\r\n"},
        ReadCase{"TrailingBlanksRemoved", "a  \r\n\t \r\nb\t\r\n", "a||b", "a\r\n\r\nb\r\n", true},
        ReadCase{"ShortWithoutLineEnd", std::string(500, 'x'), std::string(500, 'x'),
                 std::string(500, 'x') + "\r\n"},
        // Lines at the chunk's size, with the line end cut across chunks.
        ReadCase{"Line32765CrLf", kA65 + "\r\nz\r\n", kA65 + "|z", kA65 + "\r\nz\r\n"},
        ReadCase{"Line32766CrLf", kA66 + "\r\nz\r\n", kA66 + "|z", kA66 + "\r\nz\r\n"},
        ReadCase{"Line32766Lf", kA66 + "\nz\n", kA66 + "|z", kA66 + "\r\nz\r\n"},
        ReadCase{"Line32766Last", "z\r\n" + kA66 + "\r\n", "z|" + kA66, "z\r\n" + kA66 + "\r\n"},
        // The chunk's only line ends at its last byte: taken, not read again.
        ReadCase{"OnlyLineFillsChunk", kA65 + "\r\n" + kA66 + "\r\n", kA65 + "|" + kA66,
                 kA65 + "\r\n" + kA66 + "\r\n"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The limits seen from the other side. 500 characters without a line end are read as one line
// above, 600 are refused here. A line of 32,767 is refused whether it is the first or a later one,
// and with LF as with CR LF.
TEST(Reading, RefusesWhatIsNotText) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"600 bytes without a line end", std::string(600, 'x')},
      {"a line of 32,767", std::string(32767, 'a') + "\r\nz\r\n"},
      {"a later line of 40,000", "z\r\n" + std::string(40000, 'a') + "\r\n"},
      {"a later line of 32,767 with LF", "z\n" + std::string(32767, 'a') + "\n"},
  };
  EditorSession e;
  e.Start();
  e.s.AnswerMessageBox("is not a text file.", IDOK);
  for (const Case& c : cases) {
    e.Write("C:\\BIN.DAT", c.bytes);
    // The session keeps the boxes of earlier cases, so each case checks that exactly one was
    // added.
    int before = e.MessageBoxesWith("C:\\BIN.DAT is not a text file.");
    EXPECT_EQ(ReadAndWrite(e, "C:\\BIN.DAT", "C:\\OUT.TXT").ok, 0) << c.name;
    EXPECT_EQ(e.MessageBoxesWith("C:\\BIN.DAT is not a text file."), before + 1) << c.name;
  }
  // Looks at every such box the session recorded, for its caption and for the exclamation icon.
  for (const auto& m : e.s.ModalsSeen())
    if (m.text.find("not a text") != std::string::npos) {
      EXPECT_EQ(m.caption, "Texavant Editor");
      EXPECT_EQ(m.style & MB_ICONMASK, MB_ICONEXCLAMATION);
    }
  e.Close();
}

// 100,000 lines is more than a 16-bit count can hold. The input already ends its lines with CR LF,
// so the saved file must equal it byte for byte.
TEST(Reading, HundredThousandLinesRoundTrip) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  EditorSession e;
  e.Start();
  e.Write("C:\\BIG.TXT", bytes);
  ReadResult r = ReadAndWrite(e, "C:\\BIG.TXT", "C:\\OUT.TXT");
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(r.lines, 100000u);
  EXPECT_TRUE(e.Read("C:\\OUT.TXT") == bytes);
  e.Close();
}

TEST(Reading, LockFilesKeepsTheFileOpenExclusively) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "a\r\n");
  e.In([&] {
    // Set before the file is opened, because the open is what takes the lock. The handle denies
    // sharing, so a second open fails even from the same task.
    App().settings.lockFiles = 1;
    ASSERT_EQ(OpenFileByName("C:\\A.TXT", 0, 0), 1);
    EXPECT_GT(App().currentBuffer->lockHandle, 0);
    EXPECT_EQ(_lopen("C:\\A.TXT", OF_READ), HFILE_ERROR);
  });
  e.Close();
}

// ---- saving -----------------------------------------------------------------

// Opens `path` in the editor and puts "new " in front of its first line.
void OpenAndEdit(EditorSession& e, const char* path) {
  // The cursor is at the start of a freshly opened file, so the text goes in front. The buffer is
  // left modified, which the save tests need: an unmodified buffer isn't written. A failed ASSERT
  // in here leaves the lambda, not the calling test.
  e.In([&] {
    ASSERT_EQ(OpenFileByName(path, 0, 0), 1);
    ASSERT_EQ(InsertChars("new ", 4), 1);
  });
}

// Starts at -1, so a save that never ran can't be taken for a success (1) or a failure (0).
int SaveCurrent(EditorSession& e) {
  int ok = -1;
  e.In([&] { ok = SaveBuffer(App().currentBuffer); });
  return ok;
}

TEST(Saving, BackupIsMadeAndReplaced) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "old\r\n");
  OpenAndEdit(e, "C:\\A.TXT");
  ASSERT_EQ(SaveCurrent(e), 1);
  EXPECT_EQ(e.Read("C:\\A.TXT"), "new old\r\n");
  EXPECT_EQ(e.Read("C:\\A.BAK"), "old\r\n");
  e.In([&] {
    EXPECT_EQ(App().currentBuffer->stateFlags & BUF_MODIFIED, 0);
    // The first insertion left the cursor behind "new ", so it is put back to the start of the
    // line.
    App().currentView->cursorColumn = 0;
    InsertChars("2", 1);
  });
  // The second save moves "new old" to the backup, and the first backup "old" is gone. The new
  // text is written to a temporary file on the way, and none of those may be left behind.
  ASSERT_EQ(SaveCurrent(e), 1);
  EXPECT_EQ(e.Read("C:\\A.TXT"), "2new old\r\n");
  EXPECT_EQ(e.Read("C:\\A.BAK"), "new old\r\n");
  EXPECT_TRUE(e.Names("C:\\~*.TMP").empty());
  // Nothing changed since: no write, the status says so.
  ASSERT_EQ(SaveCurrent(e), 1);
  EXPECT_EQ(e.Status(), " Buffer not modified");
  e.Close();
}

TEST(Saving, BackupNameAppendsToANameWithoutDot) {
  EditorSession e;
  e.Start();
  // The folder has a dot and the file has none. Looking for the extension's dot in the whole path
  // would find the folder's and name the backup C:\DOC.BAK.
  e.In([&] { DosMakeDirectory("C:\\DOC.D"); });
  e.Write("C:\\DOC.D\\README", "r\r\n");
  OpenAndEdit(e, "C:\\DOC.D\\README");
  ASSERT_EQ(SaveCurrent(e), 1);
  EXPECT_EQ(e.Read("C:\\DOC.D\\README.BAK"), "r\r\n");
  EXPECT_FALSE(e.Exists("C:\\DOC.BAK"));
  e.Close();
}

TEST(Saving, WithoutBackupsTheOldFileGoes) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "old\r\n");
  // With backups off, the old text is kept under no other name, neither as .BAK nor as a leftover
  // temporary.
  e.In([&] { App().settings.makeBackups = 0; });
  OpenAndEdit(e, "C:\\A.TXT");
  ASSERT_EQ(SaveCurrent(e), 1);
  EXPECT_EQ(e.Read("C:\\A.TXT"), "new old\r\n");
  EXPECT_FALSE(e.Exists("C:\\A.BAK"));
  EXPECT_TRUE(e.Names("C:\\~*.TMP").empty());
  e.Close();
}

TEST(Saving, LockedFileIsSavedAndLockedAgain) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "old\r\n");
  e.In([&] { App().settings.lockFiles = 1; });
  OpenAndEdit(e, "C:\\A.TXT");
  // The save puts a new file under the old name, so the lock has to be taken again on that one.
  // The check is the same as after opening: a handle is held and a second open is refused.
  ASSERT_EQ(SaveCurrent(e), 1);
  EXPECT_EQ(e.Read("C:\\A.TXT"), "new old\r\n");
  e.In([&] {
    EXPECT_GT(App().currentBuffer->lockHandle, 0);
    EXPECT_EQ(_lopen("C:\\A.TXT", OF_READ), HFILE_ERROR);
  });
  e.Close();
}

// `call` and `nth` pick the system call that fails, for example the second KovKrnlFileRename.
// `original` is "" where the file no longer exists, since Read gives an empty string for a file it
// can't open.
struct SaveFailureCase {
  const char* name;
  const char* call;
  int nth;
  const char* message;
  const char* original;  // what C:\A.TXT holds afterwards
  bool tempStays;
  bool backup;
};

void PrintTo(const SaveFailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailure : public ::testing::TestWithParam<SaveFailureCase> {};

TEST_P(SaveFailure, LeavesTheTextSafeAndSaysSo) {
  const SaveFailureCase& c = GetParam();
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "old\r\n");
  e.s.AnswerMessageBox(c.message, IDOK);
  OpenAndEdit(e, "C:\\A.TXT");
  // Set after the file was opened and edited, so that just the calls made by the save are counted.
  win16::InjectFailure(c.call, c.nth, 1);
  EXPECT_EQ(SaveCurrent(e), 0);
  EXPECT_EQ(e.MessageBoxesWith(c.message), 1);
  EXPECT_EQ(e.Read("C:\\A.TXT"), c.original);
  EXPECT_EQ(e.Exists("C:\\A.BAK"), c.backup);
  std::vector<std::string> temps = e.Names("C:\\~*.TMP");
  // An ASSERT, because temps[0] is read next.
  ASSERT_EQ(temps.size(), c.tempStays ? 1u : 0u);
  if (c.tempStays) {
    EXPECT_EQ(e.Read("C:\\" + temps[0]), "new old\r\n");
  }
  // A failed save must leave the buffer marked as modified, or the text could be lost without a
  // question. That is also why closing asks here, and the rule answers No.
  e.In([&] { EXPECT_NE(App().currentBuffer->stateFlags & BUF_MODIFIED, 0); });
  e.s.AnswerMessageBox("has been changed", IDNO);
  e.Close();
}

// A save creates the temporary, writes it, renames the original to .BAK and then the temporary to
// the original's name. A failure up to the first rename removes the temporary and leaves the
// original in place. If the second rename fails, no file has the original name: the old text is in
// the backup and the new text in the temporary, which therefore has to stay.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveFailure,
    ::testing::Values(SaveFailureCase{"WriteFails", "_lwrite", 1,
                                      "Error writing file; Disk may be full", "old\r\n", false,
                                      false},
                      SaveFailureCase{"CreateFails", "KovKrnlFileCreate", 1,
                                      "Error creating output file", "old\r\n", false, false},
                      SaveFailureCase{"BackupRenameFails", "KovKrnlFileRename", 1,
                                      "Error renaming backup file", "old\r\n", false, false},
                      // The original went to the backup; the temporary keeps the text.
                      SaveFailureCase{"FinalRenameFails", "KovKrnlFileRename", 2,
                                      "Error renaming temporary file", "", true, true}),
    [](const ::testing::TestParamInfo<SaveFailureCase>& info) { return info.param.name; });

TEST(Saving, ReadOnlyFileIsNeverOverwritten) {
  EditorSession e;
  e.Start();
  e.Write("C:\\RO.TXT", "old\r\n");
  e.s.AnswerMessageBox("Not able to save to a read-only file", IDOK);
  OpenAndEdit(e, "C:\\RO.TXT");
  // The attribute is set after the file was opened, so it is the save that has to notice it.
  e.In([&] { ASSERT_EQ(DosSetFileAttributes("C:\\RO.TXT", 1), 0); });
  EXPECT_EQ(SaveCurrent(e), 0);
  EXPECT_EQ(e.MessageBoxesWith("Not able to save to a read-only file"), 1);
  EXPECT_EQ(e.Read("C:\\RO.TXT"), "old\r\n");
  e.s.AnswerMessageBox("has been changed", IDNO);
  e.Close();
}

TEST(Saving, TemporaryNameThatDoesNotFitIsRefused) {
  EditorSession e;
  e.Start();
  // 77 characters of folders: the file's own name fits, "~digits.TMP" not.
  std::string dir = "C:";
  // "C:" is 2 characters, the seven DIRECTRY levels add 9 each, ABCDEFGH 9 and AB 3: 2 + 63 + 9 +
  // 3 = 77. With "\A" the path is 79, while a backslash, '~', even a single digit and ".TMP" would
  // make 84. Each folder is made before the next, since its parent must exist.
  e.In([&] {
    for (const char* d : {"DIRECTRY", "DIRECTRY", "DIRECTRY", "DIRECTRY", "DIRECTRY", "DIRECTRY",
                          "DIRECTRY", "ABCDEFGH", "AB"}) {
      dir += std::string("\\") + d;
      ASSERT_EQ(DosMakeDirectory(dir.c_str()), 0);
    }
    // Made in the session: a host write in the folder's first second could
    // go unseen by the session's folder cache.
    HFILE h = _lcreat((dir + "\\A").c_str(), 0);
    _lwrite(h, "old\r\n", 5);
    _lclose(h);
  });
  std::string path = dir + "\\A";
  ASSERT_EQ(path.size(), 79u);
  e.s.AnswerMessageBox("Error creating output file", IDOK);
  OpenAndEdit(e, path.c_str());
  // The refusal comes before anything is touched: the file keeps its text, and the status bar
  // reports the failure besides the box.
  EXPECT_EQ(SaveCurrent(e), 0);
  EXPECT_EQ(e.MessageBoxesWith("Error creating output file"), 1);
  EXPECT_EQ(e.Status(), " Save failed");
  EXPECT_EQ(e.Read(path), "old\r\n");
  e.s.AnswerMessageBox("has been changed", IDNO);
  e.Close();
}

TEST(Saving, SaveAsChangesTheNameOnlyWhenTheSaveWorked) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "old\r\n");
  e.s.AnswerMessageBox("Error creating output file", IDOK);
  OpenAndEdit(e, "C:\\A.TXT");
  // A failed save keeps the old name everywhere.
  e.ChooseInFileDialog("Save As", "c:\\b.txt");
  // Makes the save fail after the dialog has accepted the new name. Buffer path, recent files and
  // window title must then all still show the old one.
  win16::InjectFailure("KovKrnlFileCreate", 1, 1);
  e.In([&] {
    EXPECT_EQ(SaveBufferAs(App().currentView->window), 0);
    EXPECT_STREQ(App().currentBuffer->path, "C:\\A.TXT");
    EXPECT_STREQ(App().settings.recentFiles[0], "C:\\A.TXT");
    char title[128] = {};
    GetWindowText(App().currentView->window, title, sizeof(title));
    EXPECT_STREQ(title, "C:\\A.TXT");
  });
  // A dialog rule answers once, so each further Save As needs a new one.
  e.ChooseInFileDialog("Save As", "c:\\b.txt");
  e.In([&] {
    EXPECT_EQ(SaveBufferAs(App().currentView->window), 1);
    EXPECT_STREQ(App().currentBuffer->path, "C:\\B.TXT");
    EXPECT_STREQ(App().settings.recentFiles[0], "C:\\B.TXT");
    // The new name goes to the front of the recent files and the old one moves down a place.
    EXPECT_STREQ(App().settings.recentFiles[1], "C:\\A.TXT");
    char title[128] = {};
    GetWindowText(App().currentView->window, title, sizeof(title));
    EXPECT_STREQ(title, "C:\\B.TXT");
  });
  EXPECT_EQ(e.Read("C:\\B.TXT"), "new old\r\n");
  EXPECT_EQ(e.Read("C:\\A.TXT"), "old\r\n");
  // A name the kernel refuses is said so, and the dialog comes again.
  e.s.AnswerMessageBox("Invalid file name", IDOK);
  // The first rule enters a path in a folder that doesn't exist. After the message the dialog
  // opens again, and the second rule cancels it; without that rule nothing would answer it.
  e.ChooseInFileDialog("Save As", "c:\\nodir\\c.txt");
  e.s.AddRule(
      {-1, "Save As", "", false, {{win16::testing::Session::Action::Type::Press, IDCANCEL}}, 1});
  e.In([&] { EXPECT_EQ(SaveBufferAs(App().currentView->window), 0); });
  EXPECT_EQ(e.MessageBoxesWith("Invalid file name"), 1);
  // Over an existing file: No asks again, Cancel gives up.
  e.s.AnswerMessageBox("Replace existing C:\\A.TXT?", IDCANCEL);
  // The question is answered with Cancel, so the call returns 0 and the existing file keeps its
  // text.
  e.ChooseInFileDialog("Save As", "c:\\a.txt");
  e.In([&] { EXPECT_EQ(SaveBufferAs(App().currentView->window), 0); });
  EXPECT_EQ(e.MessageBoxesWith("Replace existing C:\\A.TXT?"), 1);
  EXPECT_EQ(e.Read("C:\\A.TXT"), "old\r\n");
  e.Close();
}

TEST(Saving, SaveAllSavesEachModifiedBufferOnce) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "a\r\n");
  e.Write("C:\\B.TXT", "b\r\n");
  OpenAndEdit(e, "C:\\A.TXT");
  // The second window keeps A.TXT open in the first, so there are two modified buffers to save.
  e.In([&] { new_window(); });
  OpenAndEdit(e, "C:\\B.TXT");
  e.In([&] { EXPECT_EQ(SaveAll(), 1); });
  EXPECT_EQ(e.Read("C:\\A.TXT"), "new a\r\n");
  EXPECT_EQ(e.Read("C:\\B.TXT"), "new b\r\n");
  // Shows that A.TXT was written once: a second write would have moved "new a" into the backup.
  EXPECT_EQ(e.Read("C:\\A.BAK"), "a\r\n");
  e.Close();
}

TEST(Saving, ClosingWithYesSavesNamedAndUntitledBuffers) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "a\r\n");
  e.Write("C:\\INS.TXT", "inserted\n");
  e.In([&] {
    // The typed text makes the untitled buffer modified, so it stays open beside A.TXT and closing
    // has two buffers to ask about.
    InsertChars("draft", 5);  // Untitled-1, no longer reused
    ASSERT_EQ(OpenFileByName("C:\\A.TXT", 0, 0), 1);
  });
  e.ChooseInFileDialog("Insert File", "c:\\ins.txt");
  // The inserted file ends its line with a lone LF. It goes in as a line ahead of "a" and is saved
  // with CR LF like the rest.
  e.In([&] { InsertFileDialog(); });
  e.s.AnswerMessageBox("has been changed", IDYES);
  // The untitled buffer has no path, so answering Yes for it leads to the Save As dialog. These
  // rules have to be in place before Close.
  e.ChooseInFileDialog("Save As", "c:\\draft.txt");
  e.Close();
  EXPECT_EQ(e.Read("C:\\A.TXT"), "inserted\r\na\r\n");
  EXPECT_EQ(e.Read("C:\\DRAFT.TXT"), "draft\r\n");
  EXPECT_EQ(e.MessageBoxesWith("has been changed"), 2);
}

TEST(WriteBlock, WritesTheMarkedTextInItsTextForm) {
  // The first block stays within a line and gets no line end. The second is marked backwards and
  // must come out in text order. The third ends at column 0 of "three", so it is "two" with its
  // line end and nothing of the next line.
  struct Case {
    uint32_t markLine;
    uint16_t markColumn;
    uint32_t cursorLine;
    uint16_t cursorColumn;
    std::string written;
  } cases[] = {
      {0, 1, 0, 3, "ne"},
      {2, 2, 0, 1, "ne\r\ntwo\r\nth"},  // the cursor before the mark
      {1, 0, 2, 0, "two\r\n"},
  };
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "one\r\ntwo\r\nthree\r\n");
  e.In([&] { ASSERT_EQ(OpenFileByName("C:\\A.TXT", 0, 0), 1); });
  for (const Case& c : cases) {
    e.In([&] {
      VIEWRECORD* v = App().currentView;
      // LineByIndex needs current line numbers. The mark and the cursor are then set directly in
      // the view, without the marking commands.
      RenumberLines();
      v->markLine = LineByIndex(c.markLine);
      v->markColumn = c.markColumn;
      v->cursorLine = LineByIndex(c.cursorLine);
      v->cursorColumn = c.cursorColumn;
      v->blockMarked = 1;
      EXPECT_EQ(WriteBlockToFile("C:\\BLOCK.TXT"), 1);
    });
    EXPECT_EQ(e.Read("C:\\BLOCK.TXT"), c.written);
  }
  // Through the dialog, over an existing file after Yes.
  e.s.AnswerMessageBox("Replace existing C:\\BLOCK.TXT?", IDYES);
  e.ChooseInFileDialog("Write Block", "c:\\block.txt");
  // The mark is still at (1, 0) from the last case. Moving the cursor to the very start makes the
  // block the first line with its line end.
  e.In([&] {
    App().currentView->cursorLine = App().currentBuffer->firstLine;
    App().currentView->cursorColumn = 0;
    WriteBlockDialog();
  });
  EXPECT_EQ(e.Read("C:\\BLOCK.TXT"), "one\r\n");
  e.Close();
}

// ---- revert -------------------------------------------------------------------

TEST(Revert, ReadsTheFileAgainIntoFreshMemory) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "one\r\ntwo\r\n");
  e.In([&] { App().settings.lockFiles = 1; });
  // The edit is there to be thrown away: after the revert "new " must be gone and the modified
  // flag cleared.
  OpenAndEdit(e, "C:\\A.TXT");
  e.s.AnswerMessageBox("Go back to last-saved version?", IDOK);
  e.In([&] {
    revert();
    // Buffer and lines are looked up after the revert. The old line records are gone, so the
    // view's cursor must point at the first of the new ones.
    BUFFERRECORD* b = App().currentBuffer;
    EXPECT_EQ(LinesOf(b), "one|two");
    EXPECT_EQ(b->stateFlags & BUF_MODIFIED, 0);
    EXPECT_EQ(App().currentView->cursorLine, b->firstLine);
    // The lock was given up for the read and is held again.
    EXPECT_GT(b->lockHandle, 0);
    EXPECT_EQ(_lopen("C:\\A.TXT", OF_READ), HFILE_ERROR);
  });
  e.Close();
}

TEST(Revert, AFailedReadLeavesTheBufferAsItWas) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "one\r\n");
  e.s.AnswerMessageBox("is not a text file", IDOK);
  OpenAndEdit(e, "C:\\A.TXT");
  // 700 characters without a line end make the file on disk unreadable as text, while the buffer
  // still holds the edited line.
  e.Write("C:\\A.TXT", std::string(700, 'x'));
  e.In([&] {
    // RevertBuffer is called directly, without the question that revert() asks first. On failure
    // the text and the modified flag must both stay.
    EXPECT_EQ(RevertBuffer(App().currentView->window), 0);
    EXPECT_EQ(LinesOf(App().currentBuffer), "new one");
    EXPECT_NE(App().currentBuffer->stateFlags & BUF_MODIFIED, 0);
  });
  EXPECT_EQ(e.MessageBoxesWith("C:\\A.TXT is not a text file."), 1);
  // A file that went away: said once, the text stays.
  e.s.AnswerMessageBox("Can't open", IDOK);
  e.In([&] {
    KovKrnlFileDelete("C:\\A.TXT");
    EXPECT_EQ(RevertBuffer(App().currentView->window), 0);
    EXPECT_EQ(LinesOf(App().currentBuffer), "new one");
  });
  EXPECT_EQ(e.MessageBoxesWith("Can't open C:\\A.TXT"), 1);
  // Cancel at the question only says so.
  e.s.AnswerMessageBox("Go back to last-saved version?", IDCANCEL);
  e.In([&] { revert(); });
  EXPECT_EQ(e.Status(), " Command cancelled");
  e.s.AnswerMessageBox("has been changed", IDNO);
  e.Close();
}

// ---- autosave -------------------------------------------------------------------

TEST(Autosave, AfterNChangesOnceNoMessageWaits) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "one\r\n");
  OpenAndEdit(e, "C:\\A.TXT");
  e.In([&] {
    // The counter is set by hand, so the test doesn't depend on how many changes the edit above
    // was counted as. An empty `autosaveName` means that no autosave file has been made.
    App().settings.autosaveChanges = 3;
    BUFFERRECORD* b = App().currentBuffer;
    b->changesSinceAutosave = 2;
    AutosaveChecks();
    EXPECT_EQ(b->autosaveName[0], 0) << "two changes are not yet three";
    b->changesSinceAutosave = 3;
    // WM_NULL does nothing; it is posted so that the queue isn't empty. The loop below takes it
    // out again, and the same three changes are then enough.
    PostMessage(App().frame, WM_NULL, 0, 0);
    AutosaveChecks();
    EXPECT_EQ(b->autosaveName[0], 0) << "a waiting message delays it";
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&msg);
    AutosaveChecks();
    // The counter starts again from 0, so the next autosave needs three new changes.
    EXPECT_EQ(b->changesSinceAutosave, 0);
    ASSERT_NE(b->autosaveName[0], 0);
    EXPECT_EQ(std::string(b->autosaveName).rfind("C:\\QORVIN\\~", 0), 0u) << b->autosaveName;
  });
  std::vector<std::string> saved = e.Names("C:\\QORVIN\\~*.SAV");
  ASSERT_EQ(saved.size(), 1u);
  std::string text = e.Read("C:\\QORVIN\\" + saved[0]);
  // The path and the time stamp of the session's clock (its epoch is 9:00).
  EXPECT_EQ(text.rfind("/* AUTOSAVE C:\\A.TXT 06/15/1994 9:00 AM */\r\n", 0), 0u) << text;
  // The file begins with a comment line naming the source and the time, and the buffer's text
  // follows from the second line.
  EXPECT_NE(text.find(" */\r\nnew one\r\n"), std::string::npos) << text;
  // Saving the buffer deletes its autosave file.
  ASSERT_EQ(SaveCurrent(e), 1);
  EXPECT_TRUE(e.Names("C:\\QORVIN\\~*.SAV").empty());
  e.Close();
}

TEST(Autosave, ANameThatDoesNotFitTheProgramDirectoryIsRefused) {
  EditorSession e;
  e.Start();
  e.s.AnswerMessageBox("Error creating autosave file", IDOK);
  e.In([&] {
    // 75 characters of directory: "~digits.SAV" would pass 80.
    std::string dir = "C:";
    // 2 + 8 * 9 = 74 characters, and the closing backslash makes 75. '~', one digit and ".SAV"
    // already bring that to 81.
    for (int i = 0; i < 8; ++i) {
      dir += "\\DIRECTRY";
      ASSERT_EQ(DosMakeDirectory(dir.c_str()), 0);
    }
    lstrcpy(App().programDir, (dir + "\\").c_str());
    BUFFERRECORD* b = App().currentBuffer;
    InsertChars("x", 1);
    b->changesSinceAutosave = 5;
    // The attempt fails with a message, yet the counter goes back to 0. Left at 5, it would bring
    // the same box up again at the next check.
    AutosaveIfDue(b);
    EXPECT_EQ(b->autosaveName[0], 0);
    EXPECT_EQ(b->changesSinceAutosave, 0) << "not tried again on every tick";
  });
  EXPECT_EQ(e.MessageBoxesWith("Error creating autosave file"), 1);
  e.s.AnswerMessageBox("has been changed", IDNO);
  e.Close();
}

TEST(Autosave, OnTheIntervalByTheFramesTimerAndGoneAtExit) {
  EditorSession e;
  e.Start();
  e.In([&] {
    // The interval is in milliseconds, one minute here. One change is noted and the clock set to
    // now, so the minute is counted from this point.
    App().settings.autosaveInterval = 60000;
    InsertChars("draft", 5);
    BUFFERRECORD* b = App().currentBuffer;
    b->changesSinceAutosave = 1;
    b->lastAutosaveTick = GetTickCount();
    SetFocus(App().currentView->window);
  });
  // At 55 seconds the minute isn't over and no file may exist. The further 16 bring it to 71,
  // which leaves the timer room to tick after the minute has passed.
  e.s.RunFor(55000);
  EXPECT_TRUE(e.Names("C:\\QORVIN\\~*.SAV").empty());
  e.s.RunFor(16000);
  std::vector<std::string> saved = e.Names("C:\\QORVIN\\~*.SAV");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(e.Read("C:\\QORVIN\\" + saved[0]).rfind("/* AUTOSAVE UNTITLED ", 0), 0u);
  EXPECT_NE(e.Read("C:\\QORVIN\\" + saved[0]).find("*/\r\ndraft\r\n"), std::string::npos);
  e.s.AnswerMessageBox("has been changed", IDNO);
  // The text is given up with No, and the autosave file must go with it. Its name was read before
  // the close, since the buffer is gone afterwards.
  e.Close();
  EXPECT_FALSE(e.Exists("C:\\QORVIN\\" + saved[0]));
}

}  // namespace
