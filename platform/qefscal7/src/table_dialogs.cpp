// The three table dialogs a viewer's table module offers: the field list,
// the query and the sort key, modal dialogs of the library's templates.
#include <algorithm>
#include <cstring>
#include <string>

#include "qefscal7.h"

namespace qefscal {

// Set by LibMain, or by Run when a dialog is asked for first.
HINSTANCE g_instance = 0;

namespace {

// Points straight at the caller's buffer, which TextProc writes only on OK.
struct TextDialog {
  LPSTR text;  // QS_TEXTSIZE bytes
};

// Holds working copies of the caller's values, so that Cancel has nothing to undo. `count` is the
// number of fields offered and doubles as the index of "(None)".
struct SortDialog {
  const QSTABLEINFO* table;
  WORD field, descending;
  WORD count;
};

// OK ends a dialog with 0, Cancel with 1; TRUE when it ended.
BOOL Ended(HWND dialog, WPARAM command) {
  // Other commands, such as an edit control's notifications, leave the dialog open.
  if (command != IDOK && command != IDCANCEL) return FALSE;
  EndDialog(dialog, command == IDOK ? 0 : 1);
  return TRUE;
}

// The caller's text, read within its buffer.
std::string BoundedText(LPCSTR text) { return std::string(text, strnlen(text, QS_TEXTSIZE - 1)); }

BOOL TextProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // This is null until WM_INITDIALOG has stored the pointer, so only that message and later
  // commands may use `d`.
  auto* d = reinterpret_cast<TextDialog*>(GetWindowLong(dialog, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLong(dialog, DWL_USER, lParam);
      d = reinterpret_cast<TextDialog*>(lParam);
      SendDlgItemMessage(dialog, QSID_TEXT, EM_LIMITTEXT, QS_TEXTSIZE - 1, 0);
      SetDlgItemText(dialog, QSID_TEXT, BoundedText(d->text).c_str());
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        // The edit is read before Ended closes the dialog.
        GetDlgItemText(dialog, QSID_TEXT, d->text, QS_TEXTSIZE);
        d->text[QS_TEXTSIZE - 1] = 0;
      }
      return Ended(dialog, wParam);
  }
  return FALSE;
}

// The name of field `i`: from the descriptor's list when it has one.
std::string FieldName(const QSTABLEINFO* t, WORD i) {
  // For the list "A,B,,D", field 1 gives "B" and field 3 gives "D". Field 2 is empty and becomes
  // "Field 3", and field 5 lies past the end and becomes "Field 6".
  if ((t->flags & QSTI_FIELDSSET) && t->fields) {
    std::string list(t->fields, strnlen(t->fields, QS_TEXTSIZE - 1));
    size_t start = 0;
    for (WORD n = 0; n < i && start != std::string::npos; ++n) {
      start = list.find(',', start);
      if (start != std::string::npos) ++start;
    }
    if (start != std::string::npos) {
      // For the last name no comma is found; the count is then huge and substr stops at the end of
      // the list.
      std::string name = list.substr(start, list.find(',', start) - start);
      if (!name.empty()) return name;
    }
  }
  return "Field " + std::to_string(i + 1);
}

BOOL SortProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* d = reinterpret_cast<SortDialog*>(GetWindowLong(dialog, DWL_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLong(dialog, DWL_USER, lParam);
      d = reinterpret_cast<SortDialog*>(lParam);
      // The item index is later taken as the field number, so the list must keep the order in
      // which items are added.
      for (WORD i = 0; i < d->count; ++i)
        SendDlgItemMessage(dialog, QSID_FIELDLIST, LB_ADDSTRING, 0,
                           LPARAM(FieldName(d->table, i).c_str()));
      SendDlgItemMessage(dialog, QSID_FIELDLIST, LB_ADDSTRING, 0, LPARAM("(None)"));
      // With 3 fields, a stored field of 7 selects item 3, "(None)".
      WORD at = d->field < d->count ? d->field : d->count;
      SendDlgItemMessage(dialog, QSID_FIELDLIST, LB_SETCURSEL, at, 0);
      CheckDlgButton(dialog, QSID_DESCENDING, d->descending ? 1 : 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDOK) {
        LRESULT at = SendDlgItemMessage(dialog, QSID_FIELDLIST, LB_GETCURSEL, 0, 0);
        // No selection gives a negative index, which counts as "(None)" too.
        d->field = at >= 0 && at < d->count ? WORD(at) : d->count;
        d->descending = IsDlgButtonChecked(dialog, QSID_DESCENDING) ? 1 : 0;
      }
      return Ended(dialog, wParam);
  }
  return FALSE;
}

WORD Run(HWND owner, int id, DLGPROC proc, void* data) {
  // A program that links the library calls it before any load has started
  // it; asking for the module starts it then.
  if (!g_instance) g_instance = GetModuleHandle("QEFSCAL7.DLL");
  int r = DialogBoxParam(g_instance, MAKEINTRESOURCE(id), owner, proc, LPARAM(data));
  // DialogBoxParam answers -1 when it cannot make the dialog, so that case comes out as Cancel.
  return r == 0 ? 0 : 1;
}

}  // namespace
}  // namespace qefscal

using namespace qefscal;

WORD QSFieldSelectDlg(HWND owner, const QSTABLEINFO*, LPSTR text, WORD, WORD, WORD) {
  if (!IsWindow(owner) || !text) return 1;
  TextDialog d{text};
  return Run(owner, QSDLG_FIELDS, TextProc, &d);
}

WORD QSQuerySelectDlgEx(HWND owner, const QSTABLEINFO*, LPSTR text, void** block, WORD* blockSize,
                        WORD, WORD, WORD) {
  // Cleared before any check, so that each early return leaves null and 0 behind.
  if (block) *block = nullptr;
  if (blockSize) *blockSize = 0;
  if (!IsWindow(owner) || !text) return 1;
  TextDialog d{text};
  if (Run(owner, QSDLG_QUERY, TextProc, &d) != 0) return 1;
  if (block && blockSize) {
    // At most 1024, NUL included, so it fits the WORD handed back.
    size_t n = strnlen(text, QS_TEXTSIZE - 1) + 1;
    // The zeroed memory supplies the NUL, since only n - 1 bytes are copied: for "abc" n is 4 and
    // 3 bytes are copied.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(n));
    // On success the block stays locked, because the pointer handed out is valid only while the
    // lock lasts.
    void* p = h ? GlobalLock(h) : nullptr;
    if (p) {
      std::memcpy(p, text, n - 1);
      *block = p;
      *blockSize = WORD(n);
    } else if (h) {
      // When memory runs out the answer is still OK: `text` holds the query, while the block stays
      // null with size 0.
      GlobalFree(h);
    }
  }
  return 0;
}

WORD QSSortSelectDlg(HWND owner, const QSTABLEINFO* table, WORD* field, WORD* descending) {
  if (!IsWindow(owner) || !table || !field || !descending) return 1;
  // The count is limited while still a DWORD; narrowed first, 65537 fields would become 1 instead
  // of 256.
  SortDialog d{table, *field, *descending, WORD(std::min<DWORD>(table->fieldCount, QS_MAXFIELDS))};
  if (Run(owner, QSDLG_SORT, SortProc, &d) != 0) return 1;
  *field = d.field;
  *descending = d.descending;
  return 0;
}
