// Shortening a path to a field's width: the first three characters, "...",
// and the longest tail that starts at a backslash and fits.
#include <cstring>

#include "wbedit.h"

namespace {

int Extent(HDC dc, const char* text, size_t length) {
  return LOWORD(GetTextExtent(dc, text, int(length)));
}

}  // namespace

int ShortenPath(HDC dc, const char* path, int width, char* out, size_t outSize) {
  if (outSize == 0) return 0;
  out[0] = 0;
  size_t length = std::strlen(path);
  if (Extent(dc, path, length) <= width) {
    if (length >= outSize) return 0;
    std::memcpy(out, path, length + 1);
    return int(length);
  }
  char text[MAX_PATHNAME * 2];
  if (length < 3 || length + 4 > sizeof(text)) return 0;
  std::memcpy(text, path, 3);
  std::memcpy(text + 3, "...", 3);
  size_t head = 6;
  if (Extent(dc, text, head) > width) return 0;
  // The first backslash from the left gives the longest tail.
  for (size_t i = 3; i < length; ++i) {
    if (path[i] != '\\') continue;
    size_t tail = length - i;
    std::memcpy(text + head, path + i, tail);
    if (Extent(dc, text, head + tail) <= width) {
      head += tail;
      break;
    }
  }
  if (head >= outSize) return 0;
  std::memcpy(out, text, head);
  out[head] = 0;
  return int(head);
}
