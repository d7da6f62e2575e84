// The backup copy made before a database rebuild, and the room check.
#include <cstring>
#include <vector>

#include "console.h"
#include "qautil.h"

namespace {

// Copies a file to a .BAK file beside it and checks for free disk space, both ahead of a rebuild.
// QconBackupFile keeps the source open exclusively from the first step to the last, has the user
// agree before an old backup is removed, creates the target anew and copies it block by block
// under a progress meter. Its answer separates a failure from a refusal by the user, and a partial
// copy is removed in either case.
constexpr WORD kOpenReadWrite = QAO_BINARY | QAO_RDWR;                     // 0x8002
constexpr WORD kCreateNew = QAO_BINARY | QAO_CREAT | QAO_EXCL | QAO_RDWR;  // 0x8502
constexpr WORD kExclusive = 0x10;                                          // OF_SHARE_EXCLUSIVE
constexpr WORD kReadWritePermission = 0x0180;
constexpr UINT kBlock = 4096;
constexpr UINT kFreeClustersNeeded = 8;

}  // namespace

bool QconBackupName(LPCSTR path, LPSTR out, size_t size) {
  if (!path || !out || size == 0) return false;
  size_t length = strlen(path);
  const char* slash = strrchr(path, '\\');
  const char* dot = strrchr(path, '.');
  // A dot counts only behind the last backslash: C:\A\B.DB gives C:\A\B.BAK, while C:\A.B\C has no
  // extension and gives C:\A.B\C.BAK.
  size_t stem = dot && (!slash || dot > slash) ? size_t(dot - path) : length;
  // Four characters and a terminator follow the stem, so a stem of 10 needs a size of at least 15.
  if (stem + 4 >= size) return false;
  memcpy(out, path, stem);
  memcpy(out + stem, ".BAK", 5);
  return true;
}

QCONBACKUP QconBackupFile(HWND owner, LPCSTR path) {
  const HINSTANCE library = qconLibrary.instance;
  HFILE source = QAutilFileOpenShared(path, kOpenReadWrite, kExclusive, kReadWritePermission);
  if (source == HFILE_ERROR) {
    QAutilErrorBox(library, 1, IDS_QCON_CRITICALERROR, IDS_QCON_CANTOPEN, path);
    return QCON_BACKUP_FAILED;
  }
  char backup[QCON_DIRBUFFER_SIZE] = "";
  if (!QconBackupName(path, backup, sizeof backup)) {
    _lclose(source);
    QAutilErrorBox(library, 1, IDS_QCON_CRITICALERROR, IDS_QCON_CANTCREATE, path);
    return QCON_BACKUP_FAILED;
  }
  if (QAutilFileAccess(backup, 0) == 0) {
    // Any answer but Yes leaves the old backup as it was.
    if (QAutilQuestionBox(library, IDS_QCON_WARNING_SITE, IDS_QCON_OVERWRITE, backup) != IDYES) {
      _lclose(source);
      return QCON_BACKUP_REFUSED;
    }
    QAutilFileRemove(backup);  // a backup still there makes the create below fail
  }
  HFILE target = QAutilFileOpenShared(backup, kCreateNew, kExclusive, kReadWritePermission);
  if (target == HFILE_ERROR) {
    _lclose(source);
    QAutilErrorBox(library, 1, IDS_QCON_CRITICALERROR, IDS_QCON_CANTCREATE, backup);
    return QCON_BACKUP_FAILED;
  }

  // A file whose length cannot be read cannot be copied whole.
  LONG length = _llseek(source, 0, 2);
  // The second seek returns to the start; without it the first read would begin at the end.
  if (length < 0 || _llseek(source, 0, 0) != 0) {
    QAutilErrorBox(library, 1, IDS_QCON_CRITICALERROR, IDS_QCON_CANTREAD, path);
    _lclose(target);
    _lclose(source);
    QAutilFileRemove(backup);
    return QCON_BACKUP_FAILED;
  }
  char text[QCON_DIRBUFFER_SIZE + 64] = "";
  int n = LoadString(library, IDS_QCON_BACKUPCOPY, text, sizeof text);
  // LoadString answers the length it stored, so the path goes right behind the text.
  lstrcpyn(text + n, path, int(sizeof text) - n);
  HWND meter = QAutilProgressOpen(owner, text, DWORD(length), COLOR_WINDOW);
  std::vector<char> block(kBlock);
  DWORD done = 0;
  QCONBACKUP result = QCON_BACKUP_DONE;
  while (done < DWORD(length)) {
    // A file of 10000 bytes is read as 4096, 4096 and 1808; any shorter read counts as an error.
    UINT want = DWORD(length) - done < kBlock ? UINT(DWORD(length) - done) : kBlock;
    UINT got = _lread(source, block.data(), want);
    if (got != want) {
      QAutilErrorBox(library, 1, IDS_QCON_CRITICALERROR, IDS_QCON_CANTREAD, path);
      result = QCON_BACKUP_FAILED;
      break;
    }
    if (_lwrite(target, block.data(), got) != got) {
      QAutilErrorBox(library, 1, IDS_QCON_CRITICALERROR, IDS_QCON_CANTWRITE, backup);
      result = QCON_BACKUP_FAILED;
      break;
    }
    done += got;
    // The copy goes on without a meter if none could be opened. A zero answer from the update is
    // taken as the user's refusal.
    if (meter && !QAutilProgressUpdate(meter, done)) {
      result = QCON_BACKUP_REFUSED;
      break;
    }
  }
  if (result == QCON_BACKUP_DONE && done != DWORD(length)) result = QCON_BACKUP_FAILED;
  if (meter) QAutilProgressClose(meter);
  _lclose(target);
  _lclose(source);
  // Comes after both closes, because the target was open exclusively.
  if (result != QCON_BACKUP_DONE) QAutilFileRemove(backup);
  return result;
}

bool QconRoomForRebuild(LPCSTR path) {
  char oem[QCON_DIRBUFFER_SIZE] = "";
  QconCopyText(oem, sizeof oem, path);
  // The DOS call takes its path in the OEM character set.
  AnsiToOem(oem, oem);
  DOSDISKFREE free = {};
  // A failed query counts as no room.
  return DosGetPathDiskFree(oem, &free) == 0 && free.freeClusters >= kFreeClustersNeeded;
}
