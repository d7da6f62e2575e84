// Drag lists driven by scripted mouse input over two lists: the
// notifications their parent gets, the answers that end or allow a drag,
// and the item under a point.
#include <utility>

#include "kovgui_fixture.h"

namespace {

using kovguitest::HostTask;
using kovguitest::OnScreen;
using win16::testing::Session;

// Each number is both the list's control id and the id passed to KovGuiMakeDragList. DragParent
// tells the lists apart by it, as it arrives in wParam.
constexpr WORD kSourceId = 193, kOtherId = 157;

struct Seen {
  WORD code;
  WORD listId;
  KOVDRAGINFO info;
};
std::vector<Seen> g_seen;
// The answers DragParent gives. They are globals because a window procedure takes no context; a
// test sets them before it moves the mouse.
bool g_acceptBegin = true, g_acceptOther = true;

LRESULT DragParent(HWND h, UINT m, WPARAM w, LPARAM l) {
  // RegisterWindowMessage returns numbers from 0xC000 up, so the range test spares ordinary
  // messages the lookup by name.
  if (m >= 0xC000 && m == RegisterWindowMessage(KOVDRAG_MESSAGE)) {
    auto* info = reinterpret_cast<KOVDRAGINFO*>(l);
    // The record is copied before an answer is written, so the logged accept is the value the
    // notification arrived with.
    g_seen.push_back({info->code, w, *info});
    // The answer goes back in the record, not in the return value. An over on the source list is
    // left with the answer it came with.
    if (info->code == KOVDRAG_BEGIN) info->accept = g_acceptBegin;
    if (info->code == KOVDRAG_OVER && w == kOtherId) info->accept = g_acceptOther;
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// Two list boxes side by side in one parent: source_ can start a drag and receive one, other_ is a
// target only. Tests move the mouse through the session and then read what DragParent logged in
// g_seen.
class DragList : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    host_.Run([this] {
      HWND p = host_.parent();
      source_ = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 10, 10,
                             100, 120, p, HMENU(kSourceId), host_.instance(), nullptr);
      other_ = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 200, 10,
                            100, 120, p, HMENU(kOtherId), host_.instance(), nullptr);
      for (const char* t : {"copy", "run", "delete", "notify"})
        SendMessage(source_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      for (const char* t : {"first", "second"})
        SendMessage(other_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      // The cross differs from the arrow, so the current cursor shows whether the place under the
      // pointer accepts.
      cursor_ = LoadCursor(0, IDC_CROSS);
      // The job editor's action list (source and target) and a target.
      ASSERT_TRUE(KovGuiMakeDragList(source_, 37, cursor_, 0, kSourceId));
      ASSERT_TRUE(KovGuiMakeDragList(other_, KOVDRAG_TARGET, cursor_, 0, kOtherId));
    });
  }
  // The screen point in the middle of item i of a list.
  POINT Item(HWND list, int i) {
    POINT p{};
    host_.Run([&] {
      RECT r;
      // The rectangle is in the list's client coordinates, while the session's mouse calls take
      // screen positions, hence the conversion of its middle.
      SendMessage(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
      p = OnScreen(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
    return p;
  }
  HCURSOR Cursor() {
    HCURSOR c = 0;
    host_.Run([&] { c = GetCursor(); });
    return c;
  }
  std::vector<std::pair<WORD, WORD>> Codes() {
    std::vector<std::pair<WORD, WORD>> v;
    for (const Seen& s : g_seen) v.push_back({s.code, s.listId});
    return v;
  }
  Session s_;
  HostTask host_{s_, DragParent};
  HWND source_ = 0, other_ = 0;
  HCURSOR cursor_ = 0;
};

TEST_F(DragList, BeginOverAndDropFollowTheAnswers) {
  struct Case {
    const char* what;
    bool acceptBegin, acceptOther;
    std::vector<std::pair<WORD, WORD>> codes;
  } cases[] = {
      {"a refused begin ends the drag", false, true, {{KOVDRAG_BEGIN, kSourceId}}},
      {"an accepted drop",
       true,
       true,
       {{KOVDRAG_BEGIN, kSourceId}, {KOVDRAG_OVER, kOtherId}, {KOVDRAG_DROP, kOtherId}}},
      {"no drop where the last answer refused",
       true,
       false,
       {{KOVDRAG_BEGIN, kSourceId}, {KOVDRAG_OVER, kOtherId}}},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    g_acceptBegin = c.acceptBegin;
    g_acceptOther = c.acceptOther;
    // Item 1 is pressed, item 2 takes the pointer past the threshold, and the drag ends on the
    // second item of the other list. The expected codes hold no over for the stop on item 2: the
    // begin is followed directly by the over on other_.
    POINT press = Item(source_, 1), along = Item(source_, 2), over = Item(other_, 1);
    s_.MouseDown(press.x, press.y);
    s_.MouseMove(press.x + 2, press.y + 2);  // within the threshold: no drag yet
    s_.RunUntilIdle();
    EXPECT_TRUE(g_seen.empty()) << c.what;
    s_.MouseMove(along.x, along.y);
    s_.MouseMove(over.x, over.y);
    s_.RunUntilIdle();
    // A refused begin leaves no drag whose cursor could be checked. In an accepted one the cross
    // shows over a willing target and the arrow over one that refuses.
    if (c.acceptBegin) {
      EXPECT_EQ(Cursor(), c.acceptOther ? cursor_ : LoadCursor(0, IDC_ARROW)) << c.what;
    }
    s_.MouseUp(over.x, over.y);
    s_.RunUntilIdle();
    s_.Advance(2000);  // the next press is no double-click
    EXPECT_EQ(Codes(), c.codes) << c.what;
    // However the drag ended, its cursor must be gone and the capture released; otherwise later
    // mouse input would keep going to the list that holds it.
    EXPECT_NE(Cursor(), cursor_) << c.what;
    host_.Run([&] { EXPECT_EQ(GetCapture(), 0) << c.what; });
    // The source fields name the list where the drag began, also in the notifications that carry
    // the other list's id.
    for (const Seen& s : g_seen) {
      EXPECT_EQ(HWND(s.info.source), source_) << c.what;
      EXPECT_EQ(WORD(s.info.sourceId), kSourceId) << c.what;
    }
  }
}

TEST_F(DragList, NotificationsCarryTheItemThePointAndThePresetAnswer) {
  g_acceptBegin = g_acceptOther = true;
  POINT press = Item(source_, 0), over = Item(other_, 1);
  s_.MouseDown(press.x, press.y);
  // Ten pixels is past the drag threshold; the two pixels of the test above are within it.
  s_.MouseMove(press.x, press.y + 10);
  s_.MouseMove(over.x, over.y);
  s_.MouseUp(over.x, over.y);
  s_.RunUntilIdle();
  // One begin, one over and one drop, in this order.
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(int(g_seen[0].info.accept), 0);  // a begin starts refused
  EXPECT_EQ(HWND(g_seen[0].info.target), source_);
  const KOVDRAGINFO& drop = g_seen[2].info;
  EXPECT_EQ(HWND(drop.target), other_);
  EXPECT_EQ(int(drop.item), 1);
  EXPECT_EQ(int(drop.point.x), int(over.x));
  EXPECT_EQ(int(drop.point.y), int(over.y));
  // An over starts with the last answer, so a handler that leaves it keeps it.
  EXPECT_EQ(g_seen[1].code, KOVDRAG_OVER);
  EXPECT_EQ(int(g_seen[1].info.accept), 1);
  // The item in a notification must match what the lookup returns for the same point. The cast
  // makes the field signed like that result, which uses -1 for no item.
  host_.Run([&] { EXPECT_EQ(KovGuiListItemFromPoint(other_, drop.point), int16_t(drop.item)); });
}

TEST_F(DragList, ItemFromPoint) {
  host_.Run([&] {
    RECT r;
    SendMessage(source_, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    // Points are worked out from the real row height. With four items, 3 * h + 1 falls in item 3,
    // and 4 * h + 1 lies inside the list box but below its last row.
    int h = r.bottom - r.top;
    struct Case {
      const char* what;
      int x, y;  // client coordinates of the source list
      int top;   // LB_SETTOPINDEX first
      int item;
    } cases[] = {
        {"first item", 5, 1, 0, 0},
        {"last item", 5, 3 * h + 1, 0, 3},
        {"below the last item", 5, 4 * h + 1, 0, -1},
        {"left of the list", -3, 1, 0, -1},
        {"scrolled", 5, 1, 2, 2},
    };
    for (const Case& c : cases) {
      // With item 2 scrolled to the top, the point (5, 1) that gave item 0 now gives 2: the result
      // counts from the start of the list, not from the first visible row.
      SendMessage(source_, LB_SETTOPINDEX, WPARAM(c.top), 0);
      EXPECT_EQ(KovGuiListItemFromPoint(source_, OnScreen(source_, c.x, c.y)), c.item) << c.what;
    }
    EXPECT_EQ(KovGuiListItemFromPoint(0, POINT{0, 0}), -1);
    EXPECT_FALSE(KovGuiMakeDragList(host_.parent(), 1, 0, 0, 1));  // not a list box
  });
}

}  // namespace
