// KOVNET7's object lists: the cache record with its row bitmap, an
// object's row, its text for type-ahead, and the server-relative form of
// a path.
#include <cstring>
#include <string>

#include "kovnet7.h"
#include "qconcmd.h"

namespace {

// Keeps a small bitmap for object lists, supplies and draws the objects' names, and rewrites paths
// in server form. The cache record is raw bytes with the bitmap's handle in the word at offset 4:
// beginning stores it, the height query tests it, and ending deletes the bitmap and clears the
// word. Names are stored in OEM and converted to ANSI in a local copy, so the object itself is not
// changed.
constexpr int kBitmapSize = 16;

HBITMAP CacheBitmap(const void* cache) {
  // Copied bytewise because the record is untyped and may not be aligned for a WORD.
  WORD h;
  memcpy(&h, static_cast<const BYTE*>(cache) + 4, 2);
  return HBITMAP(h);
}

}  // namespace

KOVNET7_API BOOL KovNetCacheBegin(void* cache) {
  if (!cache) return FALSE;
  WORD size;
  memcpy(&size, cache, 2);
  if (size != KOVNET_CACHE_SIZE) return FALSE;
  HDC screen = GetDC(0);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kBitmapSize, kBitmapSize);
  if (bitmap) {
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, kBitmapSize, kBitmapSize};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    // FillRect leaves out the right and bottom edges, so the head covers 6 by 6 pixels and the
    // body 10 by 5.
    RECT head = {5, 2, 11, 8}, body = {3, 9, 13, 14};
    FillRect(dc, &head, HBRUSH(GetStockObject(GRAY_BRUSH)));
    FillRect(dc, &body, HBRUSH(GetStockObject(GRAY_BRUSH)));
    // The bitmap must be out of the device context before other code can select it or delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  ReleaseDC(0, screen);
  // Stored even when creation failed: the zero handle makes the height 0 and gives the end call
  // nothing to delete.
  WORD h = WORD(bitmap);
  memcpy(static_cast<BYTE*>(cache) + 4, &h, 2);
  return bitmap != 0;
}

KOVNET7_API BOOL KovNetCacheEnd(void* cache) {
  if (!cache) return FALSE;
  if (HBITMAP bitmap = CacheBitmap(cache)) DeleteObject(bitmap);
  // Clearing the handle keeps a second end call from deleting the same bitmap again.
  memset(static_cast<BYTE*>(cache) + 4, 0, 2);
  return TRUE;
}

KOVNET7_API int16_t KovNetCacheBitmapHeight(const void* cache) {
  return cache && CacheBitmap(cache) ? int16_t(kBitmapSize) : int16_t(0);
}

KOVNET7_API int16_t KovNetObjectItemCallback(HWND list, int16_t index, LPSTR out, int16_t size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  LRESULT data = SendMessage(list, LB_GETITEMDATA, WPARAM(index), 0);
  if (data == 0 || data == LB_ERR) return 0;
  // One byte longer than the field, so a name that fills it completely is still terminated.
  char name[NSO_NAME_SIZE + 1] = "";
  memcpy(name, reinterpret_cast<const NSO_OBJECT*>(data)->name, NSO_NAME_SIZE);
  OemToAnsi(name, name);
  lstrcpyn(out, name, size);
  return int16_t(strlen(out));
}

KOVNET7_API BOOL KovNetDrawObjectItem(HWND, const DRAWITEMSTRUCT* item, const void* object, WORD) {
  // An action that only moves the focus draws nothing and returns FALSE.
  if (!item || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return FALSE;
  HDC dc = item->hDC;
  bool selected = item->itemState & ODS_SELECTED;
  COLORREF oldText =
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  COLORREF oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  char name[NSO_NAME_SIZE + 1] = "";
  if (object) {
    memcpy(name, static_cast<const NSO_OBJECT*>(object)->name, NSO_NAME_SIZE);
    OemToAnsi(name, name);
  }
  // ETO_OPAQUE fills the whole row with the background colour, which removes an earlier highlight.
  // The text starts 20 pixels in, the bitmap's 16 and a gap of 4.
  ExtTextOut(dc, item->rcItem.left + kBitmapSize + 4, item->rcItem.top, ETO_OPAQUE, &item->rcItem,
             name, UINT(strlen(name)), nullptr);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  return TRUE;
}

KOVNET7_API int16_t KovNetPathToServerPath(WORD, LPCSTR path, LPSTR out, int16_t size) {
  if (!path || !out || size <= 0) return 0;
  std::string unc = path;
  char mapped[261];
  if (unc.size() >= 2 && unc[1] == ':' && DosMapSharePath(path, mapped, sizeof mapped) > 0)
    unc = mapped;
  std::string result = unc;
  if (unc.size() > 2 && unc[0] == '\\' && unc[1] == '\\') {
    // For "\\SRV\VOL\DIR\F" the backslashes found are at 5 and 9, giving "SRV/VOL:DIR\F". Without
    // the second one the rest is empty: "SRV/VOL:". A server name alone is left as it is.
    size_t server = unc.find('\\', 2);
    size_t volume = server == std::string::npos ? std::string::npos : unc.find('\\', server + 1);
    if (server != std::string::npos) {
      std::string rest = volume == std::string::npos ? "" : unc.substr(volume + 1);
      result = unc.substr(2, server - 2) + "/" +
               unc.substr(server + 1,
                          volume == std::string::npos ? std::string::npos : volume - server - 1) +
               ":" + rest;
    }
  }
  if (result.size() >= size_t(size)) {
    out[0] = '\0';
    return 0;
  }
  memcpy(out, result.c_str(), result.size() + 1);
  return int16_t(result.size());
}
