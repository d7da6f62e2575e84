// Scripted keyboard input: the key messages and their lParam bits, key
// state as injected and as read, and the characters TranslateMessage makes.
// No window has the focus here, so keys go to the first task.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

using win16::testing::Session;

namespace {

// A gate message: the task's first GetMessage asks for this value alone, so injected keys stay
// unread until the test posts it.
constexpr UINT kGo = WM_USER + 9;

// lParam is unsigned so that expected values with bit 31 set, such as 0xC01E0001, fit the braces
// without narrowing.
struct KeyMsg {
  UINT msg;
  WPARAM wParam;
  uint32_t lParam;
  bool operator==(const KeyMsg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const KeyMsg& k) {
  return os << std::hex << "{" << k.msg << "," << k.wParam << "," << k.lParam << "}";
}

// A task that records every key message (and, translated, every character).
struct Recorder {
  std::vector<KeyMsg> keys;
  std::string chars;
  std::string sysChars;
  bool translate = false;
  int operator()() {
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
      // WM_CHAR and WM_SYSCHAR lie inside the WM_KEYFIRST to WM_KEYLAST range, so they must be
      // tested first or characters would land in keys.
      if (m.message == WM_CHAR)
        chars += char(m.wParam);
      else if (m.message == WM_SYSCHAR)
        sysChars += char(m.wParam);
      else if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
        keys.push_back({m.message, m.wParam, uint32_t(m.lParam)});
      // The character is queued as a message of its own, which a later GetMessage of this loop
      // picks up.
      if (translate) TranslateMessage(&m);
    }
    return 0;
  }
};

TEST(SchedInput, KeyMessagesCarryRepeatScanAltPreviousAndTransitionBits) {
  Session s;
  Recorder r;
  s.StartTask("K", "C:\\K.EXE", [&](HINSTANCE, HINSTANCE, char*, int) { return r(); });
  s.RunUntilIdle();
  s.KeyDown('A');
  s.KeyDown('A', true, 3);
  s.KeyUp('A');
  s.KeyDown(VK_MENU);
  s.KeyDown('F');
  s.KeyUp('F');
  s.KeyUp(VK_MENU);
  s.KeyDown(VK_F10);
  s.KeyUp(VK_F10);
  s.RunUntilIdle();
  // The low word is the repeat count, bits 16 to 23 the scan code; bit 29 means Alt is down, bit
  // 30 that the key was down before, bit 31 that it goes up. So 0x401E0003 is scan code 0x1E held
  // with a count of 3. Alt's own release has bit 29 clear, and F10 is a system key even without
  // Alt.
  std::vector<KeyMsg> want = {
      {WM_KEYDOWN, 'A', 0x001E0001},      {WM_KEYDOWN, 'A', 0x401E0003},
      {WM_KEYUP, 'A', 0xC01E0001},        {WM_SYSKEYDOWN, VK_MENU, 0x20380001},
      {WM_SYSKEYDOWN, 'F', 0x20210001},   {WM_SYSKEYUP, 'F', 0xE0210001},
      {WM_SYSKEYUP, VK_MENU, 0xC0380001}, {WM_SYSKEYDOWN, VK_F10, 0x00440001},
      {WM_SYSKEYUP, VK_F10, 0xC0440001},
  };
  EXPECT_EQ(r.keys, want);
}

// GetAsyncKeyState follows injection, GetKeyState follows what the task
// has read.
TEST(SchedInput, AsyncStateFollowsInjectionKeyStateFollowsReading) {
  Session s;
  HTASK t = s.StartTask("K", "C:\\K.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    MSG m;
    GetMessage(&m, 0, kGo, kGo);  // leaves the keys unread
    while (GetMessage(&m, 0, 0, 0)) {
    }
    return 0;
  });
  s.RunUntilIdle();
  s.KeyDown(VK_SHIFT);
  s.KeyDown('Q');
  s.KeyUp('Q');
  s.KeyDown(VK_CAPITAL);
  s.KeyUp(VK_CAPITAL);
  std::vector<int> seen;
  // Runs inside the task because GetKeyState answers for the calling task, which is still held at
  // the gate here.
  s.RunInTask(t, [&] {
    seen.push_back(GetAsyncKeyState(VK_SHIFT));  // down and pressed
    seen.push_back(GetAsyncKeyState(VK_SHIFT));  // down
    seen.push_back(GetAsyncKeyState('Q'));       // released, but pressed since
    seen.push_back(GetAsyncKeyState('Q'));       // nothing
    seen.push_back(GetKeyState(VK_SHIFT));       // not read yet
    seen.push_back(GetKeyState(VK_CAPITAL));
  });
  // Opens the gate: the second loop reads the waiting keys, which brings the task's own key state
  // up to date.
  ASSERT_TRUE(PostAppMessage(t, kGo, 0, 0));
  s.RunUntilIdle();
  BYTE state[256] = {};
  s.RunInTask(t, [&] {
    seen.push_back(GetKeyState(VK_SHIFT) < 0);
    seen.push_back(GetKeyState('Q') < 0);
    seen.push_back(GetKeyState(VK_CAPITAL));  // toggled, up
    GetKeyboardState(state);
  });
  // Reading clears the pressed-since bit, so Shift gives 0x8001 and then 0x8000, and Q gives 1 and
  // then 0. The int16_t casts match the sign-extended values in seen.
  EXPECT_EQ(seen, (std::vector<int>{int16_t(0x8001), int16_t(0x8000), 1, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(state[VK_SHIFT] & 0x80, 0x80);
  EXPECT_EQ(state[VK_CAPITAL], 0x01);
}

struct CharCase {
  const char* name;
  std::function<void(Session&)> script;
  std::string chars;
  std::string sysChars;
};

class SchedTranslate : public ::testing::TestWithParam<CharCase> {};

TEST_P(SchedTranslate, KeysBecomeCharacters) {
  Session s;
  Recorder r;
  r.translate = true;
  s.StartTask("K", "C:\\K.EXE", [&](HINSTANCE, HINSTANCE, char*, int) { return r(); });
  s.RunUntilIdle();
  GetParam().script(s);
  s.RunUntilIdle();
  EXPECT_EQ(r.chars, GetParam().chars);
  EXPECT_EQ(r.sysChars, GetParam().sysChars);
}

// The modifier goes down first and up last, so it is held for both messages of the key.
void Chord(Session& s, uint16_t mod, uint16_t vk) {
  s.KeyDown(mod);
  s.KeyDown(vk);
  s.KeyUp(vk);
  s.KeyUp(mod);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchedTranslate,
    ::testing::Values(
        CharCase{"Text", [](Session& s) { s.TypeText("aZ1! ;:'\"[{/?`~=+-_,<.>\\|"); },
                 "aZ1! ;:'\"[{/?`~=+-_,<.>\\|", ""},
        CharCase{"Controls",
                 [](Session& s) {
                   for (uint16_t vk : {VK_RETURN, VK_BACK, VK_TAB, VK_ESCAPE}) {
                     s.KeyDown(vk);
                     s.KeyUp(vk);
                   }
                 },
                 "\r\b\t\x1b", ""},
        CharCase{"CapsLockInvertsShiftForLetters",
                 [](Session& s) {
                   // A full press leaves Caps Lock toggled: A alone gives 'A', B with Shift gives
                   // 'b', and the digit stays '1'.
                   s.KeyDown(VK_CAPITAL);
                   s.KeyUp(VK_CAPITAL);
                   s.KeyDown('A');
                   s.KeyUp('A');
                   Chord(s, VK_SHIFT, 'B');
                   s.KeyDown('1');
                   s.KeyUp('1');
                 },
                 "Ab1", ""},
        CharCase{"CtrlLetters",
                 [](Session& s) {
                   // The control code is the letter less 0x40: 'C' is 0x43 and gives 0x03, 'Z' is
                   // 0x5A and gives 0x1A.
                   Chord(s, VK_CONTROL, 'C');
                   Chord(s, VK_CONTROL, 'Z');
                 },
                 "\x03\x1a", ""},
        CharCase{"AltLetterIsASystemCharacter", [](Session& s) { Chord(s, VK_MENU, 'X'); }, "",
                 "x"},
        CharCase{"KeysWithoutCharacters",
                 [](Session& s) {
                   for (uint16_t vk : {VK_F1, VK_LEFT, VK_SHIFT, VK_DELETE}) {
                     s.KeyDown(vk);
                     s.KeyUp(vk);
                   }
                 },
                 "", ""},
        CharCase{"CharEventsGoStraightThrough", [](Session& s) { s.Char(0xE9); }, "\xE9", ""}),
    [](const ::testing::TestParamInfo<CharCase>& i) { return std::string(i.param.name); });

}  // namespace
