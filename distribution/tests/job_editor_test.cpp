// The job editor (701): the recipient diff on OK, the Cancel question,
// reordering actions by dragging, and what closing it frees.
#include <fstream>

#include "action_fixture.h"
#include "kovnet7.h"
#include "qconcmd.h"
#include "win16/faults.h"

namespace {

using namespace qfdtest;
using Type = Act::Type;

// A recipient record of the store's form: name at 26, object at 91.
std::vector<BYTE> Recipient(const char* ansiName) {
  // Starts as all zeros, and the copy below relies on that: it leaves out the terminator. A name
  // must stay under 65 bytes to end before the object at 91.
  std::vector<BYTE> r(RECIPRECORD_SIZE);
  memcpy(r.data() + 26, ansiName, strlen(ansiName));
  NSO_OBJECT o = {};
  o.kind = 4;
  lstrcpyn(o.name, ansiName, sizeof o.name);
  // Location and site are those of the entries SetUp writes to the directory file, so a stored
  // recipient and one picked from the directory differ in nothing but the name.
  lstrcpy(o.location, "SRV1/SYS:");
  lstrcpy(o.siteId, "HQ1");
  memcpy(r.data() + 91, &o, sizeof o);
  return r;
}

// Returns the records in the store's order. The callback is a plain function and cannot capture,
// so the vector travels through the LPARAM.
std::vector<std::vector<BYTE>> StoredRecipients(WORD queue, DWORD job) {
  std::vector<std::vector<BYTE>> out;
  QDqRecipientsEnum(
      queue, job,
      [](void* rec, LPARAM value) -> BOOL {
        auto* o = reinterpret_cast<std::vector<std::vector<BYTE>>*>(value);
        // The whole record is copied out, so nothing depends on the store's pointer after the
        // callback returns; the 1 asks for the next record.
        o->emplace_back(static_cast<BYTE*>(rec), static_cast<BYTE*>(rec) + RECIPRECORD_SIZE);
        return 1;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

std::vector<std::string> Names(const std::vector<std::vector<BYTE>>& recs) {
  std::vector<std::string> out;
  for (const auto& r : recs) out.push_back(reinterpret_cast<const char*>(r.data() + 26));
  return out;
}

// A test registers its rules first and then calls Edit, which opens the editor from inside. Edit
// leaves the recipients before and after, the free memory after each run and the order of the
// actions in the members for the test to check.
class JobEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(s.HostPath("C:\\WINDOWS"));
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before any editor reads it. The umlaut is written in ANSI, as \xDC.
    std::ofstream(s.HostPath(KOVNET_DIRECTORY_FILE))
        << "4|ANNA|SRV1/SYS:|HQ1\r\n4|J\xDCRGEN|SRV1/SYS:|HQ1\r\n";
  }
  // A job with these recipients and one display-message action, then the
  // editor run on it; its result.
  int16_t Edit(const std::vector<const char*>& recipients, int times = 1) {
    int16_t result = -1;
    m.Run([&] {
      job = AddJob(m.queue, "Nightly");
      for (const char* name : recipients) {
        std::vector<BYTE> r = Recipient(name);
        QDqRecipientAdd(m.queue, job, r.data());
      }
      std::vector<BYTE> a = Image(ACTION_TYPE_DISPLAYMESSAGE, ACTION_DISPLAYMESSAGE_SIZE, 3);
      PutText(a, 15, "first");
      QDqActionAdd(m.queue, job, a.data(), 0);
      // Only the first letter of the text changes, so 'f' and 's' are enough to tell the two
      // actions apart later.
      a[15] = 's';
      QDqActionAdd(m.queue, job, a.data(), 1);
      // Read back from the store and not kept from the local records, because the store puts its
      // own numbers into them.
      before = StoredRecipients(m.queue, job);
      for (int i = 0; i < times; ++i) {
        // Each run gets a cleared block and a fresh read of the job, so nothing the previous run
        // left in memory is carried over.
        QFD_EDITORBLOCK block = {};
        QDqJobReadByKey(m.queue, job, &block.job);
        block.queue = m.queue;
        result = QFDINVOKEMODIFY(0, &block);
        // Measured after the editor has closed, one value for each run.
        free.push_back(GetFreeSpace(0));
      }
      after = StoredRecipients(m.queue, job);
      // Collects the letter at offset 15 of each action in stored order; an unchanged job gives
      // "fs".
      QDqActionsEnum(
          m.queue, job,
          [](DWORD, void* rec, DWORD, LPARAM value) -> BOOL {
            reinterpret_cast<std::string*>(value)->push_back(static_cast<char*>(rec)[15]);
            return 1;
          },
          reinterpret_cast<LPARAM>(&actions));
    });
    return result;
  }
  // Scripts the recipient dialog that button 159 of the editor opens, with OK added at the end. In
  // it, list 102 with button 104 takes a recipient off, and list 101 with button 103 adds one.
  void Select(std::vector<Act> acts) {
    acts.push_back({Type::Press, IDOK});
    s.AddRule({-1, "Select Recipients", "", false, acts});
  }
  // Has to stand before m, which is built from it and must be destroyed first.
  Session s;
  ModuleTask m{s};
  DWORD job = 0;
  std::vector<std::vector<BYTE>> before, after;
  std::vector<DWORD> free;
  std::string actions;
};

TEST_F(JobEditor, UnchangedOkWritesAndDeletesNoRecipient) {
  s.AddRule({701, "", "", false, {{Type::Press, IDOK}}});
  EXPECT_EQ(Edit({"ALPHA", "J\xDCRGEN", "NODELETE"}), 1);
  EXPECT_EQ(after, before);  // the same records, the store's numbers included
}

TEST_F(JobEditor, RemovingOneOfThreeDeletesExactlyThatOne) {
  Select({{Type::Choose, 102, "BRAVO"}, {Type::Press, 104}});
  s.AddRule({701, "", "", false, {{Type::Press, 159}, {Type::Press, IDOK}}});
  EXPECT_EQ(Edit({"ALPHA", "BRAVO", "CHARLIE"}), 1);
  ASSERT_EQ(after.size(), 2u);
  // The remaining two are compared as whole records, so deleting all three and writing two back
  // would fail when the store numbers them anew.
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[2]);
}

// The name reads like a marker word, but the diff must treat it as plain data and delete it when
// it is taken off the list.
TEST_F(JobEditor, ARecipientNamedNodeleteIsOneLikeAnyOther) {
  Select({{Type::Choose, 102, "NODELETE"}, {Type::Press, 104}});
  s.AddRule({701, "", "", false, {{Type::Press, 159}, {Type::Press, IDOK}}});
  EXPECT_EQ(Edit({"ALPHA", "NODELETE"}), 1);
  EXPECT_EQ(Names(after), (std::vector<std::string>{"ALPHA"}));
}

// The name is already stored once and is added again, so the list holds it twice. The diff has to
// count copies: two listed less one stored makes one to add. A test for mere presence would add
// none.
TEST_F(JobEditor, TwiceListedAgainstOnceStoredAddsOneInAnsi) {
  Select({{Type::Choose, 101, "J\xDCRGEN"}, {Type::Press, 103}});
  s.AddRule({701, "", "", false, {{Type::Press, 159}, {Type::Press, IDOK}}});
  EXPECT_EQ(Edit({"J\xDCRGEN"}), 1);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(Names(after)[1], "J\xDCRGEN");  // OEM in the editor, ANSI in the store
  // The object starts at 91 and its name follows the two bytes of its kind, so the name inside the
  // object is checked as well as the one at 26.
  EXPECT_STREQ(reinterpret_cast<const char*>(after[1].data() + 91 + 2), "J\xDCRGEN");
}

TEST_F(JobEditor, CancelAsksOnlyAfterAChange) {
  // The final 1 lets a rule serve once. The first run uses up this rule; the second run takes the
  // renaming rule, and after the answer No the dialog, still open, meets the last rule and its OK.
  s.AddRule({701, "", "", false, {{Type::Press, IDCANCEL}}, 1});
  s.AnswerMessageBox("Are you sure you want to cancel?", IDNO);
  s.AddRule({701, "", "", false, {{Type::SetText, 101, "Renamed"}, {Type::Press, IDCANCEL}}, 1});
  s.AddRule({701, "", "", false, {{Type::Press, IDOK}}});
  EXPECT_EQ(Edit({"ALPHA"}, 2), 1);  // the second run's No kept the dialog, then OK
  int asked = 0;
  // The comparison adds 1 for each modal whose text holds the question, so a second question
  // anywhere in the two runs would show.
  for (const auto& seen : s.ModalsSeen()) asked += seen.text.find("cancel?") != std::string::npos;
  EXPECT_EQ(asked, 1);
}

TEST_F(JobEditor, DraggingAnActionReordersTheStoredList) {
  s.AddRule({701,
             "",
             "",
             false,
             {{Type::Call, 0, "",
               [](HWND d) {
                 HWND list = GetDlgItem(d, 193);
                 // Index -1 clears the whole multiple selection, so that exactly one item is
                 // dragged.
                 SendMessage(list, LB_SETSEL, 0, -1);
                 SendMessage(list, LB_SETSEL, 1, 0);  // "first" selected
                 RECT r;
                 SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
                 POINT p = {int16_t(r.left + 5), int16_t(r.bottom + 2)};  // below the last item
                 // The drag record carries its point in screen coordinates, while the item's
                 // rectangle is relative to the list.
                 ClientToScreen(list, &p);
                 // Registering the same string again gives the same message number, so this is the
                 // number the dialog listens for.
                 UINT msg = RegisterWindowMessage(KOVDRAG_MESSAGE);
                 KOVDRAGINFO info = {KOVDRAG_BEGIN, list, list, 193, 0, 0, p};
                 SendMessage(d, msg, 193, reinterpret_cast<LPARAM>(&info));
                 EXPECT_EQ(info.accept, 1);
                 // The same record is sent twice, first to begin and then to drop, as one drag
                 // would; the drop makes sense only after the begin was accepted.
                 info.code = KOVDRAG_DROP;
                 SendMessage(d, msg, 193, reinterpret_cast<LPARAM>(&info));
                 EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 1);
                 EXPECT_GT(SendMessage(list, LB_GETSEL, 1, 0), 0);  // the moved one, now last
               }},
              {Type::Press, IDOK}}});
  EXPECT_EQ(Edit({"ALPHA"}), 1);
  EXPECT_EQ(actions, "sf");
}

TEST_F(JobEditor, ASecondOpenAndCloseFreesWhatTheFirstDid) {
  s.AddRule({701, "", "", false, {{Type::Press, IDOK}}});
  EXPECT_EQ(Edit({"ALPHA", "BRAVO"}, 3), 1);
  ASSERT_EQ(free.size(), 3u);
  // What the first run allocates once and keeps is already missing from free[0], so equal values
  // afterwards mean that no further open costs memory. Two more runs are compared so that a slow
  // loss shows too.
  EXPECT_EQ(free[1], free[0]);
  EXPECT_EQ(free[2], free[0]);
}

// A job the store refuses leaves nothing under its key; an update refused
// while the job is still stored keeps its parts.
TEST_F(JobEditor, ARefusedJobLeavesNoOrphans) {
  m.Run([&] {
    for (bool adding : {true, false}) {
      QFD_EDITORBLOCK block = {};
      block.queue = m.queue;
      // When adding, the job has a key but is not stored, while its recipient, action and file are
      // already stored under that key. These are the parts a refused add has to remove again.
      if (adding) {
        JOBRECORDINIT(m.queue, &block.job);
      } else {
        block.job.key = AddJob(m.queue, "stored");
        QDqJobReadByKey(m.queue, block.job.key, &block.job);
      }
      std::vector<BYTE> r = Recipient("ALPHA");
      QDqRecipientAdd(m.queue, block.job.key, r.data());
      std::vector<BYTE> a = Image(ACTION_TYPE_COPYFILES, ACTION_COPYFILES_SIZE, 5);
      QDqActionAdd(m.queue, block.job.key, a.data(), 0);
      DWORD actionKey;
      // Files are stored under the action's key, which sits at offset 5 of the record and is read
      // once the action has been added. An offset of 5 is not aligned, hence the copy.
      memcpy(&actionKey, a.data() + 5, 4);
      QDqActionFileAdd(m.queue, actionKey, 0, "c:\\a.exe");
      // Only the call this path makes last for the job itself is made to fail, so the parts are
      // refused by no one and their removal is the editor's own work.
      win16::InjectFailure(adding ? "QDqJobAdd" : "QDqJobUpdate");
      EXPECT_NE(QfdStoreEditedJob(&block, adding), 0);
      // Cleared before the store is read back, so that the checks below see the real contents.
      win16::ClearInjectedFailures();
      Stored st = ReadStored(m.queue, block.job.key);
      EXPECT_EQ(st.images.size(), adding ? 0u : 1u) << adding;
      EXPECT_EQ(StoredRecipients(m.queue, block.job.key).size(), adding ? 0u : 1u) << adding;
      int files = 0;
      QDqActionFilesEnum(
          m.queue, actionKey,
          [](DWORD, DWORD, char*, int16_t, LPARAM value) -> BOOL {
            ++*reinterpret_cast<int*>(value);
            return 1;
          },
          reinterpret_cast<LPARAM>(&files));
      EXPECT_EQ(files, adding ? 0 : 1) << adding;
    }
  });
}

// For a person to look at: the editor with its owner-drawn lists and
// combos (build*/screenshots/qfd_job_editor.png).
TEST_F(JobEditor, Screenshot) {
  namespace fs = std::filesystem;
  fs::path shot = fs::path(WIN16_MODULE_DIR).parent_path() / "screenshots" / "qfd_job_editor.png";
  fs::create_directories(shot.parent_path());
  bool taken = false;
  s.AddRule({701,
             "",
             "",
             false,
             {{Type::Call, 0, "",
               [&](HWND d) {
                 SendDlgItemMessage(d, 193, LB_SETSEL, 1, 0);
                 // Paints at once; otherwise the picture could be taken before the selection is
                 // drawn.
                 UpdateWindow(d);
                 taken = s.Screenshot(shot.string(), d);
               }},
              {Type::Press, IDCANCEL}}});
  Edit({"ALPHA", "J\xDCRGEN"});
  EXPECT_TRUE(taken);
  EXPECT_GT(fs::file_size(shot), 0u);
}

}  // namespace
