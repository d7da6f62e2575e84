// Find in files: the editor's search over one flat directory of 10,000
// text files, 128 at most holding the pattern, through its dialog (answered
// by rules) with the progress window up, against `LC_ALL=C grep -l` over
// the same files. The found sets must agree.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "bench.h"
#include "wbedit.h"
#include "win16/testing.h"

// Generates a repeatable set of text files, then runs three searches through the editor's own
// dialogs and the same three through grep. For each case, rules fill in the dialogs before the
// search runs in the editor task; both result lists are then reduced to sets of bare upper-case
// names, so order and directory do not matter. The exit code is 0 only if the sets agree, are not
// empty and no peer run failed.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

const char* kName = "find_in_files";
constexpr int kRuns = 5;
constexpr int kFiles = 10000;
constexpr int kLinesPerFile = 40;

const char* const kWords[] = {"network", "station", "queue",  "script", "agent",  "server",
                              "report",  "status",  "packet", "window", "editor", "record",
                              "the",     "of",      "and",    "to",     "a",      "in"};

// Every 100th file holds "quixotic" once and 20 others "QUIXOTIC": 100
// files found by case, 120 blind to it.
std::string FileText(int index, uint32_t& state) {
  // The caller's generator state runs on from file to file, so a file's text depends on those
  // written before it. Words are added until a line reaches its drawn width of 60 to 79, so the
  // last word may overshoot it. The hit line is drawn even for files without a hit, and the hit
  // goes at the end of that line. Indexes 250, 750 and so on are not multiples of 100, so no file
  // gets both spellings.
  std::string text;
  int hitLine = int(bench::NextRandom(state) % kLinesPerFile);
  for (int line = 0; line < kLinesPerFile; ++line) {
    size_t start = text.size(), width = 60 + bench::NextRandom(state) % 20;
    while (text.size() - start < width) {
      text += kWords[bench::NextRandom(state) % (sizeof(kWords) / sizeof(kWords[0]))];
      text += ' ';
    }
    if (line == hitLine && index % 100 == 0) text += "quixotic ";
    if (line == hitLine && index % 500 == 250) text += "QUIXOTIC ";
    text += "\r\n";
  }
  return text;
}

std::string DosName(int index) {
  char name[16];
  std::snprintf(name, sizeof(name), "F%05d.TXT", index);
  return name;
}

// The file names (upper case, no directory) the peer listed.
std::set<std::string> PeerFound(const std::string& out) {
  std::set<std::string> names;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::string name = std::filesystem::path(line).filename().string();
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    names.insert(name);
  }
  return names;
}

std::set<std::string> OursFound() {
  std::set<std::string> names;
  const FOUNDLIST& l = FoundFiles();
  for (uint16_t k = 0; k < l.found; ++k) {
    std::string name = l.entries[k].path;
    // With no backslash, npos + 1 wraps to 0 and nothing is erased. "C:\FLAT\F00100.TXT" becomes
    // "F00100.TXT".
    name.erase(0, name.find_last_of('\\') + 1);
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    names.insert(name);
  }
  return names;
}

struct Case {
  const char* what;
  const char* pattern;
  bool matchCase;
  bool patterns;
  std::vector<std::string> peer;  // grep's options and expression
};

}  // namespace

int main() {
  std::string base = std::filesystem::temp_directory_path() / "find_in_files_bench";
  std::filesystem::remove_all(base);
  win16::testing::BootOptions options;
  options.root = base + "/root";
  win16::testing::Session s(options);
  std::string dir = s.HostPath("C:\\FLAT");
  std::filesystem::create_directories(dir);
  std::vector<std::string> hostFiles;
  // A fixed seed gives the same files on every run. It must not be zero, because xorshift would
  // then yield zeros forever.
  uint32_t state = 2463534242u;
  for (int k = 0; k < kFiles; ++k) {
    // Named on the host at once: mapping each new name through the
    // session would read the growing folder again every time.
    hostFiles.push_back(dir + "/" + DosName(k));
    std::ofstream(hostFiles.back(), std::ios::binary) << FileText(k, state);
  }
  s.AnswerMessageBox("wb dlls are missing", IDOK);
  HTASK task = s.StartTask("WBEDIT", "C:\\QORVIN\\WBEDIT.EXE", WinMain, "", SW_SHOWNORMAL,
                           win16_resources, win16_resources_size);
  s.RunUntilIdle();
  // The editor's ? stands for one character, as the dot does in grep. By the way the files are
  // built, the cases should find 100, 120 and 100 files.
  const Case cases[] = {
      {"a word, case kept", "quixotic", true, false, {"-l", "-e", "quixotic"}},
      {"a word, any case", "QUIXOTIC", false, false, {"-l", "-i", "-e", "quixotic"}},
      {"a pattern", "qu?x[aeiou]tic", true, true, {"-l", "-e", "qu.x[aeiou]tic"}},
  };
  // Peers inherit this environment, so it has to be set before the first grep starts.
  setenv("LC_ALL", "C", 1);
  std::string out = base + "/grep.out";
  bool ok = true;
  for (const Case& c : cases) {
    using Action = win16::testing::Session::Action;
    // Without this, the previous case's rule for the same dialog would still be there with its old
    // pattern.
    s.ClearRules();
    win16::testing::Session::Rule search;
    search.dialogId = IDD_FINDFILES;
    // Both boxes are set explicitly either way, so a case does not depend on how the dialog opens.
    // OK comes last, after the fields are filled.
    search.actions = {
        Action{Action::Type::SetText, IDC_FIND_TEXT, c.pattern},
        Action{Action::Type::SetText, IDC_FILES_SPEC, "C:\\FLAT\\*.TXT"},
        Action{c.matchCase ? Action::Type::Check : Action::Type::Uncheck, IDC_FILES_CASE},
        Action{c.patterns ? Action::Type::Check : Action::Type::Uncheck, IDC_FILES_PATTERNS},
        Action{Action::Type::Press, IDOK}};
    s.AddRule(search);
    win16::testing::Session::Rule list;
    list.dialogId = IDD_LISTFOUND;
    list.actions = {Action{Action::Type::Press, IDCANCEL}};
    s.AddRule(list);
    std::set<std::string> ours;
    double oursMs = 0;
    s.RunInTask(task, [&] {
      oursMs = bench::MedianMs(kRuns, [&] { find_files_containing(); });
      // Read after the timing, so this is the result of the last of the runs.
      ours = OursFound();
    });
    s.RunUntilIdle();
    // No shell expands wildcards here, so the files are passed one by one, after "--" has ended
    // the options.
    std::vector<std::string> argv = {"grep"};
    argv.insert(argv.end(), c.peer.begin(), c.peer.end());
    argv.push_back("--");
    argv.insert(argv.end(), hostFiles.begin(), hostFiles.end());
    // The output file is truncated by each run and ends up holding the last list. grep exits 1
    // when nothing matches, which counts as a failed peer here.
    double peerMs = bench::MedianPeerMs(kRuns, argv, out);
    std::set<std::string> theirs = PeerFound(out);
    // Two empty sets would be equal, so an empty result is rejected separately.
    if (ours != theirs || ours.empty()) {
      std::fprintf(stderr, "%s: %s: %zu files found, grep lists %zu\n", kName, c.what, ours.size(),
                   theirs.size());
      ok = false;
    }
    bench::PrintValue(kName, std::string(c.what) + " files found", double(ours.size()), "files");
    ok = bench::PrintRatio(kName, c.what, oursMs, peerMs, kRuns) && ok;
  }
  s.RunInTask(task, [&] { PostMessage(App().frame, WM_CLOSE, 0, 0); });
  // The editor gets to close before its root directory is removed.
  s.RunUntil([&] { return !s.TaskRunning(task); }, 600000);
  std::filesystem::remove_all(base);
  return ok ? 0 : 1;
}
