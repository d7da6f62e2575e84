// File compare: two 1,000,000-line files, one with a changed line every
// thousand lines and a few inserted blocks, read into editor buffers and
// stepped through difference by difference and match by match as the
// Compare window does, against GNU diff on the same files.
#include <filesystem>
#include <fstream>

#include "bench.h"
#include "wbedit.h"
#include "win16/testing.h"

// Writes the two inputs once, then times the editor's compare steps inside a running editor task
// and GNU diff on the same bytes. CompareFiles does the whole job per timed call, from loading to
// freeing, just as the peer's time covers its process start. The session has to exist before the
// files are written, because it maps their DOS names to host paths, and the task has to be up
// before the comparison runs in it.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

const char* kName = "file_compare";
constexpr int kRuns = 3;
constexpr int kLines = 1000000;

void WriteFiles(const std::string& first, const std::string& second) {
  std::ofstream a(first, std::ios::binary), b(second, std::ios::binary);
  for (int i = 0; i < kLines; ++i) {
    std::string line = "line " + std::to_string(i) + " of the text to compare\r\n";
    a << line;
    if (i % 1000 == 500)
      b << "changed " << i << "\r\n";
    else
      b << line;
    if (i % 100000 == 7)
      for (int k = 0; k < 20; ++k) b << "inserted " << i << " " << k << "\r\n";
  }
}

// Reads both files and steps to the end; the number of steps, or -1.
long CompareFiles(const char* first, const char* second) {
  // Null entries let the cleanup below skip a buffer that was never allocated after an early
  // break.
  BUFFERRECORD* buffers[2] = {};
  const char* paths[2] = {first, second};
  long steps = -1;
  for (int k = 0; k < 2; ++k) {
    buffers[k] = AllocBuffer();
    if (buffers[k] == nullptr) break;
    InitBuffer(buffers[k]);
    if (!ReadFile(buffers[k], paths[k])) break;
  }
  if (buffers[0] && buffers[1] && buffers[0]->firstLine && buffers[1]->firstLine) {
    COMPARESIDE a = {buffers[0]->firstLine, 0}, b = {buffers[1]->firstLine, 0};
    steps = 0;
    COMPARESTEP step = NextDifferenceStep(&a, &b, true);
    // A difference and the match after it count as two steps. A difference with no later match
    // counts once and ends the walk.
    while (step.messageId == IDS_DIFFER_AT || step.messageId == IDS_DIFFER_AT_BOTH) {
      ++steps;
      step = NextMatchStep(&a, &b);
      if (step.messageId == IDS_NO_MATCH) break;
      ++steps;
      step = NextDifferenceStep(&a, &b, false);
    }
  }
  for (BUFFERRECORD* buffer : buffers) {
    if (buffer == nullptr) continue;
    FreeBuffer(buffer);
    FreeBufferBlock(buffer);
  }
  return steps;
}

}  // namespace

int main() {
  std::string base = std::filesystem::temp_directory_path() / "file_compare_bench";
  std::filesystem::remove_all(base);
  win16::testing::BootOptions options;
  options.root = base + "/root";
  win16::testing::Session s(options);
  std::string first = s.HostPath("C:\\FIRST.TXT"), second = s.HostPath("C:\\SECOND.TXT");
  WriteFiles(first, second);
  s.AnswerMessageBox("wb dlls are missing", IDOK);
  HTASK task = s.StartTask("WBEDIT", "C:\\QORVIN\\WBEDIT.EXE", WinMain, "", SW_SHOWNORMAL,
                           win16_resources, win16_resources_size);
  s.RunUntilIdle();
  long steps = -1;
  double ours = 0;
  s.RunInTask(task, [&] {
    ours = bench::MedianMs(kRuns, [&] { steps = CompareFiles("C:\\FIRST.TXT", "C:\\SECOND.TXT"); });
  });
  // diff exits 1 when files differ, as these do, so 1 must be accepted as success.
  double peer = bench::MedianPeerMs(kRuns, {"diff", first, second}, "/dev/null", 1);
  // Zero steps also fails, since the files are known to differ.
  bool ok = steps > 0;
  if (!ok) std::fprintf(stderr, "%s: the comparison did not run (%ld)\n", kName, steps);
  bench::PrintValue(kName, "differences and matches stepped", double(steps), "steps");
  ok = bench::PrintRatio(kName, "1,000,000 lines", ours, peer, kRuns) && ok;
  s.RunInTask(task, [&] { PostMessage(App().frame, WM_CLOSE, 0, 0); });
  s.RunUntil([&] { return !s.TaskRunning(task); }, 600000);
  std::filesystem::remove_all(base);
  return ok ? 0 : 1;
}
