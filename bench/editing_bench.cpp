// The editor's cost per operation as its buffer grows: Enter in the middle
// of the text, the jump to the end of the buffer and a thumb drag of the
// vertical scroll bar, each sent to the document window as a user's key or
// drag would, at 10,000, 100,000 and 1,000,000 lines. The times show how
// each operation scales with the number of lines.
#include <filesystem>
#include <fstream>

#include "bench.h"
#include "wbedit.h"
#include "win16/testing.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

const char* kName = "editing";
constexpr int kRuns = 5;

bool Measure(const std::string& base, int lines) {
  win16::testing::BootOptions options;
  options.root = base + "/root" + std::to_string(lines);
  win16::testing::Session s(options);
  {
    std::ofstream out(s.HostPath("C:\\BIG.TXT"), std::ios::binary);
    for (int i = 0; i < lines; ++i) out << "line number " << i << " of the text\r\n";
  }
  s.AnswerMessageBox("wb dlls are missing", IDOK);
  s.AnswerMessageBox("has been changed", IDNO);
  HTASK task = s.StartTask("WBEDIT", "C:\\QORVIN\\WBEDIT.EXE", WinMain, "big.txt", SW_SHOWNORMAL,
                           win16_resources, win16_resources_size);
  s.RunUntilIdle();
  bool ok = false;
  double enter = 0, end = 0, thumb = 0;
  s.RunInTask(task, [&] {
    EditorState& a = App();
    VIEWRECORD* v = a.currentView;
    if (v == nullptr || v->buffer == nullptr || v->buffer->lineCount < uint32_t(lines)) return;
    HWND w = v->window;
    GotoLineNumber(uint32_t(lines / 2));
    enter = bench::MedianMs(kRuns, [&] { SendMessage(w, WM_COMMAND, 2470, 0); });
    end = bench::MedianMs(kRuns, [&] {
      SendMessage(w, WM_COMMAND, 2437, 0);  // Ctrl+End
      SendMessage(w, WM_COMMAND, 2432, 0);  // Ctrl+Home
    });
    int16_t minimum = 0, maximum = 0;
    GetScrollRange(w, SB_VERT, &minimum, &maximum);
    int step = 0;
    thumb = bench::MedianMs(kRuns, [&] {
      SendMessage(w, WM_VSCROLL, SB_THUMBTRACK, MAKELONG(maximum / (2 + step++ % 3), 0));
    });
    ok = true;
  });
  if (!ok) {
    std::fprintf(stderr, "%s: the %d-line file did not open\n", kName, lines);
    return false;
  }
  std::string at = " at " + std::to_string(lines) + " lines";
  bench::PrintValue(kName, "Enter" + at, enter, "ms");
  bench::PrintValue(kName, "end of buffer and back" + at, end, "ms");
  bench::PrintValue(kName, "thumb drag" + at, thumb, "ms");
  s.RunInTask(task, [&] { PostMessage(App().frame, WM_CLOSE, 0, 0); });
  s.RunUntil([&] { return !s.TaskRunning(task); }, 600000);
  return true;
}

}  // namespace

int main() {
  std::string base = std::filesystem::temp_directory_path() / "editing_bench";
  std::filesystem::remove_all(base);
  bool ok = true;
  for (int lines : {10000, 100000, 1000000}) ok = Measure(base, lines) && ok;
  std::filesystem::remove_all(base);
  return ok ? 0 : 1;
}
