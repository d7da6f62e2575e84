// Installing module files into a session folder: the launcher's program
// folder and, at every boot, the platform's system modules in
// C:\WINDOWS\SYSTEM.

#include <filesystem>
#include <string>
#include <system_error>

#include "internal/hooks.h"
#include "win16/kernel.h"

namespace win16 {
namespace {

std::string UpperName(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

bool IsModuleFile(const std::string& upper) {
  // Viewer modules (parsers .PRS, display modules .DSP) are libraries too.
  for (const char* ext : {".DLL", ".EXE", ".QNL", ".DRV", ".PRS", ".DSP"}) {
    size_t n = std::char_traits<char>::length(ext);
    if (upper.size() > n && upper.compare(upper.size() - n, n, ext) == 0) return true;
  }
  return false;
}

}  // namespace

std::string DefaultSystemModuleFolder() { return WIN16_SYSTEM_MODULE_DIR; }

bool InstallModules(const std::string& hostFolder, const std::string& dosFolder,
                    std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Never a path relative to the caller's folder: an unresolved session
  // folder stops here.
  std::string target = files::DosToHostPath(dosFolder);
  if (target.empty()) return fail("cannot install into " + dosFolder + ": no such session folder");
  std::error_code ec;
  if (!fs::is_directory(hostFolder, ec))
    return fail("cannot install modules from " + hostFolder + ": not a folder");
  fs::create_directories(target, ec);
  if (!fs::is_directory(target, ec)) return fail("cannot create " + dosFolder);
  fs::directory_iterator it(hostFolder, ec);
  if (ec) return fail("cannot read " + hostFolder + ": " + ec.message());
  for (const fs::directory_entry& entry : it) {
    std::string name = UpperName(entry.path().filename().string());
    if (!IsModuleFile(name) || !entry.is_regular_file(ec)) continue;
    fs::copy_file(entry.path(), fs::path(target) / name, fs::copy_options::overwrite_existing, ec);
    if (ec)
      return fail("cannot install " + entry.path().string() + " into " + dosFolder + ": " +
                  ec.message());
  }
  return true;
}

}  // namespace win16
