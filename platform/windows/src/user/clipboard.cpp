// The session's clipboard: one store of formats whose data belongs to the
// session, opened by one window (or task) at a time, as in Windows 3.1.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "user/internal.h"

namespace win16::user {
namespace {

struct Format {
  UINT format = 0;
  HANDLE data = 0;  // 0: rendered on demand by the owner
};

struct Clipboard {
  bool open = false;
  HWND opener = 0;  // may be 0: opened for a task
  HTASK openTask = 0;
  HWND owner = 0;
  std::vector<Format> formats;  // in the order they were first set
  UINT rendering = 0;           // format asked of the owner (WM_RENDERFORMAT)
  bool renderingAll = false;    // the owner is rendering everything before it goes
};

Clipboard& C() {
  static Clipboard c;
  return c;
}

bool IsGdiFormat(UINT f) {
  return f == CF_BITMAP || f == CF_DSPBITMAP || f == CF_PALETTE ||
         (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

// The owner keeps private and owner-display data itself.
bool IsOwnersFormat(UINT f) {
  return f == CF_OWNERDISPLAY || (f >= CF_PRIVATEFIRST && f <= CF_PRIVATELAST);
}

void FreeData(UINT format, HANDLE data) {
  if (!data || IsOwnersFormat(format)) return;
  if (IsGdiFormat(format))
    DeleteObject(HGDIOBJ(data));
  else
    kernel::FreeSessionBlock(HGLOBAL(data));
}

Format* Find(UINT format) {
  for (Format& f : C().formats)
    if (f.format == format) return &f;
  return nullptr;
}

bool OpenedByCaller() {
  const Clipboard& c = C();
  return c.open && c.openTask == sched::CurrentTask();
}

// Data of a format, asking the owner to render it when it was promised.
HANDLE DataOf(UINT format) {
  Format* f = Find(format);
  if (!f) return 0;
  if (!f->data && W(C().owner) && C().rendering != format) {
    // Put back however the owner's answer ends (a script error unwinds).
    struct Rendering {
      UINT saved = C().rendering;
      ~Rendering() { C().rendering = saved; }
    } rendering;
    C().rendering = format;
    Send(C().owner, WM_RENDERFORMAT, WPARAM(format), 0);
    f = Find(format);
  }
  return f ? f->data : 0;
}

HANDLE Store(UINT format, HANDLE data) {
  if (data && !IsGdiFormat(format) && !IsOwnersFormat(format) &&
      !kernel::GiveBlockToSession(HGLOBAL(data)))
    return 0;
  Format* f = Find(format);
  if (!f) {
    C().formats.push_back(Format{format, data});
    return data;
  }
  if (f->data != data) FreeData(format, f->data);
  f->data = data;
  return data;
}

void Empty() {
  Clipboard& c = C();
  // The owner hears first, while its data still exists.
  HWND old = c.owner;
  c.owner = 0;
  if (W(old)) Send(old, WM_DESTROYCLIPBOARD, 0, 0);
  std::vector<Format> doomed;
  doomed.swap(C().formats);
  for (const Format& f : doomed) FreeData(f.format, f.data);
}

void Close() {
  Clipboard& c = C();
  c.open = false;
  c.opener = 0;
  c.openTask = 0;
}

}  // namespace

void ClipboardOnWindowDestroyed(HWND hwnd, bool render) {
  Clipboard& c = C();
  if (c.owner == hwnd) {
    bool promised = std::any_of(c.formats.begin(), c.formats.end(),
                                [](const Format& f) { return f.data == 0; });
    if (render && promised && !c.renderingAll) {
      c.renderingAll = true;
      try {
        Send(hwnd, WM_RENDERALLFORMATS, 0, 0);
      } catch (const RuntimeUnwind&) {
        C().renderingAll = false;
        C().owner = 0;
        if (C().open && C().opener == hwnd) Close();
        throw;
      }
      C().renderingAll = false;
    }
    C().owner = 0;
  }
  if (C().open && C().opener == hwnd) Close();
}

void ClipboardOnTaskEnded(HTASK task) {
  if (C().open && C().openTask == task) Close();
}

void ClipboardOnSessionEnded() {
  // Every window is gone by now: nobody is told, the data just goes.
  Clipboard& c = C();
  std::vector<Format> doomed;
  doomed.swap(c.formats);
  c = Clipboard{};
  for (const Format& f : doomed) FreeData(f.format, f.data);
}

bool SeedClipboardText(const std::string& ansi) {
  if (C().open) return false;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(ansi.size() + 1));
  char* p = h ? static_cast<char*>(GlobalLock(h)) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return false;
  }
  std::memcpy(p, ansi.c_str(), ansi.size() + 1);
  GlobalUnlock(h);
  Empty();
  if (!Store(CF_TEXT, h)) {
    GlobalFree(h);
    return false;
  }
  return true;
}

std::string ClipboardTextNow() {
  HGLOBAL h = HGLOBAL(DataOf(CF_TEXT));
  const char* p = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
  if (!p) return std::string();
  std::string text(p, strnlen(p, GlobalSize(h)));
  GlobalUnlock(h);
  return text;
}

}  // namespace win16::user

using namespace win16::user;
using win16::user::W;

BOOL OpenClipboard(HWND hwnd) {
  if (hwnd && !W(hwnd)) return FALSE;
  Clipboard& c = C();
  HTASK task = win16::sched::CurrentTask();
  if (c.open) return (c.opener == hwnd && c.openTask == task) ? TRUE : FALSE;
  c.open = true;
  c.opener = hwnd;
  c.openTask = task;
  return TRUE;
}

BOOL CloseClipboard() {
  if (!OpenedByCaller()) return FALSE;
  Close();
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!OpenedByCaller()) return FALSE;
  Empty();
  if (OpenedByCaller()) C().owner = C().opener;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& c = C();
  // The owner renders a promised format without opening the clipboard.
  bool rendering = W(c.owner) && WindowTask(c.owner) == win16::sched::CurrentTask() &&
                   (c.rendering == format || c.renderingAll) && data;
  if (!format || (!OpenedByCaller() && !rendering)) return 0;
  return Store(format, data);
}

HANDLE GetClipboardData(UINT format) {
  if (!OpenedByCaller()) return 0;
  return DataOf(format);
}

BOOL IsClipboardFormatAvailable(UINT format) { return Find(format) ? TRUE : FALSE; }

int CountClipboardFormats() { return int(C().formats.size()); }

UINT EnumClipboardFormats(UINT format) {
  if (!OpenedByCaller()) return 0;
  const std::vector<Format>& list = C().formats;
  if (format == 0) return list.empty() ? 0 : list.front().format;
  for (size_t i = 0; i + 1 < list.size(); ++i)
    if (list[i].format == format) return list[i + 1].format;
  return 0;
}

int GetClipboardFormatName(UINT format, LPSTR name, int size) {
  if (format < 0xC000 || !name || size <= 0) return 0;
  return int(GlobalGetAtomName(ATOM(format), name, int16_t(std::min(size, 0x7FFF))));
}

HWND GetClipboardOwner() { return W(C().owner) ? C().owner : 0; }

HWND GetOpenClipboardWindow() { return C().open && W(C().opener) ? C().opener : 0; }
