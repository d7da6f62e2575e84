// The keyboard driver's tables: virtual key to scan code and back, and the
// key names that key assignments show, built from the same scan codes the
// scripted key messages carry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

using win16::testing::Session;

namespace {

constexpr uint16_t kComma = 0xBC, kPeriod = 0xBE, kMinus = 0xBD, kEquals = 0xBB, kLBracket = 0xDB,
                   kRBracket = 0xDD;
constexpr LONG kExtended = LONG(1) << 24;

LONG KeyParam(uint16_t vk, bool extended) {
  return LONG(MapVirtualKey(vk, 0)) << 16 | (extended ? kExtended : 0);
}

std::string Name(LONG lParam) {
  char buf[64];
  int n = GetKeyNameText(lParam, buf, sizeof buf);
  EXPECT_EQ(n, int(strlen(buf)));
  return buf;
}

// Every key an accelerator table of the editor binds: its scan code, and
// the virtual key that scan code maps back to (a keypad key maps back to the
// cursor key it doubles as).
TEST(KeyboardTables, EveryAcceleratorKeyHasItsScanCodeBothWays) {
  struct Case {
    uint16_t vk;
    UINT scan;
    uint16_t back;
  } const cases[] = {
      {VK_F1, 0x3B, VK_F1},
      {VK_F10, 0x44, VK_F10},
      {VK_F11, 0x57, VK_F11},
      {VK_F12, 0x58, VK_F12},
      {VK_NUMPAD0, 0x52, VK_INSERT},
      {VK_NUMPAD5, 0x4C, VK_CLEAR},
      {VK_NUMPAD9, 0x49, VK_PRIOR},
      {VK_MULTIPLY, 0x37, VK_MULTIPLY},
      {VK_ADD, 0x4E, VK_ADD},
      {VK_SUBTRACT, 0x4A, VK_SUBTRACT},
      {VK_DECIMAL, 0x53, VK_DELETE},
      {VK_INSERT, 0x52, VK_INSERT},
      {VK_DELETE, 0x53, VK_DELETE},
      {VK_HOME, 0x47, VK_HOME},
      {VK_END, 0x4F, VK_END},
      {VK_PRIOR, 0x49, VK_PRIOR},
      {VK_NEXT, 0x51, VK_NEXT},
      {VK_UP, 0x48, VK_UP},
      {VK_DOWN, 0x50, VK_DOWN},
      {VK_LEFT, 0x4B, VK_LEFT},
      {VK_RIGHT, 0x4D, VK_RIGHT},
      {kComma, 0x33, kComma},
      {kPeriod, 0x34, kPeriod},
      {kMinus, 0x0C, kMinus},
      {kEquals, 0x0D, kEquals},
      {kLBracket, 0x1A, kLBracket},
      {kRBracket, 0x1B, kRBracket},
      {VK_TAB, 0x0F, VK_TAB},
      {VK_RETURN, 0x1C, VK_RETURN},
      {VK_BACK, 0x0E, VK_BACK},
      {VK_ESCAPE, 0x01, VK_ESCAPE},
      {VK_SHIFT, 0x2A, VK_SHIFT},
      {VK_CONTROL, 0x1D, VK_CONTROL},
      {VK_MENU, 0x38, VK_MENU},
      {'A', 0x1E, 'A'},
      {'Z', 0x2C, 'Z'},
      {'1', 0x02, '1'},
      {'0', 0x0B, '0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapVirtualKey(c.vk, 0), c.scan) << std::hex << c.vk;
    EXPECT_EQ(MapVirtualKey(c.scan, 1), c.back) << std::hex << c.vk;
  }
  // All letters and digits, each on a scan code of its own.
  std::vector<UINT> scans;
  for (uint16_t vk : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    UINT scan = MapVirtualKey(vk, 0);
    EXPECT_NE(scan, 0u) << char(vk);
    EXPECT_EQ(MapVirtualKey(scan, 1), vk) << char(vk);
    for (UINT seen : scans) EXPECT_NE(seen, scan) << char(vk);
    scans.push_back(scan);
  }
  // No such key, scan code or map type.
  EXPECT_EQ(MapVirtualKey(0x07, 0), 0u);
  EXPECT_EQ(MapVirtualKey(0x1E1E, 0), 0u);
  EXPECT_EQ(MapVirtualKey(0x7F, 1), 0u);
  EXPECT_EQ(MapVirtualKey(0x1E, 7), 0u);
}

TEST(KeyboardTables, KeyNamesTellTheCursorBlockFromTheKeypad) {
  struct Case {
    LONG lParam;
    const char* name;
  } const cases[] = {
      {KeyParam(VK_PRIOR, true), "Page Up"},
      {KeyParam(VK_NUMPAD9, false), "Num 9"},
      {KeyParam(VK_NEXT, true), "Page Down"},
      {KeyParam(VK_NUMPAD3, false), "Num 3"},
      {KeyParam(VK_HOME, true), "Home"},
      {KeyParam(VK_END, true), "End"},
      {KeyParam(VK_UP, true), "Up"},
      {KeyParam(VK_LEFT, true), "Left"},
      {KeyParam(VK_INSERT, true), "Insert"},
      {KeyParam(VK_NUMPAD0, false), "Num 0"},
      {KeyParam(VK_DELETE, true), "Delete"},
      {KeyParam(VK_DECIMAL, false), "Num Del"},
      {KeyParam(VK_MULTIPLY, false), "Num *"},
      {KeyParam(VK_ADD, false), "Num +"},
      {KeyParam(VK_SUBTRACT, false), "Num -"},
      {KeyParam(VK_NUMPAD5, false), "Num 5"},
      {KeyParam(VK_CONTROL, false), "Ctrl"},
      {KeyParam(VK_SHIFT, false), "Shift"},
      {KeyParam(VK_MENU, false), "Alt"},
      {KeyParam(VK_CONTROL, true), "Right Ctrl"},
      {KeyParam(VK_F1, false), "F1"},
      {KeyParam(VK_F12, false), "F12"},
      {KeyParam(VK_TAB, false), "Tab"},
      {KeyParam(VK_RETURN, false), "Enter"},
      {KeyParam(VK_BACK, false), "Backspace"},
      {KeyParam(VK_ESCAPE, false), "Esc"},
      {KeyParam(VK_SPACE, false), "Space"},
      {KeyParam('A', false), "A"},
      {KeyParam('7', false), "7"},
      {KeyParam(kComma, false), ","},
      {KeyParam(kPeriod, false), "."},
      {KeyParam(kMinus, false), "-"},
      {KeyParam(kEquals, false), "="},
      {KeyParam(kLBracket, false), "["},
      {KeyParam(kRBracket, false), "]"},
      // The repeat count and the other flag bits do not matter; bit 25 asks
      // for one name for both Ctrl keys and both Shift keys.
      {KeyParam(VK_PRIOR, true) | LONG(0xC0000003), "Page Up"},
      {KeyParam(VK_CONTROL, true) | (LONG(1) << 25), "Ctrl"},
      {LONG(0x36) << 16, "Right Shift"},
      {LONG(0x36) << 16 | (LONG(1) << 25), "Shift"},
      // No key has these scan codes.
      {0, ""},
      {LONG(0x7F) << 16, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Name(c.lParam), c.name) << std::hex << c.lParam;
}

TEST(KeyboardTables, KeyNameCopiesOnlyWhatTheBufferHolds) {
  char buf[8];
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetKeyNameText(KeyParam(VK_NEXT, true), buf, 5), 4);
  EXPECT_STREQ(buf, "Page");
  EXPECT_EQ(buf[5], 'x');
  EXPECT_EQ(GetKeyNameText(KeyParam(VK_NEXT, true), buf, 1), 0);
  EXPECT_STREQ(buf, "");
  buf[0] = 'x';
  EXPECT_EQ(GetKeyNameText(KeyParam(VK_NEXT, true), buf, 0), 0);
  EXPECT_EQ(GetKeyNameText(KeyParam(VK_NEXT, true), buf, -3), 0);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(GetKeyNameText(KeyParam(VK_NEXT, true), nullptr, 8), 0);
}

// A key message's own lParam names its key: the scripted input sets the
// extended bit for the cursor block and not for the keypad.
TEST(KeyboardTables, KeyMessagesNameTheirKeys) {
  Session s;
  std::vector<std::string> names;
  s.StartTask("K", "C:\\K.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    MSG m;
    while (GetMessage(&m, 0, 0, 0))
      if (m.message == WM_KEYDOWN) names.push_back(Name(LONG(m.lParam)));
    return 0;
  });
  s.RunUntilIdle();
  for (uint16_t vk :
       std::initializer_list<uint16_t>{VK_PRIOR, VK_NUMPAD9, VK_DELETE, VK_DECIMAL, VK_LEFT,
                                       VK_NUMPAD4, VK_CONTROL, uint16_t('Q')}) {
    s.KeyDown(vk);
    s.KeyUp(vk);
  }
  s.RunUntilIdle();
  EXPECT_EQ(names, (std::vector<std::string>{"Page Up", "Num 9", "Delete", "Num Del", "Left",
                                             "Num 4", "Ctrl", "Q"}));
}

}  // namespace
