// QEFSCAL7 stand-in: row keys through the view's table and TABDATA2's
// records, and canonical DOS paths.
#include "qefscal7.h"

#include <cstring>

#include "tabdata2.h"
#include "win16/files.h"
#include "win16/module.h"

namespace {

// Says where a key lies in its record and how long it is. The record size tells the kinds apart: a
// 115-byte job asked for a DST_LoghInt key fails because 154 bytes are needed.
struct KeyKind {
  const char* table;
  size_t at, size;
  bool text;
  WORD recordSize;  // the smallest record holding the key
} const kKinds[] = {
    {"DST_JobInt", 19, 4, false, 115},
    {"DST_LoghInt", 0, 30, true, 154},
    {"DST_LogInt", 0, 38, true, 352},
};

// Looks at direct children only and takes the first of the class; 0 means that the view has no
// table.
HWND TableOf(HWND view) {
  for (HWND c = GetWindow(view, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassName(c, cls, sizeof cls);
    if (lstrcmpi(cls, QEFSCAL_TABLE_CLASS) == 0) return c;
  }
  return 0;
}

}  // namespace

int16_t QefScalGetRowKey(DWORD source, DWORD row, LPCSTR table, void* key) {
  // The range is checked before the cast to WORD, or source 0x10001 would pass for source 1.
  if (!table || !key || source == 0 || source > 0xFFFF) return 1;
  const KeyKind* kind = nullptr;
  for (const KeyKind& k : kKinds)
    if (lstrcmpi(table, k.table) == 0) kind = &k;
  if (!kind) return 1;
  WORD src = WORD(source);
  HWND view = TabDataGetView(src);
  if (!view) return 1;
  const BYTE* rec = nullptr;
  WORD size = 0;
  if (HWND t = TableOf(view)) {
    LRESULT count = SendMessage(t, LB_GETCOUNT, 0, 0);
    // LB_ERR is negative and must be caught before the cast, since as a DWORD it would let nearly
    // any row through.
    if (count <= 0 || row >= DWORD(count)) return 1;
    LRESULT data = SendMessage(t, LB_GETITEMDATA, WPARAM(row), 0);
    // The item data is only a number until the loader confirms it as a record of this source; only
    // then is it read as a pointer. The same call fills in the size checked below.
    if (data == LB_ERR || !TabDataOwnsRecord(src, reinterpret_cast<void*>(data), &size)) return 1;
    rec = reinterpret_cast<const BYTE*>(data);
  } else {
    rec = static_cast<const BYTE*>(TabDataGetRecord(src, row, &size));
  }
  if (!rec || size < kind->recordSize) return 1;
  memcpy(key, rec + kind->at, kind->size);
  // Forces an end on the text, so at most 29 or 37 characters survive; the caller's buffer must
  // hold the full 30 or 38 bytes.
  if (kind->text) static_cast<char*>(key)[kind->size - 1] = 0;
  return 0;
}

int16_t QefScalResolvePath(LPCSTR path, LPSTR out, WORD size) {
  if (!path || !out || size == 0) return 1;
  char oem[261];
  // AnsiToOem takes no buffer size, so the length has to be checked first.
  if (strnlen(path, sizeof oem) >= sizeof oem) return 1;
  AnsiToOem(path, oem);
  char full[261];
  if (DosFullPath(oem, full, sizeof full) != 0) return 1;
  // The NUL needs room too: C:\DATA\QADMIN.DST has 18 characters and needs a size of 19. Nothing
  // is written to `out` before this point.
  if (strlen(full) >= size) return 1;
  OemToAnsi(full, out);
  return 0;
}

int16_t QefScalGetDatabasePath(DWORD source, LPSTR out, WORD size) {
  if (source == 0 || source > 0xFFFF) return 1;
  return TabDataGetPath(WORD(source), out, size) ? 0 : 1;
}

namespace qefscal {
extern HINSTANCE g_instance;  // table_dialogs.cpp
}  // namespace qefscal

namespace {
// Keeps the instance whose templates the table dialogs use.
int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  qefscal::g_instance = instance;
  return 1;
}
}  // namespace

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(0, "LibMain", LibMain, "nwwws")
WIN16_EXPORT(0, "QSFieldSelectDlg", QSFieldSelectDlg, "wwpswww")
WIN16_EXPORT(0, "QSQuerySelectDlgEx", QSQuerySelectDlgEx, "wwpsppwww")
WIN16_EXPORT(0, "QSSortSelectDlg", QSSortSelectDlg, "wwppp")
WIN16_EXPORT(0, "QefScalGetRowKey", QefScalGetRowKey, "iddsp")
WIN16_EXPORT(0, "QefScalResolvePath", QefScalResolvePath, "ispw")
WIN16_EXPORT(0, "QefScalGetDatabasePath", QefScalGetDatabasePath, "idpw")
WIN16_EXPORTS_END
