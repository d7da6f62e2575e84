// The launcher's command line: host paths become DOS paths.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "internal/hooks.h"
#include "win16/kernel.h"

namespace win16 {
namespace {

// False when the host path names nothing; *isDir tells a folder.
bool HostStat(const std::string& path, bool* isDir) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  *isDir = S_ISDIR(st.st_mode);
  return true;
}

// Looks like a switch ("/p", "-g12") rather than a path.
bool LooksLikePath(const std::string& arg) {
  if (arg.empty()) return false;
  if (arg[0] != '/' && arg[0] != '-') return true;
  return arg.find('/', 1) != std::string::npos;
}

}  // namespace

std::vector<std::string> HostArgsToDos(const std::vector<std::string>& args, const std::string& cwd,
                                       std::vector<std::string>* unnamed) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const std::string& arg : args) {
    std::string dos;
    if (LooksLikePath(arg) && arg.find('\0') == std::string::npos) {
      std::string host = arg[0] == '/' ? arg : (cwd.empty() ? arg : cwd + "/" + arg);
      bool isDir = false;
      bool usable = HostStat(host, &isDir);
      if (!usable && arg.find('/') != std::string::npos) {
        // A new file in an existing folder; a bare word that names nothing
        // stays a word. The host path holds the argument's '/'.
        size_t slash = host.find_last_of('/');
        std::string parent = slash == 0 ? "/" : host.substr(0, slash);
        usable = slash + 1 < host.size() && HostStat(parent, &isDir) && isDir;
      }
      if (usable) dos = files::HostToDosPath(host);
      if (usable && dos.empty() && unnamed) unnamed->push_back(host);
    }
    out.push_back(dos.empty() ? arg : dos);
  }
  return out;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) {
    if (!line.empty()) line.push_back(' ');
    line += a;
  }
  return line;
}

}  // namespace win16
