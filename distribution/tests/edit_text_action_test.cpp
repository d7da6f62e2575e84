// The edit-text and edit-INI actions: the operation groups shown on the
// anchor, what each operation stores, and a record the dialog has no
// operation for.
#include "action_fixture.h"

namespace {

using namespace qfdtest;
using Type = Act::Type;

// Runs the dialog for a new action and returns the record's raw bytes, copied before the action is
// freed. The vector is empty when no action comes back, as after Cancel, so callers read `result`
// to tell how the dialog ended.
std::vector<BYTE> NewEditAction(ModuleTask& m, BYTE type, int16_t* result) {
  std::vector<BYTE> image;
  m.AsEditor([&](HWND editor) {
    ACTION_GENERIC* a = nullptr;
    *result = QfdNewAction(editor, type, &a, m.queue);
    if (a) image.assign(reinterpret_cast<BYTE*>(a), reinterpret_cast<BYTE*>(a) + a->size);
    QfdActionFree(a);
  });
  return image;
}

// Builds the record an edit action should leave: the search setting at 13, the operation at 724
// and its two flag bytes after it. The texts are for the caller to put in, the file's path at 473
// and the operation's own from 729 on.
std::vector<BYTE> EditImage(BYTE type, WORD options, BYTE op, BYTE flags1, BYTE flags2) {
  std::vector<BYTE> b = Image(type, ACTION_EDITTEXTFILE_SIZE, options);
  b[13] = SEARCH_DEFAULT;
  b[724] = op;
  b[725] = flags1;
  b[726] = flags2;
  return b;
}

Act Look(std::function<void(HWND)> fn) { return {Type::Call, 0, "", std::move(fn)}; }

TEST(QfdEditTextAction, EachOperationStoresItsTextsAndFlags) {
  struct Case {
    BYTE type;
    std::vector<Act> acts;
    BYTE op, flags1, flags2;
    // The four text fields start 251 bytes apart, at 729, 980, 1231 and 1482. An operation may
    // skip some: Add Entire Section uses the first and the fourth.
    std::vector<std::pair<size_t, std::string>> texts;  // offset, text
  };
  // The rows show which bits the controls trade. Checking 405 turns 0x61 into 0x64, so 0x01 gives
  // way to 0x04, and unchecking 412 turns 0x61 into 0x51, so 0x20 gives way to 0x10. Fields a row
  // doesn't list must match the base image, which is how leftover texts from another operation
  // would be noticed.
  const Case cases[] = {
      // A new text action opens on Add Line at the top of the file.
      {ACTION_TYPE_EDITTEXTFILE,
       {{Type::SetText, 402, "DEVICE=HIMEM.SYS"}},
       1,
       0x61,
       0x00,
       {{729, "DEVICE=HIMEM.SYS"}}},
      {ACTION_TYPE_EDITTEXTFILE,
       {{Type::SetText, 402, "x"}, {Type::Check, 405}, {Type::SetText, 407, "before me"}},
       1,
       0x64,
       0x00,
       {{729, "x"}, {980, "before me"}}},
      // Delete Line: exactly one match bit (the new action's flags check
      // 412); texts 2-4 cleared.
      {ACTION_TYPE_EDITTEXTFILE,
       {{Type::Choose, 210, "Delete Line"}, {Type::SetText, 410, "REM"}},
       2,
       0x61,
       0x00,
       {{729, "REM"}}},
      {ACTION_TYPE_EDITTEXTFILE,
       {{Type::Choose, 210, "Delete Line"}, {Type::SetText, 410, "REM"}, {Type::Uncheck, 412}},
       2,
       0x51,
       0x00,
       {{729, "REM"}}},
      {ACTION_TYPE_EDITTEXTFILE,
       {{Type::Choose, 210, "Replace Line"},
        {Type::SetText, 414, "old"},
        {Type::Check, 416},
        {Type::SetText, 417, "new"},
        {Type::Uncheck, 418}},
       3,
       0x21,
       0x00,
       {{729, "old"}, {980, "new"}}},
      // A new INI action opens on Add Entire Section.
      {ACTION_TYPE_EDITINIFILE,
       {{Type::SetText, 445, "boot"},
        {Type::SetText, 447, "shell=progman.exe\r\nmouse.drv=mouse.drv"}},
       5,
       0x80,
       0x24,
       {{729, "boot"}, {1482, "shell=progman.exe\r\nmouse.drv=mouse.drv"}}},
      {ACTION_TYPE_EDITINIFILE,
       {{Type::Choose, 210, "Add Entry"},
        {Type::SetText, 452, "windows"},
        {Type::SetText, 454, "load"},
        {Type::SetText, 457, "agent.exe"},
        {Type::Check, 459}},
       8,
       0x80,
       0x24 | 0x20,
       {{729, "windows"}, {980, "load"}, {1231, "agent.exe"}}},
      {ACTION_TYPE_EDITINIFILE,
       {{Type::Choose, 210, "Delete Entry"},
        {Type::SetText, 464, "windows"},
        {Type::SetText, 465, "run"},
        {Type::Check, 469}},
       9,
       0x00,
       0x24 | 0x01,
       {{729, "windows"}, {980, "run"}}},
  };
  for (const Case& c : cases) {
    // A fresh session for each row keeps rules and dialog state from one operation out of the
    // next.
    Session s;
    ModuleTask m(s);
    // The file path goes in first and OK is pressed last, so a row lists just the steps particular
    // to its operation.
    std::vector<Act> acts = {{Type::SetText, 261, "c:\\config.sys"}};
    acts.insert(acts.end(), c.acts.begin(), c.acts.end());
    acts.push_back({Type::Press, IDOK});
    // The two types have dialogs of their own, 713 for INI files and 711 for text files; a rule
    // for the wrong one would not drive the dialog.
    s.AddRule({c.type == ACTION_TYPE_EDITINIFILE ? 713 : 711, "", "", false, acts});
    int16_t result = -1;
    std::vector<BYTE> image;
    m.Run([&] { image = NewEditAction(m, c.type, &result); });
    EXPECT_EQ(result, 1);
    std::vector<BYTE> expected = EditImage(c.type, 3, c.op, c.flags1, c.flags2);
    PutText(expected, 473, "c:\\config.sys");
    for (const auto& [at, text] : c.texts) PutText(expected, at, text.c_str());
    size_t differs = 0;
    // Finds the offset of the first mismatch for the failure message, since a dump of a record
    // this long is hard to read. Both sizes bound the loop, so an empty image stops it at 0.
    while (differs < image.size() && differs < expected.size() &&
           image[differs] == expected[differs])
      ++differs;
    EXPECT_EQ(image, expected) << int(c.op) << " first difference at " << differs;
  }
}

TEST(QfdEditTextAction, HiddenGroupsKeepWhatWasTyped) {
  Session s;
  ModuleTask m(s);
  std::vector<std::string> seen;
  // The id is captured by value because the step runs after this lambda has returned; `seen`
  // outlives the dialog and can be held by reference.
  auto text = [&](int id) {
    return Look([&seen, id](HWND d) {
      char buf[64] = "";
      GetDlgItemText(d, id, buf, sizeof buf);
      seen.push_back(buf);
    });
  };
  s.AddRule({711,
             "",
             "",
             false,
             {text(410),  // another group starts empty
              {Type::SetText, 402, "typed"},
              {Type::Choose, 210, "Delete Line"},
              {Type::Choose, 210, "Add Line"},
              text(402),
              Look([&](HWND d) { seen.push_back(IsDlgButtonChecked(d, 403) ? "top" : "not top"); }),
              {Type::Press, IDCANCEL}}});
  int16_t result = -1;
  DWORD before = 0, after = 0;
  m.Run([&] {
    // Free memory is measured on both sides of the dialog within the same task, so texts kept for
    // hidden groups and not released on Cancel would show as a difference.
    before = GetFreeSpace(0);
    NewEditAction(m, ACTION_TYPE_EDITTEXTFILE, &result);
    after = GetFreeSpace(0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"", "typed", "top"}));
  EXPECT_EQ(after, before);  // the kept texts went with Cancel
}

TEST(QfdEditTextAction, AnOperationTheDialogHasNotIsKeptWhole) {
  Session s;
  ModuleTask m(s);
  s.AddRule({711, "", "", false, {{Type::SetText, 261, "c:\\a.txt"}, {Type::Press, IDOK}}});
  // Operation 7 with flags 0x12 and 0x34 is chosen so that any default the dialog wrote over them
  // would be visible.
  std::vector<BYTE> image = EditImage(ACTION_TYPE_EDITTEXTFILE, 0, 7, 0x12, 0x34);  // an INI code
  PutText(image, 729, "keep 1");
  PutText(image, 1482, "keep 4");
  ACTION_EDITTEXTFILE action;
  memcpy(&action, image.data(), sizeof action);
  int16_t result = -1;
  // The existing record is passed straight to the dialog routine and edited in place, without
  // QfdNewAction, so no defaults for a new action come into it.
  m.Run([&] { m.AsEditor([&](HWND editor) { result = QFD_EDITTEXT(editor, &action, FALSE); }); });
  EXPECT_EQ(result, 1);
  // The path is the one change expected; operation, flags and both texts must come back byte for
  // byte.
  PutText(image, 473, "c:\\a.txt");
  const BYTE* stored = reinterpret_cast<const BYTE*>(&action);
  EXPECT_EQ(std::vector<BYTE>(stored, stored + sizeof action), image);
}

}  // namespace
