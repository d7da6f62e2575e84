// Opening every file of one flat folder through the session (_lopen, one
// read, _lclose), at 1,000 and at 10,000 files, against cat of the same
// files. Each run starts with the folder's names uncached (its host time
// is touched), so the listing is paid once per run, as a first visit does.
// The time per open should stay about the same at both sizes.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

const char* kName = "file_open";
constexpr int kRuns = 5;

// Every tenth file has a long name, so aliases are part of the work.
std::string HostName(int i) {
  char buf[64];
  if (i % 10 == 9)
    snprintf(buf, sizeof buf, "report number %07d.txt", i);
  else
    snprintf(buf, sizeof buf, "F%07d.TXT", i);
  return buf;
}

bool Touch(const std::string& folder) {
  return utimensat(AT_FDCWD, folder.c_str(), nullptr, 0) == 0;
}

struct Result {
  double oursMs = -1, peerMs = -1;
};

Result Measure(const std::string& base, int count) {
  Result r;
  std::string folder = base + "/flat" + std::to_string(count);
  std::filesystem::create_directories(folder);
  std::vector<std::string> args = {"cat"};
  for (int i = 0; i < count; ++i) {
    std::string name = HostName(i);
    std::ofstream(folder + "/" + name) << "line of text in file " << i << "\r\n";
    args.push_back(folder + "/" + name);
  }
  win16::testing::BootOptions options;
  options.root = base + "/root" + std::to_string(count);
  options.extraDrives = {{'D', folder}};
  win16::testing::Session session(options);
  std::vector<std::string> dosNames;
  DOSFINDDATA f;
  if (DosFindFirst("D:\\*.*", 0, &f) == 0) {
    do dosNames.push_back(std::string("D:\\") + f.name);
    while (DosFindNext(&f) == 0);
  }
  if (int(dosNames.size()) != count) {
    std::fprintf(stderr, "%s: %zu of %d files found\n", kName, dosNames.size(), count);
    return r;
  }
  bool failed = false;
  r.oursMs = bench::MedianMs(kRuns, [&] {
    failed = failed || !Touch(folder);
    char buf[256];
    for (const std::string& n : dosNames) {
      HFILE h = _lopen(n.c_str(), OF_READ);
      if (h == HFILE_ERROR || _lread(h, buf, sizeof buf) == UINT(HFILE_ERROR)) failed = true;
      if (h != HFILE_ERROR) _lclose(h);
    }
  });
  if (failed) {
    std::fprintf(stderr, "%s: an open or read failed at %d files\n", kName, count);
    r.oursMs = -1;
  }
  r.peerMs = bench::MedianPeerMs(kRuns, args);
  return r;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/file_open_bench_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string base = tmpl;
  const int counts[] = {1000, 10000};
  Result results[2];
  for (int i = 0; i < 2; ++i) results[i] = Measure(base, counts[i]);
  std::filesystem::remove_all(base);
  bool ok = true;
  for (int i = 0; i < 2; ++i) {
    if (results[i].oursMs < 0) return 1;
    bench::PrintValue(kName, std::to_string(counts[i]) + " files, time per open",
                      results[i].oursMs * 1000 / counts[i], "us");
  }
  bench::PrintValue(kName, "time per open at 10000 / at 1000",
                    (results[1].oursMs / counts[1]) / (results[0].oursMs / counts[0]), "x");
  for (int i = 0; i < 2; ++i)
    ok = bench::PrintRatio(kName, std::to_string(counts[i]) + " files", results[i].oursMs,
                           results[i].peerMs, kRuns) &&
         ok;
  return ok ? 0 : 1;
}
