// A workstation log of 50,000 entries, loaded as the log view's filtered
// table loads it (the store's key range between the workstation's first
// key and "FFFFFFFF", each record copied) and sorted by each of the view's
// six columns with the module's own PROCESSTABLESORT, as time per row;
// against the sqlite3 tool making the same ordered selection on the file.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "agentsim.h"
#include "bench.h"
#include "qdq.h"
#include "qfd.h"
#include "win16/testing.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

const char* kName = "workstation_log";
constexpr int kRuns = 5;
constexpr DWORD kEntries = 50000;
constexpr DWORD kJob = 7;
constexpr const char* kPath = "C:\\DATA\\QADMIN.DST";
using Entry = std::array<BYTE, QDQ_LOGENTRY_SIZE>;

BOOL Gather(void* rec, LPARAM value) {
  auto* rows = reinterpret_cast<std::vector<Entry>*>(value);
  rows->emplace_back();
  memcpy(rows->back().data(), rec, QDQ_LOGENTRY_SIZE);
  return TRUE;
}

// The same order in SQL: the column's bytes of the record (the Comments
// and Type texts follow their flag and event bytes closely enough for a
// peer's work), the entry number highest first for Date/Time.
const char* const kOrder[6] = {
    "substr(rec, 80, 1)",
    "keytext DESC",
    "substr(rec, 79, 1)",
    "substr(rec, 84, 1)",
    "CAST(substr(rec, 85, 251) AS TEXT)",
    "CAST(substr(rec, 336, 17) AS TEXT)",
};

}  // namespace

int main() {
  char tmpl[] = "/tmp/workstation_log_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string base = tmpl;
  bool ok = true;
  {
    win16::testing::BootOptions options;
    options.root = base + "/root";
    win16::testing::Session session(options);
    std::filesystem::create_directories(session.HostPath("C:\\DATA"));
    HANDLE q = 0;
    if (QDqCreate(kPath, &q) != 0) return 1;
    LOGHEADERRECORD status = {};
    status.jobKey = kJob;
    AgentSimAddress(kJob, 1, status.address);
    std::vector<BYTE> entries = AgentSimEntries(1, kEntries);
    if (QDqTestAgentVisit(q, &status, entries.data(), kEntries) != 0) return 1;
    QDqClose(q);
    std::string low(status.key, strnlen(status.key, sizeof status.key));
    std::string first = low + "00000000", last = low + "FFFFFFFF";
    std::string host = session.HostPath(kPath);

    double ours[6] = {}, peer[6] = {};
    HTASK task = session.StartTask(
        "QFDBENCH", "C:\\QORVIN\\QFDBENCH.EXE",
        [&](HINSTANCE instance, HINSTANCE, char*, int) {
          qfdModule.instance = instance;
          for (int c = 0; c < 6; ++c) {
            bool failed = false;
            ours[c] = bench::MedianMs(kRuns, [&] {
              std::vector<Entry> rows;
              HANDLE h = 0;
              failed = failed || QDqOpen(kPath, &h) != 0 ||
                       QDqRangeEnum(h, QFD_TABLE_LOG, first.c_str(), last.c_str(), Gather,
                                    LPARAM(&rows)) != 0;
              QDqClose(h);
              std::stable_sort(rows.begin(), rows.end(), [&](const Entry& a, const Entry& b) {
                QT_FILLRECORD fa = {const_cast<BYTE*>(a.data()), 0, nullptr};
                QT_FILLRECORD fb = {const_cast<BYTE*>(b.data()), 0, nullptr};
                return PROCESSTABLESORT(0, &fa, &fb, DWORD(c + 1)) < 0;
              });
              failed = failed || rows.size() != kEntries;
            });
            if (failed) ours[c] = -1;
          }
          return 0;
        },
        "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
    session.RunUntilIdle();
    if (!task || session.TaskRunning(task)) return 1;
    for (int c = 0; c < 6; ++c) {
      std::string sql = "SELECT rec FROM logs WHERE keytext >= '" + first + "' AND keytext <= '" +
                        low + "ffffffff' ORDER BY " + kOrder[c];
      peer[c] = bench::MedianPeerMs(kRuns, {"sqlite3", host, sql});
    }
    for (int c = 0; c < 6; ++c) {
      if (ours[c] < 0) {
        std::fprintf(stderr, "%s: loading by column %d failed\n", kName, c + 1);
        ok = false;
        continue;
      }
      bench::PrintValue(kName, "column " + std::to_string(c + 1) + ", time per row",
                        ours[c] * 1000 / kEntries, "us");
    }
    for (int c = 0; c < 6; ++c)
      ok = bench::PrintRatio(kName, "column " + std::to_string(c + 1), ours[c], peer[c], kRuns) &&
           ok;
  }
  std::filesystem::remove_all(base);
  return ok ? 0 : 1;
}
