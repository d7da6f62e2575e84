// Shared pieces of the benchmarks: timing by medians of several runs, a
// peer program run without a shell, and the report lines that every
// benchmark prints.
//
//   <bench>: <what> = <value> <unit>
//   <bench>: <what> ours/peer = <ratio> (ours <x> ms, peer <y> ms, median of <n>)
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

inline double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Median wall time of `runs` calls of `fn`, in milliseconds.
inline double MedianMs(int runs, const std::function<void()>& fn) {
  std::vector<double> t;
  for (int i = 0; i < std::max(runs, 1); ++i) {
    double start = NowMs();
    fn();
    t.push_back(NowMs() - start);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Runs a peer program (searched on the host PATH) with its standard output
// sent to `outPath`; the time it took in milliseconds, or -1 when it could
// not start or did not exit 0 (or up to `maxExit`: diff says 1 for files
// that differ). No shell sees the arguments.
inline double RunPeerMs(const std::vector<std::string>& argv,
                        const std::string& outPath = "/dev/null", int maxExit = 0) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  double start = NowMs();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  double took = NowMs() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) <= maxExit ? took : -1;
}

// Median of `runs` runs of a peer; -1 when any run failed.
inline double MedianPeerMs(int runs, const std::vector<std::string>& argv,
                           const std::string& outPath = "/dev/null", int maxExit = 0) {
  bool failed = false;
  double m = MedianMs(runs, [&] { failed = failed || RunPeerMs(argv, outPath, maxExit) < 0; });
  return failed ? -1 : m;
}

// A xorshift step: the same input on every run, without a library.
inline uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

inline void PrintValue(const char* benchName, const std::string& what, double value,
                       const char* unit) {
  std::printf("%s: %s = %.4g %s\n", benchName, what.c_str(), value, unit);
  std::fflush(stdout);
}

// The closing line of a comparison. A peer that failed is reported as such
// (and the benchmark should exit non-zero).
inline bool PrintRatio(const char* benchName, const std::string& what, double oursMs, double peerMs,
                       int runs) {
  if (peerMs <= 0) {
    std::printf("%s: %s ours/peer = n/a (ours %.4g ms, peer failed)\n", benchName, what.c_str(),
                oursMs);
    std::fflush(stdout);
    return false;
  }
  std::printf("%s: %s ours/peer = %.3g (ours %.4g ms, peer %.4g ms, median of %d)\n", benchName,
              what.c_str(), oursMs / peerMs, oursMs, peerMs, runs);
  std::fflush(stdout);
  return true;
}

}  // namespace bench
