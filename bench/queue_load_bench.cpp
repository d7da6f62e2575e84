// Loading a distribution queue of 5,000 and of 50,000 jobs through the
// store's cursor (open, count, first, read and next per job, close) and
// sorting the records by title, against the sqlite3 tool doing the same
// selection, ordered by title, on the same file. The time per job should
// stay about the same at both sizes.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include "bench.h"
#include "qdq.h"
#include "win16/testing.h"

namespace {

const char* kName = "queue_load";
constexpr int kRuns = 5;
constexpr const char* kPath = "C:\\DATA\\QADMIN.DST";
using Job = std::array<BYTE, QDQ_JOBINFO_SIZE>;

// Jobs written straight into the new queue in one transaction (the store
// would commit and sync each one), titles in scrambled order.
bool Fill(const std::string& host, int count) {
  sqlite3* db;
  if (sqlite3_open(host.c_str(), &db) != SQLITE_OK) return false;
  bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* s = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO jobs(key, held, rec) VALUES(?, 0, ?)", -1, &s,
                                nullptr) == SQLITE_OK;
  for (int i = 1; ok && i <= count; ++i) {
    Job j{};
    DWORD key = DWORD(i);
    memcpy(j.data() + 19, &key, 4);
    snprintf(reinterpret_cast<char*>(j.data() + 35), 64, "Job %08u", unsigned(i) * 2654435761u);
    sqlite3_bind_int64(s, 1, i);
    sqlite3_bind_blob(s, 2, j.data(), int(j.size()), SQLITE_STATIC);
    ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

struct Result {
  double oursMs = -1, peerMs = -1;
};

Result Measure(const std::string& base, int count) {
  Result r;
  win16::testing::BootOptions options;
  options.root = base + "/root" + std::to_string(count);
  win16::testing::Session session(options);
  std::filesystem::create_directories(session.HostPath("C:\\DATA"));
  HANDLE q = 0;
  if (QDqCreate(kPath, &q) != 0) return r;
  QDqClose(q);
  std::string host = session.HostPath(kPath);
  if (!Fill(host, count)) return r;
  bool failed = false;
  r.oursMs = bench::MedianMs(kRuns, [&] {
    std::vector<Job> jobs;
    HANDLE h = 0;
    if (QDqOpen(kPath, &h) != 0) {
      failed = true;
      return;
    }
    jobs.reserve(QDqJobCount(h, QDQ_COUNT_ALL));
    Job j;
    for (int16_t e = QDqJobFirst(h); e == 0 && QDqJobReadCurrent(h, j.data()) == 0;
         e = QDqJobNext(h))
      jobs.push_back(j);
    QDqClose(h);
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
      return strcmp(reinterpret_cast<const char*>(a.data() + 35),
                    reinterpret_cast<const char*>(b.data() + 35)) < 0;
    });
    failed = failed || int(jobs.size()) != count;
  });
  if (failed) {
    std::fprintf(stderr, "%s: loading %d jobs failed\n", kName, count);
    r.oursMs = -1;
  }
  r.peerMs = bench::MedianPeerMs(
      kRuns,
      {"sqlite3", host, "SELECT key, rec FROM jobs ORDER BY CAST(substr(rec, 36, 64) AS TEXT)"});
  return r;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/queue_load_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string base = tmpl;
  const int counts[] = {5000, 50000};
  Result results[2];
  for (int i = 0; i < 2; ++i) results[i] = Measure(base, counts[i]);
  std::filesystem::remove_all(base);
  for (int i = 0; i < 2; ++i) {
    if (results[i].oursMs < 0) return 1;
    bench::PrintValue(kName, std::to_string(counts[i]) + " jobs, time per job",
                      results[i].oursMs * 1000 / counts[i], "us");
  }
  bench::PrintValue(kName, "time per job at 50000 / at 5000",
                    (results[1].oursMs / counts[1]) / (results[0].oursMs / counts[0]), "x");
  bool ok = true;
  for (int i = 0; i < 2; ++i)
    ok = bench::PrintRatio(kName, std::to_string(counts[i]) + " jobs", results[i].oursMs,
                           results[i].peerMs, kRuns) &&
         ok;
  return ok ? 0 : 1;
}
