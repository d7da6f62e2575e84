// Background ticks on the virtual clock, driven by VWRBACKGROUND from the
// host task as an idle loop would, and the version handshake.
#include <cstring>
#include <string>
#include <vector>

#include "kovgui7.h"
#include "kovutil7.h"
#include "viewer_fixture.h"

namespace {

using namespace vwrtest;

// The cast is unchecked, so T must match the export's real signature. Going through void (*)()
// uses the function type that GCC's cast-function-type warning accepts for such conversions.
template <typename T>
T As(FARPROC f) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(f));
}

// Ticks heard by the tick windows: "<value>@<ms since the start>".
std::vector<std::string> g_ticks;
DWORD g_start = 0;

// The lParam brings back the value the slot was registered with, so tests that share this one
// window class can tell by number which registration ticked. The time is read on delivery, not on
// registration.
LRESULT TickProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == VWRM_TICK)
    g_ticks.push_back(std::to_string(DWORD(lp)) + "@" + std::to_string(GetTickCount() - g_start));
  return DefWindowProc(w, msg, wp, lp);
}

// The session is declared before the host because members are built in that order and the host
// needs it; destruction then runs the other way round.
struct Ticks : ::testing::Test {
  Session s;
  Host h{s};
  HWND display = 0;

  void SetUp() override {
    // The list is a global and outlives the fixture, so ticks of an earlier test would otherwise
    // show up in this one.
    g_ticks.clear();
    display = h.Display();
    h.Run([&] {
      WNDCLASS wc{};
      wc.lpfnWndProc = TickProc;
      wc.hInstance = GetWindowWord(h.frame, GWW_HINSTANCE);
      wc.lpszClassName = "TickTarget";
      RegisterClass(&wc);
      // Taken last, so that the time spent creating the display window does not count towards the
      // offsets in the expected strings.
      g_start = GetTickCount();
    });
  }

  // The window is created inside the host task, which makes that task its owner. Info reads the
  // owner back with GetWindowTask, and the slots are matched by window and task.
  HWND Target() {
    HWND w = 0;
    h.Run([&] {
      w = CreateWindow("TickTarget", "", WS_POPUP, 0, 0, 1, 1, 0, 0,
                       GetWindowWord(h.frame, GWW_HINSTANCE), nullptr);
    });
    return w;
  }

  static VWRTICKINFO Info(HWND w, DWORD interval, DWORD value, WORD oneShot = 0) {
    VWRTICKINFO t{};
    t.size = sizeof t;
    t.window = w;
    t.task = GetWindowTask(w);
    t.interval = interval;
    t.oneShot = oneShot;
    t.value = value;
    return t;
  }

  // The record goes by pointer, so a query's answer lands in the caller's own structure. Run has
  // finished the call by the time r is returned.
  LRESULT Send(UINT msg, VWRTICKINFO* t) {
    LRESULT r = 0;
    h.Run([&] { r = SendMessage(display, msg, 0, LPARAM(t)); });
    return r;
  }

  LRESULT Register(HWND w, DWORD interval, DWORD value, WORD oneShot = 0) {
    VWRTICKINFO t = Info(w, interval, value, oneShot);
    return Send(VWRM_TICKREGISTER, &t);
  }

  // One pass of the idle loop; `stale` passes a message time of 0.
  WORD Background(bool stale = true) {
    WORD r = 0;
    // Run lets the session settle after the pass, so ticks it caused are in g_ticks when this
    // returns.
    h.Run([&] {
      MSG m{};
      m.time = stale ? 0 : GetMessageTime();
      r = VWRBACKGROUND(&m);
    });
    return r;
  }

  // Advances in steps of `step` ms to `until` ms after the start, calling
  // the idle loop after each step.
  void RunIdle(DWORD until, DWORD step = 10) {
    // The end is a time since g_start, not a duration: RunIdle(260) followed by RunIdle(500) goes
    // on from 260. Ticks can only fall on multiples of the step.
    while (s.Now() - g_start < until) {
      s.Advance(step);
      Background();
    }
  }
};

// With steps of 10 ms, an interval of 100 is not yet exceeded at 100, so the first tick comes at
// 110. Counting restarts there, giving 220, and the next would be 330, past the end at 260. The
// one-shot of 50 fires at 60 and then gives up its slot.
TEST_F(Ticks, IntervalsAndAOneShotOnTheVirtualClock) {
  HWND a = Target(), b = Target();
  ASSERT_EQ(Register(a, 100, 1), 1);
  ASSERT_EQ(Register(b, 50, 2, 1), 1);
  EXPECT_EQ(Background(), 0) << "a new registration is not due at once, however old the message";
  RunIdle(260);
  EXPECT_EQ(g_ticks, (std::vector<std::string>{"2@60", "1@110", "1@220"}))
      << "a tick comes when more than the interval has passed";
  VWRTICKINFO q = Info(b, 0, 0);
  EXPECT_EQ(Send(VWRM_TICKQUERY, &q), 0) << "the one-shot's slot is free";
  q = Info(a, 0, 0);
  EXPECT_EQ(Send(VWRM_TICKQUERY, &q), 1);
  EXPECT_EQ(q.size, 22);
  EXPECT_EQ(q.active, 1);
  EXPECT_EQ(q.interval, 100u);
  EXPECT_EQ(q.lastTick - g_start, 220u);
  EXPECT_EQ(Send(VWRM_TICKUNREGISTER, &q), 1);
  EXPECT_EQ(Send(VWRM_TICKUNREGISTER, &q), 0);
  RunIdle(500);
  EXPECT_EQ(g_ticks.size(), 3u) << "no tick after unregistering";
}

TEST_F(Ticks, TwentySlotsOneForEachWindowAndAGoneWindowsSlotReused) {
  std::vector<HWND> windows;
  for (int i = 0; i < 21; ++i) windows.push_back(Target());
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Register(windows[size_t(i)], 1000, DWORD(i)), 1) << i;
  EXPECT_EQ(Register(windows[20], 1000, 20), 0) << "the 21st is refused";
  // The new interval and value replace the old ones: 30 ms are exceeded first at 40, and the value
  // heard is 33 instead of 3. The other slots wait 1000 ms and stay silent.
  EXPECT_EQ(Register(windows[3], 30, 33), 1) << "the same window and task keep one slot";
  h.Run([&] { DestroyWindow(windows[5]); });
  EXPECT_EQ(Register(windows[20], 1000, 20), 1) << "a gone window's slot is taken";
  RunIdle(40);
  EXPECT_EQ(g_ticks, (std::vector<std::string>{"33@40"}));
  EXPECT_EQ(Register(0x7777, 10, 1), 0) << "no window, no slot";
}

TEST_F(Ticks, AQueryCopiesAtMostTheSlotAndOnlyWhatTheSizeWordAsks) {
  HWND a = Target();
  ASSERT_EQ(Register(a, 70, 5), 1);
  // The guard bytes directly follow the record, so a copy that trusted the size of 200 would
  // overwrite them.
  struct {
    VWRTICKINFO t;
    uint8_t after[8];
  } big{};
  big.t = Info(a, 0, 0);
  big.t.size = 200;
  std::memset(big.after, 0xAB, sizeof big.after);
  EXPECT_EQ(Send(VWRM_TICKQUERY, &big.t), 1);
  EXPECT_EQ(big.t.interval, 70u);
  for (uint8_t b : big.after) EXPECT_EQ(b, 0xAB) << "nothing past the 22 bytes";
  VWRTICKINFO small = Info(a, 0, 0);
  // Four bytes reach just past the active word; interval lies beyond them and keeps the 0 that
  // Info put there.
  small.size = 4;
  EXPECT_EQ(Send(VWRM_TICKQUERY, &small), 1);
  EXPECT_EQ(small.size, 22) << "the slot's size word";
  EXPECT_EQ(small.active, 1);
  EXPECT_EQ(small.interval, 0u) << "only 4 bytes copied";
}

TEST_F(Ticks, NoTickWhileAMessageWaitsOrForAnotherTask) {
  HWND a = Target();
  ASSERT_EQ(Register(a, 20, 9), 1);
  s.Advance(50);
  WORD r = 1;
  h.Run([&] {
    // The message stays queued during the call below, since the host's loop runs again only after
    // this lambda returns. The tick is overdue (50 ms against 20) and is held back by the queue
    // alone.
    PostMessage(h.frame, WM_USER + 77, 0, 0);
    MSG m{};
    r = VWRBACKGROUND(&m);
  });
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(g_ticks.empty());
  EXPECT_EQ(Background(), 1) << "once the queue is empty";
  EXPECT_EQ(g_ticks, (std::vector<std::string>{"9@50"}));
  // A slot of another task (window and task make the pair) is served only
  // by that task's idle loop.
  VWRTICKINFO other = Info(a, 20, 8);
  // Same window, different task, hence a second slot. At 100 ms both are overdue, yet only value 9
  // is heard.
  other.task = HTASK(other.task + 1);
  EXPECT_EQ(Send(VWRM_TICKREGISTER, &other), 1);
  s.Advance(50);
  EXPECT_EQ(Background(), 1);
  EXPECT_EQ(g_ticks, (std::vector<std::string>{"9@50", "9@100"}));
}

// The callback's 99 differs from the checks' own answers 0, 1 and -1, so seeing it proves that the
// callback ran and its result was passed on.
struct Handshake {
  static inline std::vector<std::string> calls;
  static int16_t Callback(HINSTANCE, const KOVVERSIONRECORD* given, const KOVVERSIONRECORD* own) {
    calls.push_back(std::to_string(given->build) + "<" + std::to_string(own->build));
    return 99;
  }
};

TEST(VersionHandshake, BuildsAreComparedAsNumbers) {
  Session s;
  Host h(s);
  h.Run([&] {
    // Major, minor and build count in that order: 6.9.99 is older than 7.0.52 despite its higher
    // build. Build 100 must be newer than 52, though as text "100" sorts before "52".
    struct Case {
      WORD major, minor, build;
      int16_t answer;
      const char* calls;
    } cases[] = {
        {7, 0, 51, 99, "51<52"}, {7, 0, 52, 0, ""}, {7, 0, 100, 1, ""},
        {6, 9, 99, 99, "99<52"}, {7, 1, 0, 1, ""},  {8, 0, 0, 1, ""},
    };
    for (const Case& c : cases) {
      Handshake::calls.clear();
      KOVVERSIONRECORD r{};
      r.majorVersion = c.major;
      r.minorVersion = c.minor;
      r.build = c.build;
      EXPECT_EQ(KOVVWRCHECKVERSION(&r, Handshake::Callback), c.answer) << c.build;
      // Joined into one string, an unwanted call shows as a non-empty text and a repeated one as a
      // doubled text.
      std::string seen;
      for (const std::string& x : Handshake::calls) seen += x;
      EXPECT_EQ(seen, c.calls) << c.build << ": the libraries agree with the engine's record";
    }
    KOVVERSIONRECORD old{};
    old.majorVersion = 7;
    old.build = 51;
    // An older record with no callback to ask gives -1, as does a missing record.
    EXPECT_EQ(KOVVWRCHECKVERSION(&old, nullptr), -1);
    EXPECT_EQ(KOVVWRCHECKVERSION(nullptr, Handshake::Callback), -1);
    // By the export table: CHECKVERSION at 2001, the build at 2000.
    auto check = As<int16_t (*)(const KOVVERSIONRECORD*, KOVVERSIONPROC)>(
        GetProcAddress(h.engine, MAKEINTRESOURCE(2001)));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check(&old, Handshake::Callback), 99);
    EXPECT_EQ(As<decltype(check)>(GetProcAddress(h.engine, "CHECKVERSION")), check);
    auto build = As<WORD (*)()>(GetProcAddress(h.engine, MAKEINTRESOURCE(2000)));
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build(), 52);
  });
}

TEST(VersionHandshake, TheLibrariesCheckTheirInterfaceLevel) {
  Session s;
  Host h(s);
  h.Run([&] {
    using Check = int16_t (*)(const KOVVERSIONRECORD*, KOVVERSIONPROC);
    struct Lib {
      const char* module;
      int ordinal;
    } libs[] = {{"KOVKRNL7.DLL", 2002}, {"KOVGUI7.DLL", 2001}, {"KOVUTIL7.DLL", 2001}};
    for (const Lib& l : libs) {
      // GetModuleHandle loads nothing, so the libraries must already be in memory through the
      // host. The ordinal differs between modules.
      auto check = As<Check>(GetProcAddress(GetModuleHandle(l.module), MAKEINTRESOURCE(l.ordinal)));
      ASSERT_NE(check, nullptr) << l.module;
      KOVVERSIONRECORD r{};
      r.majorVersion = 7;
      r.build = 52;
      EXPECT_EQ(check(&r, Handshake::Callback), 0) << l.module;
      r.build = 53;
      EXPECT_EQ(check(&r, Handshake::Callback), 1) << l.module;
      // The list is static, and the previous library's round leaves its "9<52" behind.
      Handshake::calls.clear();
      r.build = 9;
      EXPECT_EQ(check(&r, Handshake::Callback), 99) << l.module;
      EXPECT_EQ(Handshake::calls, (std::vector<std::string>{"9<52"})) << l.module;
      EXPECT_EQ(check(nullptr, Handshake::Callback), -1) << l.module;
    }
  });
}

}  // namespace
