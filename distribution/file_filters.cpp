// Filters of the module's file dialogs, from its string pairs.
#include <cstring>

#include "qfd.h"

void QfdBuildFilter(LPSTR out, size_t size, std::initializer_list<WORD> ids) {
  if (!out || size < 2) return;
  memset(out, 0, size);
  size_t at = 0;
  for (WORD id : ids) {
    char text[256], pattern[256];
    QFD_LOADSTRING(id, text, sizeof text);
    QFD_LOADSTRING(WORD(id + 1), pattern, sizeof pattern);
    size_t need = strlen(text) + 1 + strlen(pattern) + 1;
    if (at + need + 1 > size) break;  // whole pairs only, and the final NUL
    memcpy(out + at, text, strlen(text) + 1);
    at += strlen(text) + 1;
    memcpy(out + at, pattern, strlen(pattern) + 1);
    at += strlen(pattern) + 1;
  }
}
