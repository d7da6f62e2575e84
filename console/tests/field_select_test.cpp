// The Field Definition dialog under modal rules: Add, OK and Cancel with
// the caller's block, the 246-entry limit, a failed allocation at OK, and
// moves through the drag-list notifications a real drag raises.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console.h"
#include "kovgui7.h"
#include "module_fixture.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

// Drives the field selection dialog by scripted actions and checks what its caller is left
// holding. OnDialog queues the actions as a rule, and Run then opens the dialog in a console task,
// so rules must be added before Run. Actions of type Call look into the open dialog through
// ListTexts and SelectedTexts or send drag messages through Notify. Run reports the return value,
// the records in the caller's block and whether the old block was freed. In these scripts 154
// holds the categories, 133 the fields and 157 the selection, while 103 adds, 100 accepts, 101
// loads and 102 saves.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;
using Action = Session::Action;
using Type = Session::Action::Type;

const DWORD kContext = 0x00C0FFEE;
const WORD kParameter = 7;

FIELDDEFRECORD Record(const char* category, const char* field) {
  FIELDDEFRECORD r;
  memset(&r, 0, sizeof r);
  lstrcpyn(r.field, field, sizeof r.field);
  lstrcpyn(r.category, category, sizeof r.category);
  return r;
}

// The caller owns the handle at first; an accepted dialog frees it and hands back another, so the
// old value must not be used after that.
HGLOBAL Block(const std::vector<FIELDDEFRECORD>& records) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(records.size() * 150));
  memcpy(GlobalLock(h), records.data(), records.size() * 150);
  GlobalUnlock(h);
  return h;
}

// Gives each record as category and field, such as "Users/Name". A block that cannot be locked,
// such as handle 0, gives an empty list.
std::vector<std::string> Fields(HGLOBAL block, WORD count) {
  std::vector<std::string> out;
  auto* r = static_cast<const FIELDDEFRECORD*>(GlobalLock(block));
  for (WORD i = 0; r && i < count; ++i)
    out.push_back(std::string(r[i].category) + "/" + r[i].field);
  if (r) GlobalUnlock(block);
  return out;
}

std::vector<std::string> ListTexts(HWND dialog, int id) {
  std::vector<std::string> out;
  for (int i = 0, n = int(SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0)); i < n; ++i) {
    char t[128] = {};
    SendDlgItemMessage(dialog, id, LB_GETTEXT, WPARAM(i), LPARAM(t));
    out.push_back(t);
  }
  return out;
}

// Each entry's item data is a global handle to its record. The field name is read from there
// instead of the list's own text, and "?" marks a handle that cannot be locked.
std::vector<std::string> SelectedTexts(HWND dialog) {
  std::vector<std::string> out;
  for (int i = 0, n = int(SendDlgItemMessage(dialog, 157, LB_GETCOUNT, 0, 0)); i < n; ++i) {
    auto h = HGLOBAL(SendDlgItemMessage(dialog, 157, LB_GETITEMDATA, WPARAM(i), 0));
    auto* r = static_cast<const FIELDDEFRECORD*>(GlobalLock(h));
    out.push_back(r ? r->field : "?");
    GlobalUnlock(h);
  }
  return out;
}

// A drag notification as the drag list sends it: `code` from list
// `source` over the Selected Fields list at the middle of entry `item`.
WORD Notify(HWND dialog, WORD code, WORD source, int item) {
  HWND target = GetDlgItem(dialog, 157);
  int count = int(SendMessage(target, LB_GETCOUNT, 0, 0));
  RECT r{};
  // An item at or past the count takes the last entry's rectangle, and the point then moves down
  // by one entry height. With four entries, item 99 lands just below entry 3.
  SendMessage(target, LB_GETITEMRECT, WPARAM(item < count ? item : count - 1), LPARAM(&r));
  int16_t below = item >= count ? int16_t(r.bottom - r.top) : 0;  // under the last entry
  POINT p{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2 + below)};
  // The hit test and the message both get the point in screen coordinates.
  ClientToScreen(target, &p);
  KOVDRAGINFO info = {};
  info.code = code;
  info.source = GetDlgItem(dialog, source);
  info.target = target;
  info.sourceId = source;
  info.item = KovGuiListItemFromPoint(target, p);
  // OVER starts out accepted and the other codes refused, so a 1 after BEGIN was set by the
  // dialog, while a 1 after OVER means it did not refuse.
  info.accept = code == KOVDRAG_OVER ? 1 : 0;
  info.point = p;
  // The message number is registered by name at run time, so sender and dialog must use the same
  // string. SendMessage returns after the dialog has handled it, so info already holds the answer.
  SendMessage(dialog, RegisterWindowMessage(KOVDRAG_MESSAGE), 157, LPARAM(&info));
  return info.accept;
}

struct FieldSelectTest : ::testing::Test {
  Session s;
  void SetUp() override {
    PutTestModule(s, "FLDPROVA.QNL", "C:\\QORVIN", "FLDPROVA.QNL");
    PutTestModule(s, "FLDPROVB.QNL", "C:\\QORVIN", "FLDPROVB.QNL");
  }
  // Runs the dialog on the provider with `records` as the caller's block;
  // `result`, and the fields of the block the caller then holds.
  int16_t Run(const char* provider, const std::vector<FIELDDEFRECORD>& records,
              std::vector<std::string>* out, bool* oldFreed = nullptr) {
    // The tests expect 0 or -1, so 99 shows that the dialog call was never reached.
    int16_t result = 99;
    InConsoleTask(
        s,
        [&](HINSTANCE instance) {
          LIBMAIN(instance, 0, 0, nullptr);
          HINSTANCE module = LoadLibrary(provider);
          ASSERT_GE(module, HINSTANCE(32));
          HGLOBAL block = records.empty() ? 0 : Block(records);
          HGLOBAL old = block;
          WORD count = WORD(records.size());
          result = QCON_FIELDSELECT(0, module, &block, &count, 0, kContext, kParameter, 0, 0, 0);
          // A size of 0 shows that the handle was freed. It is read right after the dialog, before
          // a later allocation could reuse the handle.
          if (oldFreed) *oldFreed = old && GlobalSize(old) == 0;
          *out = Fields(block, count);
          // Frees whichever block the caller ends up with: the new one after OK, the original
          // after Cancel.
          if (block) GlobalFree(block);
          FreeLibrary(module);
        },
        win16_resources, win16_resources_size);
    return result;
  }
  void OnDialog(std::vector<Action> actions) {
    Session::Rule rule;
    rule.dialogId = QCON_DLG_FIELDSELECT;
    rule.actions = std::move(actions);
    s.AddRule(rule);
  }
};

TEST_F(FieldSelectTest, AddAndOkHandBackANewBlock) {
  for (const char* provider : {"C:\\QORVIN\\FLDPROVA.QNL", "C:\\QORVIN\\FLDPROVB.QNL"}) {
    // Drops the first pass's rule, whose actions would otherwise still match the second provider's
    // dialog.
    s.ClearRules();
    std::vector<std::string> categories, fields;
    OnDialog({{Type::Call, 0, "",
               [&](HWND d) {
                 // Reads four categories because the checks below index up to 3, where the
                 // provider's overlong name sits.
                 for (int i = 0; i < 4; ++i) {
                   char t[128] = {};
                   SendDlgItemMessage(d, 154, CB_GETLBTEXT, WPARAM(i), LPARAM(t));
                   categories.push_back(t);
                 }
               }},
              {Type::Choose, 154, "Disks"},
              {Type::Call, 0, "", [&](HWND d) { fields = ListTexts(d, 133); }},
              {Type::Choose, 133, "Free Space"},
              {Type::Press, 103},
              {Type::Press, 100}});
    std::vector<std::string> out;
    bool freed = false;
    EXPECT_EQ(Run(provider, {Record("Users", "Name")}, &out, &freed), 0) << provider;
    EXPECT_EQ(categories[0], "Users") << provider;
    EXPECT_EQ(categories[1], "Disks") << provider;
    EXPECT_EQ(categories[3].size(), 63u) << "a provider's long name is cut";
    EXPECT_EQ(fields, (std::vector<std::string>{"Volume", "Free Space"})) << provider;
    // The caller's record stays first and the added one goes to the end.
    EXPECT_EQ(out, (std::vector<std::string>{"Users/Name", "Disks/Free Space"})) << provider;
    EXPECT_TRUE(freed) << "the caller's old block is the console's to free";
  }
}

// Add changes only the dialog's own list, so Cancel after it must leave the caller's single record
// as it was.
TEST_F(FieldSelectTest, CancelAndAProviderOfZeroKeepTheCallersBlock) {
  OnDialog({{Type::Press, 103}, {Type::Press, IDCANCEL}});
  std::vector<std::string> out;
  // Starts as the opposite of the expected value, so the check fails if Run never sets it.
  bool freed = true;
  EXPECT_EQ(Run("C:\\QORVIN\\FLDPROVA.QNL", {Record("Users", "Name")}, &out, &freed), -1);
  EXPECT_EQ(out, (std::vector<std::string>{"Users/Name"}));
  EXPECT_FALSE(freed);
  InConsoleTask(s, [&](HINSTANCE) {
    HGLOBAL block = 0;
    WORD count = 0;
    EXPECT_EQ(QCON_FIELDSELECT(0, 0, &block, &count, 0, 0, 0, 0, 0, 0), -1);
  });
}

TEST_F(FieldSelectTest, AddStopsAt246EntriesWhileTheCallersMayBeMore) {
  std::vector<std::string> out;
  OnDialog({{Type::Choose, 133, "Name"}, {Type::Press, 103}, {Type::Press, 100}});
  s.AnswerMessageBox("Not enough room to add any more fields", IDOK);
  // Repeated records are accepted, so one record copied 246 times fills the list to its limit.
  std::vector<FIELDDEFRECORD> full(246, Record("Users", "Name"));
  EXPECT_EQ(Run("C:\\QORVIN\\FLDPROVA.QNL", full, &out), 0);
  // Still 246: the refused Add put nothing in, and OK succeeds afterwards.
  EXPECT_EQ(out.size(), 246u);
  ASSERT_FALSE(s.ModalsSeen().empty());
  bool refused = false;
  for (const auto& m : s.ModalsSeen())
    refused = refused || (m.kind == "messagebox" && m.caption == "Field Selection");
  EXPECT_TRUE(refused);

  s.ClearRules();
  OnDialog({{Type::Press, 100}});
  // The limit holds for Add only: 300 records from the caller come back complete when OK is
  // pressed alone.
  std::vector<FIELDDEFRECORD> many(300, Record("Disks", "Volume"));
  EXPECT_EQ(Run("C:\\QORVIN\\FLDPROVA.QNL", many, &out), 0);
  EXPECT_EQ(out.size(), 300u);
}

TEST_F(FieldSelectTest, OkWithoutMemoryKeepsTheDialogAndItsEntries) {
  bool stillOpen = false;
  std::vector<std::string> shown;
  // The failure is armed from inside the open dialog, so that it hits the allocation at OK and not
  // one made while opening. It is used up there, which lets the second OK succeed.
  OnDialog({{Type::Call, 0, "", [](HWND) { win16::InjectFailure("GlobalAlloc"); }},
            {Type::Press, 100},
            {Type::Call, 0, "",
             [&](HWND d) {
               stillOpen = IsWindow(d) && IsWindowVisible(d);
               shown = SelectedTexts(d);
             }},
            {Type::Press, 100}});
  std::vector<std::string> out;
  bool freed = true;
  EXPECT_EQ(Run("C:\\QORVIN\\FLDPROVA.QNL", {Record("Users", "Name"), Record("Disks", "Volume")},
                &out, &freed),
            0);
  EXPECT_TRUE(stillOpen);
  // Both entries must survive the failed OK, since the second one builds its block from them.
  EXPECT_EQ(shown, (std::vector<std::string>{"Name", "Volume"}));
  EXPECT_EQ(out, (std::vector<std::string>{"Users/Name", "Disks/Volume"}));
  EXPECT_TRUE(freed);
  bool beeped = false;
  for (const auto& e : s.Events()) beeped = beeped || e.kind == "beep";
  EXPECT_TRUE(beeped);
}

TEST_F(FieldSelectTest, DragNotificationsMoveTheSelectedEntry) {
  // The provider offers none of these four names, yet OK returns them: accepting does not check
  // records against the provider.
  std::vector<FIELDDEFRECORD> four = {Record("Users", "A"), Record("Users", "B"),
                                      Record("Users", "C"), Record("Users", "D")};
  struct Step {
    const char* name;
    int select;  // the one selected entry, -1: two selected
    int dropOn;
    // Each step starts from the order the previous one left. Moving A from 0 onto C at 2 turns A B
    // C D into B C A D, and moving D from 3 onto B at 0 then gives D B C A.
    std::vector<std::string> after;
  } steps[] = {
      {"downwards lands after the entry under the point", 0, 2, {"B", "C", "A", "D"}},
      {"upwards lands before it", 3, 0, {"D", "B", "C", "A"}},
      {"onto itself changes nothing", 1, 1, {"D", "B", "C", "A"}},
      {"below the last entry goes last", 0, 99, {"B", "C", "A", "D"}},
  };
  std::vector<std::vector<std::string>> seen;
  std::vector<WORD> begins, overs;
  // Both start opposite to the expected answers, so an action that never ran is noticed.
  WORD fromFields = 0, twoSelected = 1;
  OnDialog({{Type::Call, 0, "",
             [&](HWND d) {
               for (const Step& st : steps) {
                 // Index -1 clears the whole selection. The list allows several selected entries,
                 // so the last step's choice would otherwise remain and make two.
                 SendDlgItemMessage(d, 157, LB_SETSEL, FALSE, -1);
                 SendDlgItemMessage(d, 157, LB_SETSEL, TRUE, st.select);
                 begins.push_back(Notify(d, KOVDRAG_BEGIN, 157, st.select));
                 overs.push_back(Notify(d, KOVDRAG_OVER, 157, st.dropOn));
                 Notify(d, KOVDRAG_DROP, 157, st.dropOn);
                 seen.push_back(SelectedTexts(d));
               }
               // From the Fields list a drop appends its selection.
               fromFields = Notify(d, KOVDRAG_BEGIN, 133, 0);
               SendDlgItemMessage(d, 133, LB_SETSEL, TRUE, 0);
               // The point lies over entry 0, but a field from the other list still goes to the
               // end.
               Notify(d, KOVDRAG_DROP, 133, 0);
               // Two selected entries cannot be dragged.
               SendDlgItemMessage(d, 157, LB_SETSEL, TRUE, 0);
               SendDlgItemMessage(d, 157, LB_SETSEL, TRUE, 1);
               twoSelected = Notify(d, KOVDRAG_BEGIN, 157, 0);
             }},
            {Type::Press, 100}});
  std::vector<std::string> out;
  ASSERT_EQ(Run("C:\\QORVIN\\FLDPROVA.QNL", four, &out), 0);
  // Stops the test on a wrong size, as the loop below indexes the recorded vectors by step.
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(seen[i], steps[i].after) << steps[i].name;
    EXPECT_EQ(begins[i], 1) << steps[i].name;
    EXPECT_EQ(overs[i], 1) << steps[i].name;
  }
  EXPECT_EQ(fromFields, 1);
  EXPECT_EQ(twoSelected, 0);
  // The order left by the last step, followed by the field dropped from the other list.
  EXPECT_EQ(out,
            (std::vector<std::string>{"Users/B", "Users/C", "Users/A", "Users/D", "Users/Name"}));
}

TEST_F(FieldSelectTest, SaveAndLoadGoThroughFilesAndTheProvidersCheck) {
  std::filesystem::create_directories(s.HostPath("C:\\FLD"));
  // Answers one file dialog by typing the path and pressing OK. Rules with the same title serve in
  // the order they were added, so the first load gets OTHER.FLD and the second SEL.FLD.
  auto answer = [&](const char* title, const char* path) {
    s.AddRule(
        Session::Rule{-1, title, "", false, {{Type::SetText, 1152, path}, {Type::Press, IDOK}}, 1});
  };
  // A file the provider does not offer, written beforehand through the export.
  InConsoleTask(
      s,
      [&](HINSTANCE instance) {
        LIBMAIN(instance, 0, 0, nullptr);
        // The provider has no such category, so loading this file must fail its check.
        HGLOBAL other = Block({Record("Printers", "Queue")});
        EXPECT_EQ(QCON_FIELDSAVEFILE("C:\\FLD\\OTHER.FLD", other, 1), 0);
        GlobalFree(other);
      },
      win16_resources, win16_resources_size);
  answer("Save Fields As", "C:\\FLD\\SEL.FLD");
  answer("Load Fields", "C:\\FLD\\OTHER.FLD");
  answer("Load Fields", "C:\\FLD\\SEL.FLD");
  s.AnswerMessageBox("does not match", IDOK);
  std::vector<std::string> afterSave, afterMismatch, afterLoad;
  std::string title;
  // Saves Name and Volume, deletes Name, tries the mismatching file, then loads the saved one. The
  // deletion makes the outcomes distinct: Volume alone after the mismatch, both entries after the
  // good load.
  OnDialog({{Type::Press, 102},
            {Type::Call, 0, "",
             [&](HWND d) {
               afterSave = SelectedTexts(d);
               SendDlgItemMessage(d, 157, LB_DELETESTRING, 0, 0);
             }},
            {Type::Press, 101},
            {Type::Call, 0, "", [&](HWND d) { afterMismatch = SelectedTexts(d); }},
            {Type::Press, 101},
            {Type::Call, 0, "",
             [&](HWND d) {
               afterLoad = SelectedTexts(d);
               char t[128] = {};
               GetWindowText(d, t, sizeof t);
               title = t;
             }},
            {Type::Press, IDCANCEL}});
  std::vector<std::string> out;
  EXPECT_EQ(
      Run("C:\\QORVIN\\FLDPROVA.QNL", {Record("Users", "Name"), Record("Disks", "Volume")}, &out),
      -1);
  EXPECT_EQ(afterSave, (std::vector<std::string>{"Name", "Volume"}));
  EXPECT_EQ(afterMismatch, (std::vector<std::string>{"Volume"})) << "a mismatch changes nothing";
  // The load replaces the list; appending would have given Volume, Name, Volume.
  EXPECT_EQ(afterLoad, (std::vector<std::string>{"Name", "Volume"}));
  // The title shows the file name without its directory.
  EXPECT_EQ(title, "Field Definition - SEL.FLD");
  bool mismatch = false;
  for (const auto& m : s.ModalsSeen())
    mismatch = mismatch || (m.kind == "messagebox" && m.caption == "Qorvin Administrator" &&
                            m.text.find("does not match") != std::string::npos);
  EXPECT_TRUE(mismatch);
}

}  // namespace
