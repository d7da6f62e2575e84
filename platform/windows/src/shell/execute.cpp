// SHELL: ShellExecute, starting programs and the programs of documents
// through WinExec, so that everything it starts is a task of the session.
#include <cstring>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

namespace {

// Longest text taken from a caller; a longer one is cut here only to bound
// the copy, and then fails as the path or command it would be.
constexpr size_t kMaxText = 260;
constexpr size_t kMaxCommand = 255;

std::string Bounded(LPCSTR text) {
  return text ? std::string(text, strnlen(text, kMaxText)) : std::string();
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The extension of the file's last component, lower case, without its
// period ("" when it has none).
std::string ExtensionOf(const std::string& file) {
  size_t name = file.find_last_of("\\:");
  name = name == std::string::npos ? 0 : name + 1;
  size_t period = file.find('.', name);
  return period == std::string::npos ? std::string() : Lower(file.substr(period + 1));
}

bool IsProgram(const std::string& extension) {
  if (extension.empty()) return true;
  char programs[256] = {};
  GetProfileString("windows", "Programs", "com exe bat pif", programs, sizeof programs);
  std::string list = " " + Lower(programs) + " ";
  for (char& c : list)
    if (c == '\t' || c == ',') c = ' ';
  return list.find(" " + extension + " ") != std::string::npos;
}

// The caller's current drive and the current directories of the drives a
// call may change, put back when it ends.
class CurrentDirectories {
 public:
  CurrentDirectories() : drive_(DosGetCurrentDrive()) { Keep(drive_); }
  ~CurrentDirectories() {
    for (const Kept& k : kept_)
      DosChangeDirectory((std::string(1, k.letter) + ":\\" + k.dir).c_str());
    DosSetCurrentDrive(drive_);
  }
  CurrentDirectories(const CurrentDirectories&) = delete;
  CurrentDirectories& operator=(const CurrentDirectories&) = delete;

  // Makes the (OEM, full) directory current; false when it does not exist.
  bool Enter(const std::string& full) {
    int drive = full[0] - 'A';
    Keep(drive);
    return DosChangeDirectory(full.c_str()) == 0 && DosSetCurrentDrive(drive) >= 0;
  }

 private:
  struct Kept {
    char letter;
    std::string dir;
  };
  void Keep(int drive) {
    for (const Kept& k : kept_)
      if (k.letter == char('A' + drive)) return;
    char dir[80] = {};
    if (DosGetCurrentDirectory(drive + 1, dir) == 0) kept_.push_back({char('A' + drive), dir});
  }
  int drive_;
  std::vector<Kept> kept_;
};

// The full OEM form of an ANSI path, or "" when it has none.
std::string FullOemPath(const std::string& ansi) {
  if (ansi.size() > kMaxText - 1) return {};
  char oem[kMaxText + 1];
  AnsiToOem(ansi.c_str(), oem);
  char full[128];
  return DosFullPath(oem, full, sizeof full) == 0 ? std::string(full) : std::string();
}

UINT Execute(const std::string& operation, const std::string& file, const std::string& parameters,
             const std::string& directory, int show) {
  bool print = operation == "print";
  if (!print && operation != "open") return SE_ERR_NOASSOC;
  if (file.empty()) return SE_ERR_FNF;
  CurrentDirectories restore;
  if (!directory.empty()) {
    std::string full = FullOemPath(directory);
    if (full.empty() || !restore.Enter(full)) return SE_ERR_PNF;
  }
  std::string extension = ExtensionOf(file);
  std::string command;
  if (IsProgram(extension)) {
    if (print) return SE_ERR_NOASSOC;
    command = parameters.empty() ? file : file + " " + parameters;
  } else {
    std::string document = FullOemPath(file);
    int attributes = document.empty() ? -1 : DosGetFileAttributes(document.c_str());
    if (attributes < 0 || (attributes & _A_SUBDIR) != 0) return SE_ERR_FNF;
    char entry[256] = {};
    GetProfileString("extensions", extension.c_str(), "", entry, sizeof entry);
    std::string value = entry;
    size_t start = value.find_first_not_of(" \t");
    if (start == std::string::npos) return SE_ERR_NOASSOC;
    std::string program = value.substr(start, value.find_first_of(" \t", start) - start);
    char ansi[128];
    OemToAnsi(document.c_str(), ansi);
    command = program + (print ? " /p " : " ") + ansi;
  }
  if (command.size() > kMaxCommand) return SE_ERR_OOM;
  return WinExec(command.c_str(), UINT(show));
}

}  // namespace

HINSTANCE WINAPI ShellExecute(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                              LPCSTR directory, int show) {
  std::string verb = operation ? Lower(Bounded(operation)) : std::string("open");
  std::string name = Bounded(file);
  std::string tail = Bounded(parameters);
  win16::testing::LogEvent("shellexecute", verb + " " + name + (tail.empty() ? "" : " " + tail));
  return HINSTANCE(Execute(verb, name, tail, Bounded(directory), show));
}
