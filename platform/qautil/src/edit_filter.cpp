// Input filters on edit controls: a typed character outside the accepted
// set beeps and is not inserted.
#include <map>

#include "qautil.h"

namespace {

// Subclasses edit controls so that a typed character can be refused or changed before the edit
// sees it. Attach stores the previous window procedure and the accepted set in a map keyed by
// window, then installs FilterProc, which looks the edit up on each message and hands what it lets
// through to the old procedure. An entry goes when its window is destroyed or when
// QAutilEditFilterDone puts the old procedure back.
struct Filter {
  HWND dialog;
  WNDPROC old;
  WORD options, accept;
  QAUTILFILTERPROC check;
};

std::map<HWND, Filter> g_filters;

// The bits are alternatives, so one match is enough; a set of 0 matches nothing.
bool InSet(WORD accept, unsigned char c) {
  if ((accept & QAF_SPACE) && c == ' ') return true;
  if ((accept & (QAF_DIGITS | QAF_DATE | QAF_TIME)) && c >= '0' && c <= '9') return true;
  if ((accept & QAF_HEX) && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return true;
  if ((accept & QAF_NAME) && (IsCharAlphaNumeric(char(c)) || c >= 0x80)) return true;
  if (accept & QAF_NAME)
    for (const char* p = "$%'-_@{}~`!#()&^."; *p; ++p)
      if (c == static_cast<unsigned char>(*p)) return true;
  if ((accept & QAF_WILDCARDS) && (c == '*' || c == '?')) return true;
  if ((accept & QAF_PATH) && (c == '\\' || c == ':')) return true;
  if ((accept & QAF_DATE) && (c == '/' || c == '-' || c == '.')) return true;
  if (accept & QAF_TIME)
    for (const char* p = ":. AaPpMm"; *p; ++p)
      if (c == static_cast<unsigned char>(*p)) return true;
  return false;
}

LRESULT FilterProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = g_filters.find(edit);
  if (it == g_filters.end()) return DefWindowProc(edit, message, wParam, lParam);
  // A copy, so f.old is still usable after the entry is erased below or removed during the
  // callback.
  Filter f = it->second;
  // Backspace (8) and other control characters arrive as WM_CHAR too and must pass for editing to
  // work.
  if (message == WM_CHAR && wParam >= 32) {
    auto c = static_cast<unsigned char>(wParam);
    bool ok = InSet(f.accept, c);
    if (!ok && (f.options & QAF_ASKCALLBACK) && f.check) ok = f.check(edit, WORD(c)) != 0;
    if (!ok) {
      MessageBeep(0);
      return 0;
    }
    // Runs after acceptance: with QAF_HEX and QAF_UPPER a typed 'a' is let in and inserted as 'A'.
    if ((f.accept & QAF_UPPER) && IsCharAlpha(char(c))) {
      char one[2] = {char(c), 0};
      AnsiUpper(one);
      wParam = static_cast<unsigned char>(one[0]);
    }
  }
  if (message == WM_NCDESTROY) g_filters.erase(edit);
  return CallWindowProc(f.old, edit, message, wParam, lParam);
}

BOOL Attach(HWND dialog, int16_t id, WORD options, WORD accept, QAUTILFILTERPROC check) {
  HWND edit = GetDlgItem(dialog, id);
  if (!edit) return FALSE;
  auto it = g_filters.find(edit);
  // Subclassing again would save FilterProc as its own old procedure and make it call itself
  // without end.
  if (it != g_filters.end()) {  // a second call changes the set
    it->second.options = options;
    it->second.accept = accept;
    it->second.check = check;
    return TRUE;
  }
  auto old = reinterpret_cast<WNDPROC>(GetWindowLong(edit, GWL_WNDPROC));
  if (!old) return FALSE;
  // Stored before the procedure is switched, because FilterProc sends messages of an edit without
  // an entry to DefWindowProc.
  g_filters[edit] = Filter{dialog, old, options, accept, check};
  SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LPARAM>(FilterProc));
  return TRUE;
}

}  // namespace

QAUTIL_API BOOL QAutilEditFilter(HWND dialog, int16_t id, WORD options, WORD accept) {
  return Attach(dialog, id, options, accept, nullptr);
}

QAUTIL_API BOOL QAutilEditFilterCallback(HWND dialog, int16_t id, WORD options, WORD accept,
                                         QAUTILFILTERPROC check) {
  return Attach(dialog, id, options, accept, check);
}

QAUTIL_API void QAutilEditFilterDone(HWND dialog) {
  for (auto it = g_filters.begin(); it != g_filters.end();) {
    if (it->second.dialog != dialog) {
      ++it;
      continue;
    }
    if (IsWindow(it->first))
      SetWindowLong(it->first, GWL_WNDPROC, reinterpret_cast<LPARAM>(it->second.old));
    it = g_filters.erase(it);
  }
}
