// The engine's handling of the viewer commands that a loaded display
// module leaves alone (answers 0): messages to the module, style bits kept
// in the settings, the viewer dialogs and the scan library's table dialogs.
#include "engine.h"
#include "qefscal7.h"

namespace vwr {
namespace {

LRESULT ToSelf(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
  return SendMessage(w, msg, wp, lp);
}

// Toggles a style bit, stores it in the settings and sets the new style.
void ToggleStyle(HWND w, DWORD bit, WORD selection, BYTE VWRCONFIGRECORD::*field, BYTE mask) {
  DWORD style = DWORD(ToSelf(w, VWRM_GETSTYLE)) ^ bit;
  VWRCONFIGRECORD r{};
  r.*field = (style & bit) ? mask : 0;
  VWRCONFIGSET(&r, selection);
  ToSelf(w, VWRM_SETSTYLE, 0, LPARAM(style));
}

// A dialog of the scan library, when another program has loaded it.
FARPROC ScanDialog(const char* name) {
  HMODULE scan = GetModuleHandle("QEFSCAL7");
  if (scan < 32) return nullptr;
  return GetProcAddress(scan, name);
}

QSTABLEINFO* TableInfo(HWND w) {
  return reinterpret_cast<QSTABLEINFO*>(ToSelf(w, VWRM_GETTABLEINFO));
}

void Fields(HWND w) {
  auto dialog = ProcAs<QSFIELDSELECTPROC>(ScanDialog("QSFieldSelectDlg"));
  QSTABLEINFO* table = dialog ? TableInfo(w) : nullptr;
  if (!table) return;
  char buffer[QS_TEXTSIZE] = {};
  if ((table->flags & QSTI_FIELDSSET) && table->fields)
    CopyField(buffer, sizeof buffer, table->fields);
  if (dialog(w, table, buffer, 0, 0, 0) != 0) return;
  buffer[sizeof buffer - 1] = 0;
  ATOM atom = GlobalAddAtom(buffer);
  if (!atom) return;
  table->flags |= QSTI_FIELDSSET;
  ToSelf(w, VWRM_SETFIELDS, atom);
}

void Query(HWND w) {
  auto dialog = ProcAs<QSQUERYSELECTPROC>(ScanDialog("QSQuerySelectDlgEx"));
  QSTABLEINFO* table = dialog ? TableInfo(w) : nullptr;
  if (!table) return;
  auto* text = static_cast<LPSTR>(VWR_MEMALLOC(QS_TEXTSIZE));
  if (!text) return;
  VWRQUERYREQUEST request{text, nullptr, 0};
  ToSelf(w, VWRM_QUERYBEGIN, 0, LPARAM(&request));
  text[QS_TEXTSIZE - 1] = 0;
  // The dialog always sets the block and its size: a block of its own or
  // none, never what the module may have left there.
  if (dialog(w, table, text, &request.block, &request.size, 0, 0, 0) == 0)
    ToSelf(w, VWRM_QUERYAPPLY, 0, LPARAM(&request));
  // The block is the scan library's global block (its header says so).
  if (request.block)
    if (HGLOBAL h = GlobalPtrHandle(request.block)) {
      GlobalUnlock(h);
      GlobalFree(h);
    }
  VWR_MEMFREE(text);
}

void Sort(HWND w) {
  auto dialog = ProcAs<QSSORTSELECTPROC>(ScanDialog("QSSortSelectDlg"));
  QSTABLEINFO* table = dialog ? TableInfo(w) : nullptr;
  if (!table) return;
  DWORD key = DWORD(ToSelf(w, VWRM_GETSORT));
  WORD count = WORD(std::min<DWORD>(table->fieldCount, 0xFFFF));
  WORD field = (HIWORD(key) & 0x4000) ? count : LOWORD(key);
  WORD descending = (HIWORD(key) & 0x8000) ? 1 : 0;
  if (dialog(w, table, &field, &descending) != 0) return;
  DWORD next = field < table->fieldCount ? DWORD(field) : DWORD(VWRSORT_NONE);
  if (descending) next |= DWORD(VWRSORT_DESCENDING);
  ToSelf(w, VWRM_SETSORT, 0, LPARAM(next));
}

// Commands that become a message to the module.
struct Send {
  WORD command;
  UINT message;
} const kSends[] = {
    {VWRCMD_COPY, VWRM_COPY},
    {VWRCMD_MODULE, VWRM_MODULECOMMAND},
    {VWRCMD_FIND, VWRM_FIND},
    {VWRCMD_FINDNEXT, VWRM_FINDNEXT},
    {VWRCMD_FINDPREV, VWRM_FINDPREV},
    {VWRCMD_GOTO, VWRM_GOTO},
    {VWRCMD_FONT, VWRM_SETFONT},  // lParam 0: the font dialog
    {VWRCMD_IMAGETOFRAME, VWRM_IMAGETOFRAME},
    {VWRCMD_FRAMETOIMAGE, VWRM_FRAMETOIMAGE},
    {VWRCMD_TABLEOPTIONS, VWRM_TABLEOPTIONS},
};

}  // namespace

void DefaultCommand(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_COMMAND) return;
  WORD code = HIWORD(DWORD(lp));
  if (code != 0 && code != 6) return;
  for (const Send& s : kSends)
    if (s.command == wp) {
      ToSelf(w, s.message);
      return;
    }
  switch (wp) {
    case VWRCMD_COLUMNSELECT:
      ToggleStyle(w, VWRS_COLUMNSELECT, VWRCFG_COLUMNSELECT, &VWRCONFIGRECORD::flagsA,
                  VWRCFGA_COLUMNSELECT);
      break;
    case VWRCMD_OPTION1013:
      ToggleStyle(w, VWRS_OPTION1013, VWRCFG_OPTION1013, &VWRCONFIGRECORD::flagsB,
                  VWRCFGB_OPTION1013);
      break;
    case VWRCMD_DRAFT:
      ToggleStyle(w, VWRS_DRAFT, VWRCFG_DRAFT, &VWRCONFIGRECORD::flagsA, VWRCFGA_DRAFT);
      break;
    case VWRCMD_CURRENTVIEWER:
      PostMessage(w, VWRM_CURRENTVIEWERDLG, 0, 0);
      break;
    case VWRCMD_DEFAULTVIEWER:
      VWRSETDEFAULTPRS(GetParent(w));
      break;
    case VWRCMD_FIELDS:
      Fields(w);
      break;
    case VWRCMD_QUERY:
      Query(w);
      break;
    case VWRCMD_SORT:
      Sort(w);
      break;
  }
}

}  // namespace vwr
