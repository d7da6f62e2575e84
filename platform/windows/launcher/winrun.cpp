// winrun: boots a session on the host clock, installs program files into
// the program folder and the system modules into C:\WINDOWS\SYSTEM, and
// runs one program until it ends.
//
//   winrun --root HOSTDIR [--install HOSTDIR] [--system-modules HOSTDIR]
//          [--drive X=HOSTDIR]... [--share \\SERVER\SHARE=X]...
//          --program DOSPATH [--host-clock]
//          [--screenshot FILE.png] [--trace FILE] [--program-status] -- ARGS...
//
// With --program-status the program's own exit code (WinMain's result) is
// the launcher's exit status, for programs run from a shell; a session
// failure still gives 1 when the program answered 0.
// Relative host paths are taken against the caller's folder. A file
// argument that no drive names (outside every mapped folder, or too long a
// DOS path) gets its folder mapped as a further drive from D:. Whatever
// goes wrong is said on standard error, with a non-zero exit.

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "win16/kernel.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::BootOptions;
using win16::testing::DriveMapping;
using win16::testing::Session;

std::atomic<int> g_signals{0};

void OnSignal(int) {
  if (g_signals.fetch_add(1) >= 1) std::_Exit(130);
}

BOOL CloseTopLevel(HWND hwnd, LPARAM) {
  PostMessage(hwnd, WM_CLOSE, 0, 0);
  return TRUE;
}

int Usage() {
  std::fprintf(stderr,
               "usage: winrun --root HOSTDIR [--install HOSTDIR] [--system-modules HOSTDIR] "
               "[--drive X=HOSTDIR]... [--share \\\\SERVER\\SHARE=X]... --program DOSPATH "
               "[--host-clock] [--screenshot FILE.png] "
               "[--trace FILE] [--program-status] -- ARGS...\n");
  return 2;
}

// An absolute, lexically clean host path (against the caller's folder).
std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

bool LetterUsed(const std::vector<DriveMapping>& drives, char letter) {
  for (const DriveMapping& d : drives)
    if (d.letter == letter) return true;
  return false;
}

// Maps the folder of each host path that no drive names as a further drive
// from D: (one drive per folder). False when no letter is left.
bool MapFurtherDrives(const std::vector<std::string>& unnamed, std::vector<DriveMapping>* drives) {
  for (const std::string& host : unnamed) {
    std::error_code ec;
    fs::path folder = fs::is_directory(host, ec) ? fs::path(host) : fs::path(host).parent_path();
    folder = fs::weakly_canonical(folder, ec);
    bool mapped = false;
    for (const DriveMapping& d : *drives)
      mapped = mapped || fs::weakly_canonical(d.hostPath, ec) == folder;
    if (mapped) continue;
    char letter = 'D';
    while (letter <= 'Z' && LetterUsed(*drives, letter)) ++letter;
    if (letter > 'Z') return false;
    drives->push_back({letter, folder.string()});
  }
  return true;
}

// The session's failures, one a line.
void PrintFailures(const Session& session) {
  for (const std::string& f : session.Failures()) std::fprintf(stderr, "winrun: %s\n", f.c_str());
}

// Boots the session; null (having said why) when the root cannot be used.
std::unique_ptr<Session> Boot(const BootOptions& options) {
  auto session = std::make_unique<Session>(options);
  if (session->HostPath("C:\\").empty()) {
    std::fprintf(stderr, "winrun: cannot set up the session under %s\n", options.root.c_str());
    return nullptr;
  }
  if (!session->Failures().empty()) {
    PrintFailures(*session);
    return nullptr;
  }
  return session;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, install, program, screenshot, trace;
  std::string systemModules = win16::DefaultSystemModuleFolder();
  std::vector<DriveMapping> drives;
  std::vector<win16::testing::ShareMapping> shares;
  std::vector<std::string> args;
  bool programStatus = false;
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
    } else if (a == "--system-modules") {
      if (!value(&systemModules)) return Usage();
    } else if (a == "--program") {
      if (!value(&program)) return Usage();
    } else if (a == "--screenshot") {
      if (!value(&screenshot)) return Usage();
    } else if (a == "--trace") {
      if (!value(&trace)) return Usage();
    } else if (a == "--program-status") {
      programStatus = true;
    } else if (a == "--host-clock") {
      // The launcher always runs on the host clock.
    } else if (a == "--drive") {
      std::string d;
      if (!value(&d) || d.size() < 3 || d[1] != '=') return Usage();
      char letter = d[0] >= 'a' && d[0] <= 'z' ? char(d[0] - 'a' + 'A') : d[0];
      if (letter < 'D' || letter > 'Z' || LetterUsed(drives, letter)) return Usage();
      drives.push_back({letter, Absolute(d.substr(2))});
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
  root = Absolute(root);
  install = Absolute(install);
  systemModules = Absolute(systemModules);
  screenshot = Absolute(screenshot);
  trace = Absolute(trace);

  if (!trace.empty()) {
    std::FILE* f = std::fopen(trace.c_str(), "a");
    if (!f) {
      std::fprintf(stderr, "winrun: cannot write the trace to %s: %s\n", trace.c_str(),
                   std::strerror(errno));
      return 1;
    }
    std::fclose(f);
  }

  const char* home = std::getenv("HOME");
  std::error_code ec;
  if (!LetterUsed(drives, 'H') && home && *home && fs::is_directory(home, ec))
    drives.push_back({'H', home});

  fs::create_directories(root, ec);
  BootOptions options;
  options.root = root;
  options.extraDrives = drives;
  options.shares = shares;
  options.hostClock = true;
  options.systemModuleFolders = {systemModules};
  std::unique_ptr<Session> session = Boot(options);
  if (!session) return 1;

  // File arguments name DOS paths; those that no drive names get their
  // folders as further drives, which takes a second boot.
  char cwdBuf[4096] = {};
  std::string cwd = getcwd(cwdBuf, sizeof cwdBuf) ? cwdBuf : "";
  std::vector<std::string> unnamed;
  std::vector<std::string> dosArgs = win16::HostArgsToDos(args, cwd, &unnamed);
  if (!unnamed.empty()) {
    if (!MapFurtherDrives(unnamed, &options.extraDrives)) {
      std::fprintf(stderr, "winrun: no drive letter is left for %s\n", unnamed.front().c_str());
      return 2;
    }
    session.reset();
    session = Boot(options);
    if (!session) return 1;
    unnamed.clear();
    dosArgs = win16::HostArgsToDos(args, cwd, &unnamed);
    for (const std::string& u : unnamed)
      std::fprintf(stderr, "winrun: %s cannot be named inside the session\n", u.c_str());
    if (!unnamed.empty()) return 2;
  }

  if (!trace.empty()) session->TraceMessages(trace);
  session->UseDefaultModalPolicy(true);

  std::string why;
  if (!install.empty() && !win16::InstallModules(install, "C:\\QORVIN", &why)) {
    std::fprintf(stderr, "winrun: %s\n", why.c_str());
    return 1;
  }

  HTASK task = session->StartProgram(program, win16::JoinCommandLine(dosArgs), SW_SHOWNORMAL);
  if (!task) {
    std::fprintf(stderr, "winrun: cannot start %s\n", program.c_str());
    PrintFailures(*session);
    return 1;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  bool shot = false, shotTried = false;
  int handledSignals = 0;
  session->RunHostLoop([&] {
    if (!session->TaskRunning(task)) return false;
    if (!screenshot.empty() && !shotTried) {
      shotTried = true;
      shot = session->Screenshot(screenshot);
      if (!shot)
        std::fprintf(stderr, "winrun: cannot write the screenshot %s\n", screenshot.c_str());
      EnumTaskWindows(task, CloseTopLevel, 0);
    }
    if (g_signals.load() > handledSignals) {
      handledSignals = g_signals.load();
      EnumTaskWindows(task, CloseTopLevel, 0);
    }
    return true;
  });
  int status = programStatus ? session->ExitCode(task) & 0xFF : 0;
  if (!screenshot.empty() && !shotTried) {
    std::fprintf(stderr, "winrun: %s ended before the session was idle; no screenshot taken\n",
                 program.c_str());
    status = 1;
  } else if (!screenshot.empty() && !shot) {
    status = 1;
  }
  if (!session->Failures().empty()) {
    PrintFailures(*session);
    if (status == 0) status = 1;
  }
  return status;
}
