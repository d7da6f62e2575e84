// The action list: stored in one batch with the copy actions' files, read
// back with the records checked, drawn and freed by its items.
#include "action_fixture.h"
#include "win16/faults.h"

namespace {

using namespace qfdtest;

// Lists a copy of `image` (a copy action gets `paths` as its file chain).
ACTION_GENERIC* List(HWND list, const std::vector<BYTE>& image,
                     const std::vector<const char*>& paths = {}) {
  // The image is copied over the whole record. Its link bytes are zero, so the file chain starts
  // out empty and the loop below can append to it.
  ACTION_GENERIC* a = QfdActionAlloc(WORD(image.size()));
  memcpy(a, image.data(), image.size());
  for (const char* p : paths) {
    ACTION_FILEENTRY* f = QfdFileEntryAlloc();
    lstrcpyn(f->path, p, sizeof f->path);
    // Drive letter c turns subdirectories on, so one list can hold both settings: "c:\src\*.*"
    // gets 1 and "f:\readme.txt" gets 0.
    f->subdirectories = p[0] == 'c' ? 1 : 0;
    QfdAppendFile(reinterpret_cast<ACTION_COPYFILES*>(a), f);
  }
  // The list keeps the pointer as item data, and the owner's WM_DELETEITEM passes it to the module
  // to free. Tests must not free what they list. Without a sort style, items stay in the order
  // they were added.
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(a));
  return a;
}

// Builds the record by byte offset, so a shifted field shows up as a difference. storedCount goes
// in at 732 and need not match the chain that List attaches.
std::vector<BYTE> CopyImage(const char* destination, WORD storedCount) {
  std::vector<BYTE> b = Image(ACTION_TYPE_COPYFILES, ACTION_COPYFILES_SIZE, 5);
  PutText(b, 13, destination);
  b[264] = SEARCH_DEFAULT;
  Put(b, 728, DWORD(2048));
  Put(b, 732, storedCount);
  return b;
}

// The period word sits at 13 and the text right behind it at 15; bytes after the text stay zero.
std::vector<BYTE> MessageImage(const char* text) {
  std::vector<BYTE> b = Image(ACTION_TYPE_DISPLAYMESSAGE, ACTION_DISPLAYMESSAGE_SIZE, 3);
  Put(b, 13, WORD(10));
  PutText(b, 15, text);
  return b;
}

// Saves a list, compares the stored bytes, loads them into a second list and saves that again.
// Equal images after the second save show that loading loses nothing and that saving replaces the
// job's actions, since appending would leave six.
TEST(QfdActionList, SavedImagesCarryNoLinksAndTheFilesInChainOrder) {
  Session s;
  ModuleTask m(s);
  m.Run([&] {
    DWORD job = AddJob(m.queue, "job");
    HWND owner, list = m.MakeList(&owner);
    // The record claims 7 files; the chain holds 2.
    std::vector<BYTE> copy = CopyImage("c:\\apps", 7), message = MessageImage("Hello\r\nthere");
    std::vector<BYTE> unknown = Image(9, 20, 0x1234);
    // A nonzero byte in the body, so a save that kept just the header of the unknown record would
    // fail the comparison.
    unknown[15] = 0xAB;
    List(list, message);
    List(list, copy, {"c:\\src\\*.*", "f:\\readme.txt"});
    List(list, unknown);
    QFD_ACTIONSAVELISTBOX(m.queue, list, job);

    Stored st = ReadStored(m.queue, job);
    // Guards the indexing below. A failed ASSERT leaves just this lambda, so the task still closes
    // its queue.
    ASSERT_EQ(st.images.size(), 3u);
    std::vector<BYTE> expectedCopy = copy;
    Put(expectedCopy, 732, WORD(2));  // the count follows the chain
    EXPECT_EQ(st.images[0], message);
    EXPECT_EQ(st.images[1], expectedCopy);  // 0 at 724: no address stored
    EXPECT_EQ(st.images[2], unknown);       // an unknown type is kept as it is
    EXPECT_EQ(st.files[1], (std::vector<std::string>{"c:\\src\\*.*|1", "f:\\readme.txt|0"}));

    // Read back into a second list: the same records, the chain rebuilt.
    HWND owner2, list2 = m.MakeList(&owner2);
    QFD_ACTIONLOADLISTBOX(m.queue, list2, job);
    ASSERT_EQ(SendMessage(list2, LB_GETCOUNT, 0, 0), 3);
    auto* loaded = reinterpret_cast<ACTION_COPYFILES*>(SendMessage(list2, LB_GETITEMDATA, 1, 0));
    ACTION_FILEENTRY* f = QfdFirstFile(loaded);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->path, "c:\\src\\*.*");
    EXPECT_EQ(WORD(f->subdirectories), 1);
    ASSERT_NE(QfdNextFile(f), nullptr);
    EXPECT_EQ(QfdNextFile(QfdNextFile(f)), nullptr);
    EXPECT_EQ(QfdCountFiles(loaded), 2);
    // Saving the loaded list again stores the same images.
    QFD_ACTIONSAVELISTBOX(m.queue, list2, job);
    Stored again = ReadStored(m.queue, job);
    EXPECT_EQ(again.images, st.images);
    EXPECT_EQ(again.files, st.files);
    // An unknown type opens nothing.
    EXPECT_EQ(QFD_ACTIONMODIFY(owner2, reinterpret_cast<ACTION_GENERIC*>(
                                           SendMessage(list2, LB_GETITEMDATA, 2, 0))),
              0);
    DestroyWindow(owner);
    DestroyWindow(owner2);
  });
}

// Makes one store call fail per case, at different points of the save, and expects the old actions
// and files each time. ReadStored blanks the keys, so the comparison is by content.
TEST(QfdActionList, AFailedSaveLeavesTheOldActions) {
  Session s;
  ModuleTask m(s);
  s.AnswerMessageBox("", IDOK);  // the store's error
  m.Run([&] {
    DWORD job = AddJob(m.queue, "job");
    HWND owner, list = m.MakeList(&owner);
    List(list, MessageImage("old"));
    List(list, CopyImage("c:\\old", 1), {"c:\\old\\a.exe"});
    QFD_ACTIONSAVELISTBOX(m.queue, list, job);
    Stored before = ReadStored(m.queue, job);
    ASSERT_EQ(before.images.size(), 2u);

    // Empties the list, not the store: the old items are freed through WM_DELETEITEM while the job
    // keeps its saved actions.
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    List(list, CopyImage("c:\\new", 0), {"c:\\new\\a.exe", "c:\\new\\b.exe"});
    List(list, MessageImage("new"));
    struct Case {
      const char* call;
      // Which call of that name fails. The second QDqActionFileAdd is for b.exe and the second
      // QDqActionAdd is for the message, so in both cases part of the new list has already been
      // written.
      int nth;
    } cases[] = {{"QDqActionFileAdd", 2},
                 {"QDqActionAdd", 2},
                 {"QDqActionDelete", 1},
                 {"QDqBatchEnd", 1},
                 {"QDqBatchBegin", 1}};
    for (const Case& c : cases) {
      win16::InjectFailure(c.call, c.nth);
      QFD_ACTIONSAVELISTBOX(m.queue, list, job);
      // Cleared before reading back, so the injected failure cannot reach the check itself.
      win16::ClearInjectedFailures();
      Stored after = ReadStored(m.queue, job);
      EXPECT_EQ(after.images, before.images) << c.call;
      EXPECT_EQ(after.files, before.files) << c.call;
    }
    // Saves with no failure injected, which shows that the five failed saves left the list intact.
    // The copy action is now first with two files, where the old first action was a message with
    // none.
    QFD_ACTIONSAVELISTBOX(m.queue, list, job);
    EXPECT_EQ(ReadStored(m.queue, job).files[0].size(), 2u);
    DestroyWindow(owner);
  });
  size_t errors = 0;
  for (const auto& seen : s.ModalsSeen()) errors += seen.kind == "messagebox";
  EXPECT_EQ(errors, 5u);  // one per failed save
}

// Puts one damaged and one good record straight into the store, past the list's own checks.
// Loading lists the good one alone; saving the emptied list then removes the good record and keeps
// the damaged one, which the user was never shown as an item.
TEST(QfdActionList, ADamagedRecordIsReportedLeftOutAndKeptBySaves) {
  Session s;
  ModuleTask m(s);
  s.AnswerMessageBox("damaged", IDOK);
  m.Run([&] {
    DWORD job = AddJob(m.queue, "job");
    // A display message whose size word is not its type's size.
    std::vector<BYTE> bad = Image(ACTION_TYPE_DISPLAYMESSAGE, 300, 3);
    std::vector<BYTE> good = MessageImage("fine");
    ASSERT_EQ(QDqActionAdd(m.queue, job, bad.data(), 0), 0);
    ASSERT_EQ(QDqActionAdd(m.queue, job, good.data(), 1), 0);
    HWND owner, list = m.MakeList(&owner);
    QFD_ACTIONLOADLISTBOX(m.queue, list, job);
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 1);
    SendMessage(list, LB_RESETCONTENT, 0, 0);  // the user deletes what is listed
    QFD_ACTIONSAVELISTBOX(m.queue, list, job);
    Stored st = ReadStored(m.queue, job);
    ASSERT_EQ(st.images.size(), 1u);
    memset(bad.data() + 5, 0, 4);  // the key the store gave it
    EXPECT_EQ(st.images[0], bad);
    DestroyWindow(owner);
  });
  ASSERT_FALSE(s.ModalsSeen().empty());
  EXPECT_NE(s.ModalsSeen()[0].text.find("damaged"), std::string::npos);
}

TEST(QfdActionList, ClosingTheListFreesEveryActionAndFileEntry) {
  Session s;
  ModuleTask m(s);
  m.Run([&] {
    DWORD job = AddJob(m.queue, "job");
    HWND owner, list = m.MakeList(&owner);
    List(list, CopyImage("c:\\a", 3), {"c:\\a\\1", "c:\\a\\2", "c:\\a\\3"});
    List(list, MessageImage("m"));
    QFD_ACTIONSAVELISTBOX(m.queue, list, job);
    DestroyWindow(owner);
    // Measured after a save and a close, so memory the store took for its first use is not counted
    // as a leak.
    DWORD before = GetFreeSpace(0);
    for (int round = 0; round < 2; ++round) {
      list = m.MakeList(&owner);
      QFD_ACTIONLOADLISTBOX(m.queue, list, job);
      // Shows that loading did take memory; without this, the equality below could pass on a load
      // that did nothing.
      EXPECT_LT(GetFreeSpace(0), before);
      DestroyWindow(owner);
      EXPECT_EQ(GetFreeSpace(0), before) << round;
    }
  });
}

}  // namespace
