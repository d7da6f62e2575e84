// The status tray's four panes and each view's saved texts: a view's texts
// are kept while another view is in front and come back when it is active
// again.
#include <cstring>
#include <new>

#include "console_frame.h"

namespace {

const char kSavedProperty[] = QCON_PROP_STATUSSAVED;
const int kSavedPanes = 3;  // 5001-5003; the clock is never saved

// A view's saved texts (null for an empty pane).
struct SAVEDSTATUS {
  char* text[kSavedPanes];
};

SAVEDSTATUS* SavedOf(HWND child) {
  return reinterpret_cast<SAVEDSTATUS*>(KovGuiGetLongProp(child, kSavedProperty));
}

// Empties the slots but keeps the record. Each pointer is set to null after its delete, so the
// record can be refilled or freed again.
void FreeTexts(SAVEDSTATUS* saved) {
  for (char*& t : saved->text) {
    delete[] t;
    t = nullptr;
  }
}

// Null, empty text and a failed allocation all give null, which a restore shows as an empty pane.
// Longer text is cut to QCON_PANE_TEXT_SIZE - 1 characters, so it fits a pane buffer with its
// zero. The caller owns the copy.
char* CopyText(const char* text) {
  if (!text || !*text) return nullptr;
  size_t n = strnlen(text, QCON_PANE_TEXT_SIZE - 1);
  char* copy = new (std::nothrow) char[n + 1];
  if (!copy) return nullptr;
  memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

// The block is unlocked again on return, so callers send their messages to the tray without
// holding it.
HWND TrayOf(HWND console) {
  ConsoleLock lock(console);
  return lock ? lock->statusTray : 0;
}

void EmptyPanes(HWND tray) {
  for (WORD pane = QCON_PANE_MAIN; pane <= QCON_PANE_VIEW2; ++pane)
    SendMessage(tray, KOVTRAY_SETTEXT, pane, 0);
}

// Where a pane's text saved for `child` goes: the record's slot, or null.
char** SavedSlot(SAVEDSTATUS* saved, WORD pane) {
  // The clock and unknown ids have no slot. With the main pane at 5001, pane 5003 gives text[2].
  if (!saved || pane < QCON_PANE_MAIN || pane > QCON_PANE_VIEW2) return nullptr;
  return &saved->text[pane - QCON_PANE_MAIN];
}

SAVEDSTATUS* SavedOrNew(HWND child) {
  SAVEDSTATUS* saved = SavedOf(child);
  if (saved) return saved;
  // The braces zero the slots, so FreeTexts can run on a record that was never filled.
  saved = new (std::nothrow) SAVEDSTATUS{};
  if (!saved) return nullptr;
  if (!KovGuiSetLongProp(child, kSavedProperty, LPARAM(saved))) {
    delete saved;
    return nullptr;
  }
  return saved;
}

}  // namespace

int16_t QCON_INITSTATUSTRAY(HWND console) {
  ConsoleLock lock(console);
  if (!lock) return -1;
  HWND tray = lock->statusTray;
  if (!IsWindow(tray)) return 0;
  // The tray gets its size before the client area is read, because the panes are placed from that
  // width.
  SetWindowPos(tray, 0, 0, 0, 500, 500, SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER);
  RECT client;
  GetClientRect(tray, &client);
  int16_t r = client.right;
  struct {
    WORD id;
    WORD kind;
    int16_t width;  // 0: runs from 5 to the pane on its right
  } const panes[] = {{QCON_PANE_CLOCK, QCON_PANE_KIND_OTHER, 105},
                     {QCON_PANE_VIEW2, QCON_PANE_KIND_OTHER, 100},
                     {QCON_PANE_VIEW1, QCON_PANE_KIND_OTHER, 60},
                     {QCON_PANE_MAIN, QCON_PANE_KIND_MAIN, 0}};
  // Panes are laid out from right to left, so their order in the table matters. With a client
  // width of 500 the clock takes 390 to 495, the second view pane 280 to 380, the first 210 to
  // 270, and the main pane what is left, 5 to 200.
  int16_t right = int16_t(r - 5);
  for (const auto& p : panes) {
    TRAYPANERECORD record;
    memset(&record, 0, sizeof record);
    record.paneId = p.id;
    record.kind = p.kind;
    record.rect.right = right;
    record.rect.left = p.width ? int16_t(right - p.width) : int16_t(5);
    record.rect.top = 5;
    record.rect.bottom = 22;
    SendMessage(tray, KOVTRAY_ADDPANE, 0, LPARAM(&record));
    right = int16_t(record.rect.left - 10);
  }
  return 0;
}

void QCON_SETSTATUSTEXT(HWND console, WORD, LPCSTR text) {
  QCON_SETSTATUSTRAY(console, 0, QCON_PANE_MAIN, text);
}

void QCON_SETSTATUSTEXTFROMID(HWND console, WORD, WORD stringId, HINSTANCE instance) {
  // Zeroed first, so an id that can't be loaded clears the pane.
  char text[256] = {};
  LoadString(instance, stringId, text, sizeof text);
  QCON_SETSTATUSTRAY(console, 0, QCON_PANE_MAIN, text);
}

// Text without a child, or for the active view, goes straight to the tray. Text for another view
// goes only into its record, and for a child that is no view it is dropped, still with 0.
int16_t QCON_SETSTATUSTRAY(HWND console, HWND child, WORD pane, LPCSTR text) {
  HWND tray;
  {
    ConsoleLock lock(console);
    if (!lock || !IsWindow(lock->statusTray)) return -1;
    tray = lock->statusTray;
  }
  if (child && child != ActiveView(console)) {
    // Not shown; a view keeps the text for when it is active again, and
    // only that pane of its saved texts changes.
    if (IsView(child)) {
      if (char** slot = SavedSlot(SavedOrNew(child), pane)) {
        delete[] * slot;
        *slot = CopyText(text);
      }
    }
    return 0;
  }
  if (SendMessage(tray, KOVTRAY_SETTEXT, pane, LPARAM(text)) == -1) return -1;
  // The record is refreshed from the tray itself, so it holds what the panes now show.
  if (IsView(child)) QCON_STATUSSAVE(console, child, FALSE);
  return 0;
}

int16_t QCON_GETSTATUSTRAY(HWND console, WORD pane, LPSTR buffer, int16_t size) {
  HWND tray = TrayOf(console);
  if (!IsWindow(tray) || !buffer || size <= 0) return -1;
  char text[QCON_PANE_TEXT_SIZE] = {};
  if (!SendMessage(tray, KOVTRAY_GETTEXT, pane, LPARAM(text))) return -1;
  // The size counts the closing zero: with a size of 5, "Ready" comes back as "Read".
  lstrcpyn(buffer, text, size);
  return 0;
}

int16_t QCON_STATUSSAVE(HWND console, HWND child, BOOL clear) {
  HWND tray = TrayOf(console);
  if (!IsWindow(tray)) return -1;
  SAVEDSTATUS* saved = SavedOrNew(child);
  if (!saved) return -1;
  FreeTexts(saved);
  for (int i = 0; i < kSavedPanes; ++i) {
    char text[QCON_PANE_TEXT_SIZE] = {};
    SendMessage(tray, KOVTRAY_GETTEXT, WPARAM(QCON_PANE_MAIN + i), LPARAM(text));
    text[sizeof text - 1] = 0;
    saved->text[i] = CopyText(text);
  }
  // The panes are emptied only after they have been read; the other way round the record would
  // keep blanks.
  if (clear) EmptyPanes(tray);
  return 0;
}

int16_t QCON_STATUSRESTORE(HWND console, HWND child) {
  SAVEDSTATUS* saved = SavedOf(child);
  if (!saved) return -1;
  HWND tray = TrayOf(console);
  if (!IsWindow(tray)) return -1;
  // The record keeps its texts, so the same view can be restored again. A null slot clears its
  // pane and wipes what the previous view left there.
  for (int i = 0; i < kSavedPanes; ++i)
    SendMessage(tray, KOVTRAY_SETTEXT, WPARAM(QCON_PANE_MAIN + i), LPARAM(saved->text[i]));
  return 0;
}

int16_t QCON_STATUSREMOVE(HWND console, HWND child, BOOL clear) {
  // The property is detached before the record is freed, so no lookup can reach freed memory. A
  // child without a record isn't an error.
  if (auto* saved = reinterpret_cast<SAVEDSTATUS*>(KovGuiRemoveLongProp(child, kSavedProperty))) {
    FreeTexts(saved);
    delete saved;
  }
  if (clear) {
    HWND tray = TrayOf(console);
    if (IsWindow(tray)) EmptyPanes(tray);
  }
  return 0;
}
