// Type-ahead through the owner's text source on a list without strings.
#include "kovgui_fixture.h"

namespace {

using kovguitest::HostTask;
using win16::testing::Session;

const char* const kNames[] = {"alpha", "Bravo", "beta", "charlie"};

// Finds the name by the item's data, not by its position in the list. lstrcpyn keeps the copy
// within size, its ending zero included, and the returned length is that of the possibly shortened
// text.
int16_t Text(HWND list, int16_t index, LPSTR out, int16_t size) {
  LRESULT data = SendMessage(list, LB_GETITEMDATA, WPARAM(index), 0);
  lstrcpyn(out, kNames[data], size);
  return int16_t(lstrlen(out));
}

TEST(KovGuiListTextSource, ATypedLetterSelectsTheNextItemThatBeginsWithIt) {
  Session s;
  HostTask host(s);
  HWND list = 0;
  host.Run([&] {
    list = CreateWindow("LISTBOX", "",
                        WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOTIFY,
                        10, 10, 100, 80, host.parent(), HMENU(114), host.instance(), nullptr);
    // An owner-drawn list without LBS_HASSTRINGS stores lParam itself as the item's data, so the
    // items hold 0 to 3 and no text.
    for (LPARAM i = 0; i < 4; ++i) SendMessage(list, LB_ADDSTRING, 0, i);
    ASSERT_TRUE(KovGuiListSetTextSource(list, Text));
    SetFocus(list);
  });
  std::vector<int> selected;
  for (char c : std::string("bbBcz")) {
    s.Char(uint16_t(c));
    s.RunUntilIdle();
    host.Run([&] {
      int only = -1, count = int(SendMessage(list, LB_GETSELCOUNT, 0, 0));
      for (int i = 0; i < 4; ++i)
        if (SendMessage(list, LB_GETSEL, i, 0) > 0) only = i;
      // Records the selected index when exactly one item is selected, else minus the count, so a
      // letter that added to the selection would show up.
      selected.push_back(count == 1 ? only : -count);
    });
  }
  // b, b again (the next), B wraps to the first b, c, z finds nothing.
  EXPECT_EQ(selected, (std::vector<int>{1, 2, 1, 3, 3}));
  int changes = 0;
  for (const auto& c : kovguitest::g_commands) changes += c.id == 114 && c.code == LBN_SELCHANGE;
  // Five letters but four changes: z matches nothing and sends no notice.
  EXPECT_EQ(changes, 4);
  EXPECT_FALSE(KovGuiListSetTextSource(0, Text));
}

}  // namespace
