// Taking a spooled job file into the console's queue (command 27).
#include <cstring>

#include "qfd.h"

namespace {
// Opens the console's queue just long enough to despool one file into it, and answers 1 on success
// or 0 when a step fails.
constexpr size_t kSpoolValueOffset = 14;
}

QFD_EXPORT int16_t QFD_DESPOOLDLDFILE(HWND console, LPVOID spoolRecord) {
  if (!spoolRecord) return 0;
  WORD spool;
  // Copied bytewise, so the record needs no alignment.
  memcpy(&spool, static_cast<const BYTE*>(spoolRecord) + kSpoolValueOffset, sizeof spool);
  char path[QFD_PATH_SIZE];
  if (!QfdQueuePath(console, path)) return 0;
  WORD queue = 0;
  if (QDqOpen(path, &queue) != 0) return 0;
  WORD error = QDqDespoolFile(queue, spool);
  QDqClose(queue);
  return error == 0 ? 1 : 0;
}
