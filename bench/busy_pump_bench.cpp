// A task that pumps its message queue after every 20 steps of work, as the
// script runtime's run loop does, under the host clock. The pump is a busy
// poll (win16::BusyPoll), so it should cost no sleep: the peer is the same
// work loop in the same kind of task without pumping, and ours/peer near 1
// shows the pumping is cheap. For contrast it also prints how fast the
// same loop goes when its poll is not marked busy (each such poll waits
// for the host clock to move).
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

constexpr const char* kName = "busy_pump";
constexpr int kStepsPerPump = 20;
constexpr int kRuns = 5;

// One step of work: a short run of arithmetic the compiler cannot drop.
volatile uint32_t g_sink = 0;
void Step() {
  uint32_t x = g_sink + 0x9E3779B9u;
  for (int i = 0; i < 64; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
  }
  g_sink = x;
}

// `steps` steps, pumping after every kStepsPerPump when `pump`.
void Work(int steps, bool pump, bool busy) {
  MSG m;
  for (int i = 1; i <= steps; ++i) {
    Step();
    if (!pump || i % kStepsPerPump) continue;
    if (busy) win16::BusyPoll();
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
}

// Runs the loop as a session task until it ends; wall milliseconds.
double RunInSession(win16::testing::Session& s, int steps, bool pump, bool busy) {
  double start = bench::NowMs();
  s.StartTask("PUMP", "C:\\PUMP.EXE", [=](HINSTANCE, HINSTANCE, char*, int) {
    Work(steps, pump, busy);
    return 0;
  });
  s.RunHostLoop(nullptr);
  return bench::NowMs() - start;
}

}  // namespace

int main() {
  win16::testing::BootOptions options;
  options.hostClock = true;
  win16::testing::Session s(options);

  const int steps = 400000;
  const int pumps = steps / kStepsPerPump;
  double peer = bench::MedianMs(kRuns, [&] { RunInSession(s, steps, false, false); });
  double ours = bench::MedianMs(kRuns, [&] { RunInSession(s, steps, true, true); });
  if (ours <= 0) ours = 1e-3;
  bench::PrintValue(kName, "busy pumps per ms", pumps / ours, "pumps/ms");
  bench::PrintValue(kName, "steps per ms, pumping every 20", steps / ours, "steps/ms");
  bench::PrintValue(kName, "steps per ms, not pumping (peer)", steps / std::max(peer, 1e-3),
                    "steps/ms");

  // Unmarked polls wait for the host clock: a short run is enough to see it.
  const int slowSteps = 100 * kStepsPerPump;
  double slow = RunInSession(s, slowSteps, true, false);
  bench::PrintValue(kName, "unmarked pumps per ms", (slowSteps / kStepsPerPump) / slow, "pumps/ms");

  bool ok = bench::PrintRatio(
      kName, "20-step loop pumping (busy poll) vs the same loop not pumping", ours, peer, kRuns);
  return ok && s.Failures().empty() ? 0 : 1;
}
