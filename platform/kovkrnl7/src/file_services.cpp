// KOVKRNL7 services on open files: the length and the time of the last
// write, and the split of an 8-byte file time into DOS date and time.
#include "kovkrnl7.h"

KOVKRNL7_API LONG KovKrnlFileLength(HFILE file) {
  LONG here = _llseek(file, 0, 1);
  if (here < 0) return -1;
  LONG end = _llseek(file, 0, 2);
  // The caller's position is put back even when the end could not be found.
  LONG back = _llseek(file, here, 0);
  return end < 0 || back != here ? -1 : end;
}

KOVKRNL7_API int16_t KovKrnlGetFileDateTime(HFILE file, WORD, FILETIME* out) {
  if (out == nullptr) return DOSERR_INVALID_ACCESS;
  *out = FILETIME{};
  WORD date = 0, time = 0;
  int error = DosGetFileTime(file, &date, &time);
  if (error != 0) return int16_t(error);
  return win16::DosDateTimeToFileTime(date, time, out) ? 0 : DOSERR_INVALID_ACCESS;
}

KOVKRNL7_API int16_t KovKrnlSplitDateTime(const FILETIME* value, WORD* date, WORD* time) {
  return win16::FileTimeToDosDateTime(value, date, time) ? 0 : -1;
}
