// Deleting the temporary file of a view, and with it the directories of
// its own below the temporary directory.
#include "engine.h"
#include "kovkrnl7.h"

namespace vwr {
namespace {

// The TEMP directory that GetTempFileName uses (ANSI, no trailing '\').
std::string TempDirectory() {
  char name[144] = {};
  if (!GetTempFileName(0, "mdr", 0, name)) return {};
  OFSTRUCT of{};
  OpenFile(name, &of, OF_DELETE);
  if (char* slash = std::strrchr(name, '\\')) *slash = 0;
  return name;
}

// `path` lies below `dir` (compared without regard to case).
bool Inside(const char* path, const std::string& dir) {
  size_t n = dir.size();
  return n && std::strlen(path) > n + 1 && path[n] == '\\' &&
         lstrcmpi(std::string(path, n).c_str(), dir.c_str()) == 0;
}

}  // namespace

void DeleteTemporaryFile(VwrFILEINFO* record) {
  bool file = record->styleLong & VWRS_TEMPFILE;
  bool directories = record->style & VWRS_TEMPDIRECTORY;
  if (!file && !directories) return;
  std::string temp = directories ? TempDirectory() : std::string();
  bool inside = Inside(record->path, temp);
  // The directory bit alone removes only what lies below the temporary
  // directory; a host that names a file elsewhere gets nothing removed.
  if (record->path[0] && (file || inside)) {
    OFSTRUCT of{};
    OpenFile(record->path, &of, OF_DELETE);
  }
  if (directories && inside) {
    char cwd[160] = {};
    KovKrnlGetCurrentDirectory(cwd, sizeof cwd);
    char oemTemp[160];
    AnsiToOem(temp.c_str(), oemTemp);
    KovKrnlSetCurrentDirectory(oemTemp);
    char dir[160];
    AnsiToOem(record->path, dir);
    while (KovKrnlStripFileName(dir) == 0) {
      char ansi[160];
      OemToAnsi(dir, ansi);
      if (lstrcmpi(ansi, temp.c_str()) == 0 || !Inside(ansi, temp)) break;
      if (KovKrnlRemoveDirectory(ansi) != 0) break;
    }
    KovKrnlSetCurrentDirectory(cwd);
  }
  // Cleared after every delete, so that a file opened later in the same
  // window is never taken for a temporary one.
  record->style &= ~WORD(VWRS_TEMPDIRECTORY);
  record->styleLong &= ~DWORD(VWRS_TEMPFILE | VWRS_TEMPDIRECTORY);
}

}  // namespace vwr
