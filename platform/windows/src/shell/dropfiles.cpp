// Dropped files: the drop block that WM_DROPFILES carries, and the calls
// that read and free it. The harness builds the block as the file manager
// would and posts it to the window that accepts files.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "internal/hooks.h"
#include "windows.h"

namespace {

// The names of a drop block, each bounded by the block's end. False for a
// handle that is no block or a header that does not fit in it.
bool ReadBlock(HDROP drop, DROPFILESHEADER* header, std::vector<std::string>* names) {
  DWORD size = drop ? GlobalSize(drop) : 0;
  if (size < sizeof(DROPFILESHEADER)) return false;
  const char* p = static_cast<const char*>(GlobalLock(drop));
  if (!p) return false;
  std::memcpy(header, p, sizeof(*header));
  bool ok = header->namesOffset >= sizeof(DROPFILESHEADER) && header->namesOffset <= size;
  for (DWORD at = ok ? header->namesOffset : size; names && at < size;) {
    size_t n = strnlen(p + at, size - at);
    if (n == 0) break;  // the empty name ends the list
    names->emplace_back(p + at, n);
    at += DWORD(n) + 1;
  }
  GlobalUnlock(drop);
  return ok;
}

// `hwnd` or its nearest ancestor that accepts files; 0 when none does.
HWND AcceptingWindow(HWND hwnd) {
  while (hwnd && IsWindow(hwnd)) {
    if (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return hwnd;
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return 0;
    hwnd = GetParent(hwnd);
  }
  return 0;
}

}  // namespace

namespace win16::shell {

bool DropFiles(HWND window, const std::vector<std::string>& dosPaths) {
  HWND target = AcceptingWindow(window);
  if (!target || dosPaths.empty()) return false;
  std::string names;
  for (const std::string& path : dosPaths) {
    char full[128];
    if (path.empty() || DosFullPath(path.c_str(), full, int(sizeof(full))) != 0) return false;
    OemToAnsi(full, full);
    names += full;
    names += '\0';
  }
  names += '\0';
  // The drop lands in the middle of the window it was aimed at.
  RECT r;
  GetClientRect(window, &r);
  POINT pt{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
  ClientToScreen(window, &pt);
  ScreenToClient(target, &pt);
  GetClientRect(target, &r);
  bool inClient = pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
  DROPFILESHEADER header{WORD(sizeof(DROPFILESHEADER)), pt, BOOL(!inClient)};
  HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, DWORD(sizeof(header) + names.size()));
  char* p = drop ? static_cast<char*>(GlobalLock(drop)) : nullptr;
  if (!p) {
    if (drop) GlobalFree(drop);
    return false;
  }
  std::memcpy(p, &header, sizeof(header));
  std::memcpy(p + sizeof(header), names.data(), names.size());
  GlobalUnlock(drop);
  if (!PostMessage(target, WM_DROPFILES, WPARAM(drop), 0)) {
    GlobalFree(drop);
    return false;
  }
  return true;
}

}  // namespace win16::shell

void WINAPI DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  LONG ex = GetWindowLong(hwnd, GWL_EXSTYLE);
  SetWindowLong(hwnd, GWL_EXSTYLE, accept ? ex | WS_EX_ACCEPTFILES : ex & ~WS_EX_ACCEPTFILES);
}

UINT WINAPI DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  DROPFILESHEADER header;
  std::vector<std::string> names;
  if (!ReadBlock(drop, &header, &names)) return 0;
  if (index == 0xFFFF) return UINT(names.size());
  if (index >= names.size()) return 0;
  const std::string& name = names[index];
  if (!buffer) return UINT(name.size());
  if (size == 0) return 0;
  size_t n = std::min<size_t>(name.size(), size - 1u);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return UINT(n);
}

BOOL WINAPI DragQueryPoint(HDROP drop, POINT* point) {
  DROPFILESHEADER header;
  if (!ReadBlock(drop, &header, nullptr)) {
    if (point) *point = POINT{0, 0};
    return FALSE;
  }
  if (point) *point = header.point;
  return header.inNonClientArea ? FALSE : TRUE;
}

void WINAPI DragFinish(HDROP drop) {
  if (drop) GlobalFree(drop);
}
