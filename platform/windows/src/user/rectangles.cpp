// Rectangle arithmetic. The fields are 16-bit, so sums wrap as the
// 16-bit adds of Windows 3.1 do; nothing is normalised or clipped.
#include "windows.h"

void InflateRect(RECT* r, int dx, int dy) {
  if (!r) return;
  r->left = int16_t(r->left - dx);
  r->top = int16_t(r->top - dy);
  r->right = int16_t(r->right + dx);
  r->bottom = int16_t(r->bottom + dy);
}

void OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return;
  r->left = int16_t(r->left + dx);
  r->top = int16_t(r->top + dy);
  r->right = int16_t(r->right + dx);
  r->bottom = int16_t(r->bottom + dy);
}
