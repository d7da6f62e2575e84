// The module's command procedure against the console: QFD.QNL copied into
// the session and loaded with QCON_LOAD, every command sent as the console
// sends it, with the answers and records the protocol relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console.h"
#include "module_fixture.h"
#include "qdq.h"
#include "qfdrec.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

// Each test gets a fresh session in which SetUp stages the module and its libraries under
// C:\QORVIN. WithModule then opens a task, makes the console window and loads the module, leaving
// both handles in the fixture. Send reads those handles, so it belongs inside the function given
// to WithModule; before that they are still 0. Host-side checks of files can run before or after,
// through HostPath, which maps a session path to a real one.
struct CommandsTest : ::testing::Test {
  Session s;
  HWND console = 0;
  HINSTANCE module = 0;

  void SetUp() override {
    namespace fs = std::filesystem;
    std::string host = s.HostPath("C:\\QORVIN");
    fs::create_directories(host);
    fs::copy_file(QFD_MODULE_PATH, host + "/QFD.QNL", fs::copy_options::overwrite_existing);
    // The libraries only the module imports are found beside it.
    fs::path built = fs::path(QFD_MODULE_PATH).parent_path();
    for (const char* name :
         {"QDQ.DLL", "TABDATA2.DLL", "QEFSCAL7.DLL", "QEFMOD.DLL", "PROGINV.DLL"})
      fs::copy_file(built / name, host + "/" + name, fs::copy_options::overwrite_existing);
    // The directory starts without a QADMIN.DST; a test that needs a store creates it itself,
    // through the module or as a plain file.
    fs::create_directories(s.HostPath("C:\\QORVIN\\DATA"));
  }

  // Runs `fn` in a console task with QFD loaded; the data directory is
  // C:\QORVIN\DATA unless `dataDirectory` is null.
  void WithModule(const std::function<void()>& fn, LPCSTR dataDirectory = "C:\\QORVIN\\DATA") {
    // The ASSERT lines return from this lambda only. If setting the directory or loading fails,
    // `fn` is skipped, but the test body goes on after WithModule, so checks placed there still
    // run.
    InConsoleTask(s, [&](HINSTANCE instance) {
      GetModuleHandle(QCON_LIBRARY_FILENAME);
      console = MakeConsoleWindow(instance, "C:\\QORVIN");
      if (dataDirectory) {
        // Set before the load, so the directory is already in place for whatever the module does
        // while it is being loaded.
        ASSERT_EQ(QCON_DIRSETDATA(console, dataDirectory), 0);
      }
      ASSERT_EQ(QCON_LOAD(console, "C:\\QORVIN\\QFD.QNL", &module), 0);
      ASSERT_NE(module, 0);
      fn();
    });
  }
  // Pointers travel in `lParam`, so callers cast buffers and records with LPARAM and keep them
  // alive until the call returns.
  LRESULT Send(WORD command, WORD wParam = 0, LPARAM lParam = 0) {
    return QCON_SENDCOMMAND(console, module, command, wParam, lParam);
  }
};

// The commands whose whole answer is their result.
TEST_F(CommandsTest, PlainCommandsAnswerAsTheProtocolExpects) {
  struct Case {
    WORD command, wParam;
    LRESULT result;
  };
  const Case cases[] = {
      {0, 0, 0},
      {QNL_CMD_COMMAND, 99, 1},  // not one of the module's ids: nothing happens
      {QNL_CMD_BUTTONCOUNT, 0, 1},
      {QNL_CMD_CREATELAUNCHER, 0, 0},
      {QNL_CMD_GETID, 0, QFD_MODULE_ID},
      {QNL_CMD_TOOLSCOUNT, 0, 1},
      {QNL_CMD_FILETYPECOUNT, 0, 1},
      {QNL_CMD_GETVIEWCLASS, 0, 0},
      {QNL_CMD_TIMER, 0, 0},
      {QNL_CMD_CONFIGCOUNT, 0, 1},
      {17, 0, 0},
      {QNL_CMD_POSTREBUILD, 0, 0},
      {QNL_CMD_SITECHANGED, 0, 0},
      {25, 0, 0},
      {QNL_CMD_REPTABLECOUNT, 0, 3},
      {31, 0, 0},
      {QNL_CMD_AUTHENTICATE, 0, 0},
      {34, 0, 0},
      {35, 0, 0},
      {QNL_CMD_CREATESTORE, 0, 0},  // no record
      {QNL_CMD_ALLLOADED, 0, 0},
      {38, 0, 0},
      {500, 0, 0},
  };
  // One load serves all the rows, so they run in table order against the same module instance.
  // EXPECT lets the remaining commands run after a mismatch, and the message names the one that
  // failed.
  WithModule([&] {
    for (const Case& c : cases)
      EXPECT_EQ(Send(c.command, c.wParam), c.result) << "command " << c.command;
  });
}

TEST_F(CommandsTest, ItemsButtonAndFileTypeCarryTheModulesTexts) {
  WithModule([&] {
    char tools[QCON_MENUTEXT_SIZE] = {};
    // The answer is the item's command id and the text goes into the buffer. The same 10 comes
    // back in the button record below and heads the status table, so the menu item, the button and
    // the status text have to change together.
    EXPECT_EQ(Send(QNL_CMD_GETTOOLSITEM, 0, LPARAM(tools)), 10);
    EXPECT_STREQ(tools, "Software &Distribution");
    char configure[QCON_MENUTEXT_SIZE] = {};
    EXPECT_EQ(Send(QNL_CMD_GETCONFIGITEM, 0, LPARAM(configure)), 11);
    EXPECT_STREQ(configure, "Software &Distribution...");

    char text[QCON_BUTTONTEXT_SIZE] = {};
    BUTTONRECORD button = {};
    // The record carries only a pointer, so the caller must attach a buffer before sending; the
    // label is then read from `text`.
    button.text = text;
    EXPECT_EQ(Send(QNL_CMD_GETBUTTON, 0, LPARAM(&button)), 1);
    EXPECT_EQ(button.command, 10);
    EXPECT_EQ(button.style, QCON_BUTTON_STYLE_PICTURETEXT);
    // A handle's value differs from run to run, so only its presence is checked.
    EXPECT_NE(button.bitmap, 0);
    EXPECT_STREQ(text, "Distribute");

    FILETYPERECORD type = {};
    // The caller fills in the instance before asking; the flags and the two strings are what the
    // module adds.
    type.instance = module;
    EXPECT_EQ(Send(QNL_CMD_GETFILETYPE, 0, LPARAM(&type)), 1);
    EXPECT_EQ(type.flags, 7);
    EXPECT_STREQ(type.description, "Distribution (*.dst)");
    EXPECT_STREQ(type.pattern, "*.dst");
  });
}

// The action list's routines and the action dialogs are found by name, as
// other modules reach them.
TEST_F(CommandsTest, ActionRoutinesAreExportedByName) {
  WithModule([&] {
    // The last name repeats QFD_ACTIONLIST in lower case, which shows that the lookup ignores
    // case.
    for (const char* name :
         {"QFD_ACTIONLOADLISTBOX", "QFD_ACTIONSAVELISTBOX", "QFD_ACTIONDRAWITEM",
          "QFD_ACTIONDELETEITEM", "QFD_ACTIONMODIFY", "QFD_ACTIONHOOKPROC", "QFD_ACTIONLIST",
          "QFD_DISPLAYMESSAGE", "QFD_COPYFILE", "QFDFILEBROWSE", "QFD_SEARCHDEF",
          "QFD_COMMANDTOEXECUTE", "QFD_DELETEFILE", "QFD_EDITTEXT", "QFD_GENERALSETTINGS",
          "qfd_actionlist"})
      EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  });
}

TEST_F(CommandsTest, HelpAndStatusTablesStayWithTheModule) {
  WithModule([&] {
    HELPINFO help = {};
    EXPECT_EQ(Send(QNL_CMD_GETMENUHELP, 1, LPARAM(&help)), 1998);
    // The same record is used for both queries, so the file name and table checked below are those
    // left after the query for item 0. Its answer, 1999, is also the id in the table's first row.
    EXPECT_EQ(Send(QNL_CMD_GETMENUHELP, 0, LPARAM(&help)), 1999);
    EXPECT_STREQ(help.helpFile, "QFD.HLP");
    ASSERT_NE(help.contextTable, nullptr);
    // 26 rows, {705, 0} last, then the end row readers stop at.
    std::vector<std::pair<WORD, WORD>> rows;
    // The walk stops only where both fields are 0. Testing the context alone would end it at {705,
    // 0} and give 25 rows instead of 26.
    for (const HELPCONTEXTTABLE* r = help.contextTable; r->id || r->context; ++r)
      rows.push_back({r->id, r->context});
    ASSERT_EQ(rows.size(), 26u);
    EXPECT_EQ(rows.front(), (std::pair<WORD, WORD>{1999, 20300}));
    EXPECT_EQ(rows[21], (std::pair<WORD, WORD>{704, 20157}));
    EXPECT_EQ(rows.back(), (std::pair<WORD, WORD>{705, 0}));

    WORD instance = 0;
    // Two results come back: the table's address as the answer, and through `lParam` the instance
    // that owns it, which must be the module and not the console.
    auto* status =
        reinterpret_cast<const STATUSTABLE*>(Send(QNL_CMD_GETSTATUSTABLE, 0, LPARAM(&instance)));
    EXPECT_EQ(instance, module);
    ASSERT_NE(status, nullptr);
    std::vector<std::pair<WORD, WORD>> texts;
    // This table ends at the first row whose id is 0. The rows are copied out and compared whole,
    // so their order counts as well.
    for (; status->id; ++status) texts.push_back({status->id, status->stringId});
    EXPECT_EQ(texts, (std::vector<std::pair<WORD, WORD>>{{10, 3115},
                                                         {11, 3114},
                                                         {2000, 3108},
                                                         {2015, 3109},
                                                         {2017, 3110},
                                                         {2014, 3111},
                                                         {2019, 3112},
                                                         {2020, 3113}}));
  });
}

TEST_F(CommandsTest, SpoolTypeOnlyIntoABuffer) {
  WithModule([&] {
    EXPECT_EQ(Send(QNL_CMD_GETSPOOLTYPE, 0, 0), 0);
    // The filler proves that the terminator is written too: three letters alone would leave
    // "DLDxxxx". The answer 3 is the length without the terminator.
    char type[8] = "xxxxxxx";
    EXPECT_EQ(Send(QNL_CMD_GETSPOOLTYPE, 0, LPARAM(type)), 3);
    EXPECT_STREQ(type, "DLD");
  });
}

// Steps 1 of writing and reading mark the transfer block; other steps and
// unknown tables leave it alone; both commands answer 1.
TEST_F(CommandsTest, ReplicationStepsMarkTheTransferBlock) {
  struct Case {
    WORD command, step;
    const char* table;
    bool marked;
  };
  // Reading marks at step 1 even when the table is called "Other", while writing is tried with
  // that name only at step 3.
  const Case cases[] = {
      {QNL_CMD_REPWRITE, 1, "DST_RecipInt", true}, {QNL_CMD_REPWRITE, 2, "DST_RecipInt", false},
      {QNL_CMD_REPWRITE, 3, "Other", false},       {QNL_CMD_REPWRITE, 4, "DST_LogInt", false},
      {QNL_CMD_REPREAD, 1, "Other", true},         {QNL_CMD_REPREAD, 3, "DST_RecipInt", false},
  };
  WithModule([&] {
    for (const Case& c : cases) {
      // The 0xEE fill makes untouched bytes recognisable. A marked block changes in bytes 532 to
      // 535 only as far as the checks look: 531 and 536 on either side must keep the fill.
      std::vector<BYTE> transfer(600, 0xEE);
      struct Table {
        BYTE reserved[20];
        const char* name;
      } table = {{}, c.table};
      struct Context {
        WORD reserved0;
        BYTE* transfer;
        DWORD reserved6;
        Table* table;
      } context = {0, transfer.data(), 0, &table};
      EXPECT_EQ(Send(c.command, c.step, LPARAM(&context)), 1);
      WORD mark, second;
      // The two words are copied out byte by byte, which needs no assumption about the alignment
      // of the buffer. The mark 0x0100 lies in memory as 00 01.
      memcpy(&mark, &transfer[532], 2);
      memcpy(&second, &transfer[534], 2);
      if (c.marked) {
        EXPECT_EQ(mark, 0x0100) << c.command << " " << c.step;
        EXPECT_EQ(second, 0);
      } else {
        EXPECT_EQ(mark, 0xEEEE) << c.command << " " << c.step;
      }
      EXPECT_EQ(transfer[531], 0xEE);
      EXPECT_EQ(transfer[536], 0xEE);
    }
  });
}

TEST_F(CommandsTest, NewStoreLeavesAnExistingFileAlone) {
  std::string host = s.HostPath("C:\\QORVIN\\DATA") + "/QADMIN.DST";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // module looks at the file.
  std::ofstream(host) << "kept";
  WithModule([&] {
    // The path starts at offset 16. The vector is zeroed, so the fields before it are 0 and the
    // string has its terminator.
    std::vector<char> record(16 + 261, 0);
    strcpy(record.data() + 16, "C:\\QORVIN\\DATA\\QADMIN.DST");
    // An existing file still counts as success, so the answer alone can't tell the two cases
    // apart; the content read back afterwards does.
    EXPECT_EQ(Send(QNL_CMD_CREATESTORE, 0, LPARAM(record.data())), 1);
  });
  std::ifstream in(host);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "kept");
}

// Without a data directory the console's queue is never looked for
// relative to the current directory: opening it says so, the metering job
// and the despool are silent, and nothing is created anywhere.
TEST_F(CommandsTest, NoDataDirectoryOpensNoQueue) {
  WithModule(
      [&] {
        // The answer has to be registered before the command, since the box is shown while Send is
        // still running.
        s.AnswerMessageBox("", IDOK);
        EXPECT_EQ(Send(QNL_CMD_COMMAND, 10), 1);
        EXPECT_EQ(Send(QNL_CMD_ADDMETERINGJOB), 1);
        BYTE spool[32] = {};
        EXPECT_EQ(Send(QNL_CMD_DESPOOL, 0, LPARAM(spool)), 0);
        std::vector<std::string> boxes;
        for (const auto& m : s.ModalsSeen())
          if (m.kind == "messagebox") boxes.push_back(m.caption + ": " + m.text);
        // Comparing the whole list shows that opening the queue gave exactly one box and that the
        // two later commands added none.
        EXPECT_EQ(boxes, (std::vector<std::string>{
                             "Software Distribution: Unable to access Distribution Queue"}));
      },
      nullptr);
  EXPECT_FALSE(std::filesystem::exists(s.HostPath("C:\\QORVIN") + "/QADMIN.DST"));
  EXPECT_FALSE(std::filesystem::exists(s.HostPath("C:\\") + "/QADMIN.DST"));
}

}  // namespace

namespace {

// The metering-agent job as the store keeps it, byte for byte.
TEST_F(CommandsTest, MeteringJobIsStoredWithItsOneAction) {
  struct Case {
    const char* agent;  // null: none configured
    bool added;
  };
  for (const Case& c : {Case{"C:\\QORVIN\\AGENT", true}, Case{nullptr, false}}) {
    // Both rounds share one session, and creating a store leaves an existing file alone. Without
    // this the second round would find the job of the first and count 1 instead of 0.
    std::filesystem::remove(s.HostPath("C:\\QORVIN\\DATA") + "/QADMIN.DST");
    WithModule([&] {
      if (c.agent) {
        ASSERT_EQ(QCON_DIRSETAGENT(console, c.agent), 0);
      }
      std::vector<char> store(16 + 261, 0);
      strcpy(store.data() + 16, "C:\\QORVIN\\DATA\\QADMIN.DST");
      ASSERT_EQ(Send(QNL_CMD_CREATESTORE, 0, LPARAM(store.data())), 1);
      // The answer is 1 with or without an agent directory; only the job count read below tells
      // whether a job was added.
      EXPECT_EQ(Send(QNL_CMD_ADDMETERINGJOB), 1);

      HANDLE queue = 0;
      // The store is read through the queue library directly, so the check doesn't depend on the
      // module's own reading code.
      ASSERT_EQ(QDqOpen("C:\\QORVIN\\DATA\\QADMIN.DST", &queue), 0);
      ASSERT_EQ(QDqJobCount(queue, QDQ_COUNT_ALL), c.added ? 1u : 0u);
      if (c.added) {
        JOBINFO job = {};
        ASSERT_EQ(QDqJobFirst(queue), 0);
        ASSERT_EQ(QDqJobReadCurrent(queue, &job), 0);
        EXPECT_STREQ(job.title, "Install License Metering TSR");
        EXPECT_EQ(job.flags1, 0x7D);
        EXPECT_EQ(job.flags2, 0x29);
        EXPECT_EQ(WORD(job.hold), 0);  // copies: the fields are packed
        EXPECT_EQ(job.priority, 2);
        EXPECT_EQ(job.frequency, 0);
        EXPECT_EQ(job.errorRetries, 5);
        EXPECT_EQ(job.refusalRetries, 5);
        EXPECT_EQ(job.spaceDrive, 3);
        EXPECT_EQ(DWORD(job.recipientCount), 0u);

        // Starting from zeros means that any byte not set below must be stored as 0, unused tails
        // of the text fields included.
        std::vector<BYTE> expected(ACTION_EDITTEXTFILE_SIZE, 0);
        auto put16 = [&](size_t at, WORD v) {
          expected[at] = BYTE(v);
          expected[at + 1] = BYTE(v >> 8);
        };
        expected[0] = 5;
        put16(1, 2507);
        put16(9, 3);
        put16(13, 33);
        expected[724] = 1;
        // Low byte first, this puts 0x62 at 725 and 0 at 726, the two flag bytes that follow the
        // operation at 724.
        put16(725, 0x0062);
        strcpy(reinterpret_cast<char*>(&expected[473]), "c:\\autoexec.bat");
        // The configured C:\QORVIN\AGENT appears in lower case with the program name appended.
        strcpy(reinterpret_cast<char*>(&expected[729]), "c:\\qorvin\\agent\\qanode.exe");
        std::vector<BYTE> stored(QDqMaxActionSize(), 0);
        // The size goes in as the room in the buffer and comes back as the record's length, to
        // which `stored` is then cut.
        WORD size = WORD(stored.size());
        ASSERT_EQ(QDqActionFirst(queue, job.key, stored.data(), &size), 0);
        ASSERT_EQ(size, ACTION_EDITTEXTFILE_SIZE);
        stored.resize(size);
        memset(&stored[5], 0, 4);  // the action key is the store's
        EXPECT_EQ(stored, expected);
        EXPECT_NE(QDqActionNext(queue, job.key, stored.data(), &size), 0);  // only one
      }
      QDqClose(queue);
    });
  }
}

}  // namespace
