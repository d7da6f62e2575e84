// Key names from the accelerator table of the mode, in the keyboard
// driver's words: "Shift+Ctrl+Page Up".
#include <cstring>

#include "wbedit.h"

namespace {

// The driver's name of the key with `scan` (extended bit as given).
int DriverName(UINT scan, bool extended, char* out, int size) {
  LONG lParam = LONG(scan << 16) | (extended ? LONG(1) << 24 : 0);
  return GetKeyNameText(lParam, out, size);
}

bool IsCursorBlockKey(WORD vk) {
  switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
      return true;
  }
  return false;
}

// The name of the key itself; 0 when the driver has none.
int KeyOnlyName(WORD vk, char* out, int size) {
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)  // the cursor key it doubles as
    return DriverName(MapVirtualKey(vk, 0), false, out, size);
  if (vk == VK_DECIMAL) return DriverName(MapVirtualKey(VK_DELETE, 0), false, out, size);
  UINT scan = MapVirtualKey(vk, 0);
  if (scan == 0) return 0;
  return DriverName(scan, IsCursorBlockKey(vk), out, size);
}

// The accelerator table LoadMenus loads for the mode.
int AcceleratorTableId() {
  EditorState& a = App();
  return a.settings.menuAccelerators ? (a.basicMode ? 7 : 5) : 6;
}

}  // namespace

void BuildKeyName(BYTE flags, WORD key, char* out, size_t outSize) {
  if (out == nullptr || outSize == 0) return;
  out[0] = 0;
  char keyName[64];
  if (!(flags & FVIRTKEY) || KeyOnlyName(key, keyName, sizeof(keyName)) <= 0) return;
  char join[8];
  lstrcpyn(join, GetResString(IDS_KEY_JOIN), sizeof(join));
  char name[192] = {};
  static const struct {
    BYTE flag;
    WORD vk;
  } kModifiers[] = {{FALT, VK_MENU}, {FSHIFT, VK_SHIFT}, {FCONTROL, VK_CONTROL}};
  for (const auto& m : kModifiers) {
    if (!(flags & m.flag)) continue;
    char part[32];
    if (DriverName(MapVirtualKey(m.vk, 0), false, part, sizeof(part)) <= 0) continue;
    std::strcat(name, part);
    std::strcat(name, join);
  }
  std::strcat(name, keyName);
  lstrcpyn(out, name, int(outSize));
}

void RebuildKeyNames() {
  EditorState& a = App();
  KEYENTRY* table = KeyTable();
  for (KEYENTRY* e = table; e->command; ++e) e->keyName[0] = 0;
  HRSRC found = FindResource(a.instance, MAKEINTRESOURCE(AcceleratorTableId()), RT_ACCELERATOR);
  HGLOBAL loaded = found ? LoadResource(a.instance, found) : 0;
  const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (bytes == nullptr) return;
  size_t count = SizeofResource(a.instance, found) / sizeof(ACCELENTRY);
  for (size_t i = 0; i < count; ++i) {
    ACCELENTRY entry;
    std::memcpy(&entry, bytes + i * sizeof(ACCELENTRY), sizeof(entry));
    for (KEYENTRY* e = table; e->command; ++e)
      if (e->command == entry.cmd && e->keyName[0] == 0)
        BuildKeyName(entry.flags, entry.key, e->keyName, sizeof(e->keyName));
    if (entry.flags & FLASTENTRY) break;
  }
}
