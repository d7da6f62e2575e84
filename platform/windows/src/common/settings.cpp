/*
 * Keeps one settings object for the whole process, written field by field by the setters, and a
 * table of armed failures keyed by call name. Code under test asks ShouldFail with its own name,
 * and each ask moves that entry from counting down to failing. Only the failure table takes the
 * lock.
 */
#include "common/settings.h"

#include <map>
#include <mutex>

namespace win16 {
namespace {

struct Armed {
  int countdown;  // attempts left before failing starts
  int remaining;  // failing attempts left; 0 = unlimited
};

std::mutex& FailureLock() {
  static std::mutex m;
  return m;
}

std::map<std::string, Armed, std::less<>>& Failures() {
  static std::map<std::string, Armed, std::less<>> f;
  return f;
}

}  // namespace

SessionSettings& Settings() {
  static SessionSettings s;
  return s;
}

void SetReportedWindows(uint16_t windowsVersion, uint32_t winFlags) {
  Settings().windowsVersion = windowsVersion;
  Settings().winFlags = winFlags;
}

void SetReportedNetwork(bool installed) { Settings().networkInstalled = installed; }

void SetReportedDisketteDrives(int count) {
  Settings().disketteDrives = count < 0 ? 0 : count > 4 ? 4 : count;
}

void SetSessionUserName(std::string_view name) { Settings().userName = std::string(name); }

void InjectFailure(std::string_view call, int nth, int count) {
  std::lock_guard<std::mutex> g(FailureLock());
  // Arming a name again replaces its earlier entry. A count of 0 is kept and means no limit, while
  // a negative one becomes 1.
  Failures()[std::string(call)] = Armed{nth < 1 ? 1 : nth, count < 0 ? 1 : count};
}

void ClearInjectedFailures() {
  std::lock_guard<std::mutex> g(FailureLock());
  Failures().clear();
}

bool ShouldFail(std::string_view call) {
  std::lock_guard<std::mutex> g(FailureLock());
  auto it = Failures().find(call);
  if (it == Failures().end()) return false;
  Armed& a = it->second;
  // With nth 3 and count 2, two asks pass and the third and fourth fail. The countdown goes back
  // to 1 so that the next ask fails too. A spent entry must be erased, since 0 left would read as
  // unlimited.
  if (--a.countdown > 0) return false;
  a.countdown = 1;
  if (a.remaining == 0) return true;
  if (--a.remaining == 0) Failures().erase(it);
  return true;
}

}  // namespace win16
