// PROGINV stand-in: a fixed catalogue of products and the modal list that
// chooses one.
#include "proginv.h"

#include <cstring>

#include "win16/dialog_template.h"
#include "win16/module.h"

namespace {

// Builds a modal list dialog from a template in memory and turns the chosen row into a
// fixed-layout record. ProgInvSelectProduct hands the caller's buffer to the dialog as its init
// parameter; SelectProc keeps it in DWL_USER, fills the list through ProgInvProductTitle and
// writes the buffer just before it closes on OK. Product numbers start at 1 in the rows, the
// lookups and the record, so the catalogue is indexed with n - 1.
struct Product {
  const char* title;  // OEM
  const char* fileName;
  DWORD size, checksum;
  const char* maker;
  const char* version;
};

// Titles in OEM, as an inventory delivers them (0x81 is u with umlaut).
const Product kProducts[PROGINV_PRODUCTS] = {
    {"Spreadsheet Plus", "SHEET.EXE", 412672, 0x1A2B3C4Du, "Tabula Software", "4.0a"},
    {"B\x81rotext 2", "BTEXT.EXE", 220160, 0x00C0FFEEu, "M\x81ller Systeme", "2.1"},
    {"Terminal Link", "TLINK.EXE", 98304, 0xDEADBEEFu, "Linkworks", "1.05"},
};

// Zeroes the whole field and copies at most size - 1 bytes, so the text ends in a NUL, the rest is
// padding and a longer text is cut.
void Copy(char* field, size_t size, const char* text) {
  memset(field, 0, size);
  strncpy(field, text, size - 1);
}

BOOL SelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND list = GetDlgItem(dialog, PROGINV_IDC_LIST);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLong(dialog, DWL_USER, lParam);
      for (WORD n = 1; n <= PROGINV_PRODUCTS; ++n) {
        char title[65];
        ProgInvProductTitle(n, title, sizeof title);
        LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
        // The number travels with the row as item data, so the choice does not depend on row
        // order; a row carrying 2 is read back as kProducts[1].
        SendMessage(list, LB_SETITEMDATA, WPARAM(at), n);
      }
      return TRUE;
    case WM_COMMAND:
      // A double click on a row counts as OK; the notification code is in the high word of lParam.
      if (wParam == IDOK || (wParam == PROGINV_IDC_LIST && HIWORD(lParam) == LBN_DBLCLK)) {
        LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
        // With no row selected the dialog stays open and the caller's buffer is untouched.
        if (at == LB_ERR) {
          MessageBeep(0);
          return TRUE;
        }
        WORD n = WORD(SendMessage(list, LB_GETITEMDATA, WPARAM(at), 0));
        const Product& p = kProducts[n - 1];
        // Built locally from zeros and copied out whole, so the reserved bytes reach the caller as
        // 0.
        PROGINV_SELECTION sel = {};
        sel.searchBits = 0x21;
        Copy(sel.title, sizeof sel.title, p.title);
        Copy(sel.fileName, sizeof sel.fileName, p.fileName);
        sel.matchKind = 2;
        sel.smallestSize = sel.largestSize = p.size;
        sel.checksum = p.checksum;
        Copy(sel.maker, sizeof sel.maker, p.maker);
        Copy(sel.version, sizeof sel.version, p.version);
        sel.product = n;
        memcpy(reinterpret_cast<void*>(GetWindowLong(dialog, DWL_USER)), &sel, sizeof sel);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

PROGINV_API BOOL ProgInvProductTitle(WORD product, LPSTR out, WORD size) {
  if (product < 1 || product > PROGINV_PRODUCTS || !out || size == 0) return FALSE;
  lstrcpyn(out, kProducts[product - 1].title, size);
  // Converts in place, one byte for one byte, so the length set by lstrcpyn still holds; 0x81
  // becomes 0xFC.
  OemToAnsi(out, out);
  return TRUE;
}

PROGINV_API int16_t ProgInvSelectProduct(HWND owner, void* selection, WORD) {
  if (!selection) return 0;
  win16::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 180, 96,
                                 "Select Product", 8, "MS Sans Serif");
  t.Item(6, 6, 120, 84, PROGINV_IDC_LIST, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
         win16::kDlgListBox, "");
  t.Item(132, 6, 42, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, win16::kDlgButton, "OK");
  t.Item(132, 24, 42, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, win16::kDlgButton, "Cancel");
  HINSTANCE instance = owner ? HINSTANCE(GetWindowWord(owner, GWW_HINSTANCE)) : 0;
  return int16_t(DialogBoxIndirectParam(instance, static_cast<const void*>(t.Data()), owner,
                                        SelectProc, reinterpret_cast<LPARAM>(selection)));
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(0, "ProgInvSelectProduct", ProgInvSelectProduct, "iwpw")
WIN16_EXPORT(0, "ProgInvProductTitle", ProgInvProductTitle, "iwpw")
WIN16_EXPORTS_END
