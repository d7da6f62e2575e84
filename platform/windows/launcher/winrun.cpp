// winrun: boots a session on the host clock, installs program files into
// the program folder, and runs one program until it ends.
//
//   winrun --root HOSTDIR [--install HOSTDIR] [--drive X=HOSTDIR]... [--share \\SERVER\SHARE=X]...
//          --program DOSPATH [--host-clock] [--screenshot FILE.png]
//          [--trace FILE] -- ARGS...

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "win16/kernel.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

std::atomic<int> g_signals{0};

void OnSignal(int) {
  if (g_signals.fetch_add(1) >= 1) std::_Exit(130);
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

bool IsInstallable(const std::string& name) {
  std::string upper = Upper(name);
  auto ends = [&](const std::string& t) {
    return upper.size() > t.size() && upper.compare(upper.size() - t.size(), t.size(), t) == 0;
  };
  return ends(".DLL") || ends(".EXE") || ends(".QNL");
}

// Copies every module file of `from` into the session's program folder.
bool Install(const std::string& from, const std::string& programFolderHost) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(programFolderHost, ec);
  if (!fs::is_directory(from, ec)) return false;
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = entry.path().filename().string();
    if (!IsInstallable(name)) continue;
    fs::copy_file(entry.path(), fs::path(programFolderHost) / Upper(name),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "winrun: cannot install %s: %s\n", name.c_str(), ec.message().c_str());
      return false;
    }
  }
  return true;
}

BOOL CloseTopLevel(HWND hwnd, LPARAM) {
  PostMessage(hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

int Usage() {
  std::fprintf(stderr,
               "usage: winrun --root HOSTDIR [--install HOSTDIR] [--drive X=HOSTDIR]... "
               "[--share \\\\SERVER\\SHARE=X]... "
               "--program DOSPATH [--host-clock] [--screenshot FILE.png] [--trace FILE] -- "
               "ARGS...\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, install, program, screenshot, trace;
  std::vector<win16::testing::DriveMapping> drives;
  std::vector<win16::testing::ShareMapping> shares;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    if (a == "--") {
      for (++i; i < argc; ++i) args.push_back(argv[i]);
      break;
    } else if (a == "--root") {
      if (!value(&root)) return Usage();
    } else if (a == "--install") {
      if (!value(&install)) return Usage();
    } else if (a == "--program") {
      if (!value(&program)) return Usage();
    } else if (a == "--screenshot") {
      if (!value(&screenshot)) return Usage();
    } else if (a == "--trace") {
      if (!value(&trace)) return Usage();
    } else if (a == "--host-clock") {
      // The launcher always runs on the host clock.
    } else if (a == "--drive") {
      std::string d;
      if (!value(&d) || d.size() < 3 || d[1] != '=') return Usage();
      char letter = d[0] >= 'a' && d[0] <= 'z' ? char(d[0] - 'a' + 'A') : d[0];
      if (letter < 'D' || letter > 'Z') return Usage();
      drives.push_back({letter, d.substr(2)});
    } else if (a == "--share") {
      std::string sh;
      size_t eq = value(&sh) ? sh.find_last_of('=') : std::string::npos;
      if (eq == std::string::npos || eq + 2 != sh.size()) return Usage();
      shares.push_back({sh.substr(0, eq), sh[eq + 1]});
    } else {
      return Usage();
    }
  }
  if (root.empty() || program.empty()) return Usage();

  bool hasH = false;
  for (auto& d : drives) hasH = hasH || d.letter == 'H';
  const char* home = std::getenv("HOME");
  if (!hasH && home && *home && std::filesystem::is_directory(home)) drives.push_back({'H', home});

  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  win16::testing::BootOptions options;
  options.root = root;
  options.extraDrives = drives;
  options.shares = shares;
  options.hostClock = true;
  win16::testing::Session session(options);
  if (!trace.empty()) session.TraceMessages(trace);
  session.UseDefaultModalPolicy(true);

  if (!install.empty() && !Install(install, session.HostPath(options.programFolder))) {
    std::fprintf(stderr, "winrun: cannot install from %s\n", install.c_str());
    return 1;
  }

  char cwd[4096] = {};
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
  std::string commandLine = win16::JoinCommandLine(win16::HostArgsToDos(args, cwd));
  HTASK task = session.StartProgram(program, commandLine, SW_SHOWNORMAL);
  if (!task) {
    std::fprintf(stderr, "winrun: cannot start %s\n", program.c_str());
    return 1;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  bool shot = false;
  int handledSignals = 0;
  session.RunHostLoop([&] {
    if (!session.TaskRunning(task)) return false;
    if (!screenshot.empty() && !shot) {
      shot = session.Screenshot(screenshot);
      if (!shot) std::fprintf(stderr, "winrun: cannot write %s\n", screenshot.c_str());
      EnumTaskWindows(task, CloseTopLevel, 0);
    }
    if (g_signals.load() > handledSignals) {
      handledSignals = g_signals.load();
      EnumTaskWindows(task, CloseTopLevel, 0);
    }
    return true;
  });
  if (!screenshot.empty()) return shot ? 0 : 1;
  return 0;
}
