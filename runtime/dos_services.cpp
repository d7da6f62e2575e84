// Thin wrappers of the DOS services that the built-in families share. Paths
// come in ANSI and go to DOS in OEM; at most 80 characters reach DOS.
#include <cstring>

#include "runtime.h"

namespace {

// Path wrappers pass their text through ToOem into a stack buffer, so a null or overlong path ends
// in the wrapper's own failure value without a DOS call. Success is not spelled alike: the
// directory calls answer 0, the attribute and rename calls 1, the finds a DOS code. RtDosFindFirst
// and RtDosFindNext share the record behind g_dta, so the first must run before the second.
constexpr int kDosPathMax = 80;

// ANSI path -> OEM, refusing what DOS could not take.
bool ToOem(const char* ansi, char* oem) {
  if (ansi == nullptr) return false;
  // Counting stops at 81, enough to tell 80 characters, which fit, from more, which are refused
  // rather than cut.
  size_t n = strnlen(ansi, kDosPathMax + 1);
  if (n > size_t(kDosPathMax)) return false;
  char copy[kDosPathMax + 1];
  std::memcpy(copy, ansi, n);
  copy[n] = 0;
  AnsiToOem(copy, oem);
  return true;
}

// The DTA that find first and next use; the runtime keeps it itself.
DOSFINDDATA g_defaultDta;
// Never null, since DosSetDta turns a null into the default record. A caller's record must outlive
// its use here.
DOSFINDDATA* g_dta = &g_defaultDta;

}  // namespace

int DosFileExists(LPCSTR path) {
  DOSFINDDATA find;
  return DosFindOne(path, _A_RDONLY | _A_ARCH, &find) == 0 ? 1 : 0;
}

int DosFindOne(LPCSTR path, int attributes, DOSFINDDATA* found) {
  char oem[kDosPathMax + 1];
  if (!ToOem(path, oem)) return DOSERR_PATH_NOT_FOUND;
  int rc = DosFindFirst(oem, attributes, found);
  // The search ends here, so the caller can read the entry but not go on from it.
  if (rc == 0) DosFindClose(found);
  return rc;
}

char DosGetDriveLetter() { return char('A' + DosGetCurrentDrive()); }

void DosSelectDrive(char letter) { DosSetCurrentDrive(AnsiUpperChar(letter) - 'A'); }

int BiosFloppyCount() {
  uint16_t equipment = win16::BiosEquipmentWord();
  if ((equipment & 1u) == 0) return 0;
  // Bits 6-7 count the drives beyond the first: 0x41 has bit 0 set and 1 there, giving 2.
  return ((equipment >> 6) & 3) + 1;
}

int DosDriveExists(char letter) {
  char up = AnsiUpperChar(letter);
  if (up == 'B' && BiosFloppyCount() < 2) return 0;
  if (up < 'A' || up > 'Z') return 0;
  return GetDriveType(up - 'A') != 0 ? 1 : 0;
}

int DosGetCurDir(char* buffer80) {
  char letter = DosGetDriveLetter();
  buffer80[0] = letter;
  buffer80[1] = ':';
  buffer80[2] = '\\';
  buffer80[3] = 0;
  char dir[80] = {};
  if (DosGetCurrentDirectory(0, dir) != 0) return 0;
  dir[sizeof(dir) - 1] = 0;
  char ansi[80];
  OemToAnsi(dir, ansi);
  lstrcpyn(buffer80 + 3, ansi, 80 - 3);
  return 1;
}

DOSFINDDATA* DosGetDta() { return g_dta; }
void DosSetDta(DOSFINDDATA* dta) { g_dta = dta != nullptr ? dta : &g_defaultDta; }

int RtDosFindFirst(LPCSTR path, int attributes) {
  char oem[kDosPathMax + 1];
  if (!ToOem(path, oem)) return DOSERR_PATH_NOT_FOUND;
  return DosFindFirst(oem, attributes, g_dta);
}

int RtDosFindNext() { return DosFindNext(g_dta); }

int DosDiskFree(int drive, WORD* record4) {
  DOSDISKFREE f;
  if (DosGetDiskFree(drive, &f) != 0) return -1;
  record4[0] = f.sectorsPerCluster;
  record4[1] = f.freeClusters;
  record4[2] = f.bytesPerSector;
  record4[3] = f.totalClusters;
  return 0;
}

int DosMakeDir(LPCSTR path) {
  char oem[kDosPathMax + 1];
  return ToOem(path, oem) && DosMakeDirectory(oem) == 0 ? 0 : 1;
}

int DosRemoveDir(LPCSTR path) {
  char oem[kDosPathMax + 1];
  return ToOem(path, oem) && DosRemoveDirectory(oem) == 0 ? 0 : 1;
}

int DosChangeDir(LPCSTR path) {
  char oem[kDosPathMax + 1];
  return ToOem(path, oem) && DosChangeDirectory(oem) == 0 ? 0 : 1;
}

int DosChangeDirAndDrive(LPCSTR path) {
  // The directory changes first, so a refused path leaves the drive alone; success also proves
  // that path is not null.
  if (DosChangeDir(path) != 0) return 1;
  if (path[0] != 0 && path[1] == ':') DosSelectDrive(path[0]);
  return 0;
}

int RtDosFcbDelete(const BYTE* fcb) { return DosFcbDelete(fcb); }

int DosSetAttributes(LPCSTR path, int attributes) {
  char oem[kDosPathMax + 1];
  return ToOem(path, oem) && DosSetFileAttributes(oem, attributes) == 0 ? 1 : 0;
}

int DosRename(LPCSTR from, LPCSTR to) {
  char a[kDosPathMax + 1];
  char b[kDosPathMax + 1];
  return ToOem(from, a) && ToOem(to, b) && DosRenameFile(a, b) == 0 ? 1 : 0;
}
