// The Field Definition dialog: fields chosen category by category from a
// field provider, ordered by dragging, saved to and loaded from .fld files.
#include <algorithm>
#include <cstring>
#include <vector>

#include "console.h"
#include "kovgui7.h"
#include "kovutil7.h"
#include "qautil.h"

namespace {

// Runs a modal dialog that collects fields from a provider into an ordered list. QCON_FIELDSELECT
// keeps its arguments in a FIELDSELECTPARAMS on its stack; Init attaches it to the dialog, and
// other functions reach it through Params until End removes it. Each Selected Fields entry is a
// global block holding one FIELDDEFRECORD and owned by the list: InsertRecord makes it, and
// QCON_FIELDDELETEITEM frees it when the entry goes. CollectRecords and ShowRecords convert
// between this list and one contiguous block, the form that files and the caller use.
enum : int {
  kSelectedLimit = 246,  // what Add accepts; loads may bring more
  kIdAdd = 103,
  kIdDelete = 104,
  kIdFields = 133,
  kIdClearAll = 136,
  kIdHelp = 137,
  kIdCategories = 154,
  kIdSelected = 157,
  kIdOk = 100,
  kIdLoad = 101,
  kIdSave = 102,
};
constexpr WORD kRecord = sizeof(FIELDDEFRECORD);
UINT g_dragMessage = 0;  // "QGUI:Qorvin_Drag_List", registered on first use

// Set by Init and removed by End. Messages can arrive outside that span, so callers that may run
// then test the result for null.
FIELDSELECTPARAMS* Params(HWND dialog) {
  return reinterpret_cast<FIELDSELECTPARAMS*>(QAutilGetWindowData(dialog));
}

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessage(dialog, id, message, wParam, lParam);
}

// The entry's record block; 0 for an entry that has none.
HGLOBAL EntryBlock(HWND dialog, int index) {
  LRESULT data = Send(dialog, kIdSelected, LB_GETITEMDATA, WPARAM(index));
  return data == LB_ERR ? 0 : HGLOBAL(data);
}

// A copy of `record` in a block of its own, inserted at `index` (-1: the
// end); the entry's index, or -1 when there was no memory.
int InsertRecord(HWND dialog, const FIELDDEFRECORD& record, int index) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kRecord);
  void* p = block ? GlobalLock(block) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    return -1;
  }
  memcpy(p, &record, kRecord);
  GlobalUnlock(block);
  // The list keeps the value passed as the string as the entry's item data, which is where
  // EntryBlock finds the handle again. After a successful insert the block belongs to the list and
  // must not be freed here.
  LRESULT at = Send(dialog, kIdSelected, LB_INSERTSTRING, WPARAM(index), LPARAM(block));
  // Both LB_ERR and LB_ERRSPACE are negative. No entry took the block, so no WM_DELETEITEM will
  // ever free it.
  if (at < 0) {
    GlobalFree(block);
    return -1;
  }
  return int(at);
}

// Copies the record out, so the caller holds neither a lock nor a pointer into the list. Move
// depends on this: it deletes the entry, and with it the block, before it inserts the copy.
bool EntryRecord(HWND dialog, int index, FIELDDEFRECORD* out) {
  HGLOBAL block = EntryBlock(dialog, index);
  const void* p = block ? GlobalLock(block) : nullptr;
  if (!p) return false;
  memcpy(out, p, kRecord);
  GlobalUnlock(block);
  return true;
}

int Count(HWND dialog, int id) { return int(Send(dialog, id, LB_GETCOUNT)); }
int SelectedCount(HWND dialog) { return int(Send(dialog, kIdSelected, LB_GETSELCOUNT)); }

void SetExtent(HWND dialog, int id) {
  HWND list = Item(dialog, id);
  int widest = 0;
  for (int i = 0, n = Count(dialog, id); i < n; ++i)
    widest = std::max(widest, int(QAutilListMeasureItem(list, int16_t(i))));
  QAutilListSetExtent(list, int16_t(widest), TRUE);
}

// Derives every button's state from the lists alone, so it can be called after any change. Delete
// follows the selection, while Save, Clear All and OK need only one entry.
void SetButtons(HWND dialog) {
  BOOL any = Count(dialog, kIdSelected) > 0;
  EnableWindow(Item(dialog, kIdSave), any);
  EnableWindow(Item(dialog, kIdClearAll), any);
  EnableWindow(Item(dialog, kIdOk), any);
  EnableWindow(Item(dialog, kIdDelete), SelectedCount(dialog) > 0);
  // Add follows the caret and not the selection; the count test keeps the button off when the list
  // is empty.
  EnableWindow(Item(dialog, kIdAdd),
               Send(dialog, kIdFields, LB_GETCARETINDEX) >= 0 && Count(dialog, kIdFields) > 0);
}

void FillFields(HWND dialog) {
  FIELDSELECTPARAMS* params = Params(dialog);
  // Emptied before the category is looked at, so a missing category or provider leaves an empty
  // list and not the fields of the previous one.
  Send(dialog, kIdFields, LB_RESETCONTENT);
  char category[QCON_FIELDCATEGORY_MAX + 1] = {};
  GetDlgItemText(dialog, kIdCategories, category, sizeof category);
  if (params && category[0]) {
    FIELDPROVIDER p = BindFieldProvider(params->provider, params->context, params->parameter);
    char name[QCON_FIELDCATEGORY_MAX + 1];
    for (WORD i = 0; i < 0xFFFF && ProviderField(p, category, i, name); ++i)
      Send(dialog, kIdFields, LB_ADDSTRING, 0, LPARAM(name));
  }
  SetExtent(dialog, kIdFields);
  Send(dialog, kIdFields, LB_SETCARETINDEX, 0);
  // Uses the 16-bit WM_COMMAND layout: the id in wParam, the window in the low word of lParam and
  // the notification in the high word. The dialog procedure does nothing for this code except its
  // closing SetButtons, which runs once the current message is finished.
  PostMessage(dialog, WM_COMMAND, kIdFields, MAKELPARAM(Item(dialog, kIdFields), LBN_SELCHANGE));
}

// Replaces the Selected Fields list with `count` records of `block`.
void ShowRecords(HWND dialog, HGLOBAL block, WORD count) {
  // Each entry removed here gets a WM_DELETEITEM, which frees its block.
  Send(dialog, kIdSelected, LB_RESETCONTENT);
  auto* records = static_cast<const FIELDDEFRECORD*>(block ? GlobalLock(block) : nullptr);
  if (!records) return;
  // Trusts neither number alone: a count of 10 with a block of 900 bytes gives 900 / 150 = 6
  // records. Each is copied into a block of its own, so the caller keeps `block` and may free it
  // afterwards.
  DWORD held = std::min<DWORD>(count, GlobalSize(block) / kRecord);
  for (DWORD i = 0; i < held; ++i) InsertRecord(dialog, records[i], -1);
  GlobalUnlock(block);
  SetExtent(dialog, kIdSelected);
}

// The Selected Fields list in one block of count × 150 bytes; false when
// the block cannot be had (the list stays as it is).
bool CollectRecords(HWND dialog, HGLOBAL* block, WORD* count) {
  int n = Count(dialog, kIdSelected);
  *block = 0;
  *count = 0;
  // An empty list is a success with no block, so callers must check the handle as well as the
  // result.
  if (n <= 0) return true;
  if (n > QCON_FIELDS_MAX) n = QCON_FIELDS_MAX;
  // Zeroed, so an entry whose record cannot be read leaves an empty record in its place and the
  // later ones keep their positions.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(n) * kRecord);
  auto* out = static_cast<FIELDDEFRECORD*>(h ? GlobalLock(h) : nullptr);
  if (!out) {
    if (h) GlobalFree(h);
    return false;
  }
  for (int i = 0; i < n; ++i) EntryRecord(dialog, i, &out[i]);
  GlobalUnlock(h);
  *block = h;
  *count = WORD(n);
  return true;
}

void Add(HWND dialog) {
  // An index of -1 means all entries. With the old selection cleared, the entries added below end
  // up as the only selected ones.
  Send(dialog, kIdSelected, LB_SETSEL, FALSE, -1);
  SendMessage(Item(dialog, kIdSelected), WM_SETREDRAW, FALSE, 0);
  char category[QCON_FIELDCATEGORY_MAX + 1] = {};
  GetDlgItemText(dialog, kIdCategories, category, sizeof category);
  // Every early exit from this loop is a break and not a return, because redrawing of the Selected
  // list is off and must be turned on again below.
  for (int i = 0, n = Count(dialog, kIdFields); i < n; ++i) {
    if (Send(dialog, kIdFields, LB_GETSEL, WPARAM(i)) <= 0) continue;
    char text[256];
    LRESULT len = Send(dialog, kIdFields, LB_GETTEXTLEN, WPARAM(i));
    if (len < 0 || len >= LRESULT(sizeof text) ||
        Send(dialog, kIdFields, LB_GETTEXT, WPARAM(i), LPARAM(text)) < 0) {
      MessageBeep(0);
      SetFocus(Item(dialog, kIdFields));
      break;
    }
    // Tested for each field, so the ones added before the limit stay. With 244 entries and 5
    // fields selected, two are added and the message appears at the third.
    if (Count(dialog, kIdSelected) >= kSelectedLimit) {
      KovUtilFormatMessageBox(qconLibrary.instance, dialog, IDS_QCON_FIELDSFULL,
                              IDS_QCON_FIELDSELECTION, MB_ICONEXCLAMATION | MB_OK);
      break;
    }
    FIELDDEFRECORD r;
    // The records go to the file byte for byte, so the bytes behind each name must be set too.
    memset(&r, 0, sizeof r);
    lstrcpyn(r.field, text, QCON_FIELDNAME_MAX + 1);
    lstrcpyn(r.category, category, QCON_FIELDCATEGORY_MAX + 1);
    int at = InsertRecord(dialog, r, -1);
    if (at >= 0) Send(dialog, kIdSelected, LB_SETSEL, TRUE, at);
  }
  SetExtent(dialog, kIdSelected);
  SendMessage(Item(dialog, kIdSelected), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Item(dialog, kIdSelected), nullptr, TRUE);
  SetFocus(Item(dialog, kIdFields));
}

void Delete(HWND dialog) {
  int n = SelectedCount(dialog);
  if (n <= 0) return;
  std::vector<int16_t> items(size_t(n), 0);
  n = int(Send(dialog, kIdSelected, LB_GETSELITEMS, WPARAM(n), LPARAM(items.data())));
  // Aims for the entry just before the caret. With the caret at 5 and entries 2, 3 and 5 selected,
  // keep starts at 4 and drops by one each for 3 and 2. It ends at 2, where the old entry 4 now
  // stands.
  int keep = std::max(0, int(Send(dialog, kIdSelected, LB_GETCARETINDEX)) - 1);
  int caret = keep;
  // From the highest index down, because each deletion shifts the entries behind it and would make
  // the remaining larger indexes wrong.
  for (int i = n - 1; i >= 0; --i) {
    Send(dialog, kIdSelected, LB_DELETESTRING, WPARAM(items[size_t(i)]));
    if (items[size_t(i)] < caret) --keep;
  }
  keep = std::max(0, keep);
  int left = Count(dialog, kIdSelected);
  if (left > 0) {
    // The target may itself have been deleted from the end of the list, so the index is held to
    // the last entry left.
    keep = std::min(keep, left - 1);
    Send(dialog, kIdSelected, LB_SETSEL, TRUE, keep);
    Send(dialog, kIdSelected, LB_SETCARETINDEX, WPARAM(keep));
  } else {
    SetFocus(Item(dialog, kIdFields));
  }
  SetExtent(dialog, kIdSelected);
}

// Moves the last selected entry to `to`; a beep when there is nothing to move.
void Move(HWND dialog, int to) {
  int n = SelectedCount(dialog);
  std::vector<int16_t> items(size_t(std::max(n, 1)), 0);
  if (n > 0) n = int(Send(dialog, kIdSelected, LB_GETSELITEMS, WPARAM(n), LPARAM(items.data())));
  int from = n > 0 ? items[size_t(n - 1)] : -1;
  int count = Count(dialog, kIdSelected);
  // A drop outside the entries means the end. After the deletion below, count - 1 is exactly the
  // position behind the last entry.
  if (to < 0 || to >= count) to = count - 1;  // below the last entry
  FIELDDEFRECORD r;
  // The record is copied in this test, after the cheaper checks, because deleting the entry frees
  // its block.
  if (count < 2 || from < 0 || to == from || !EntryRecord(dialog, from, &r)) {
    MessageBeep(0);
    return;
  }
  Send(dialog, kIdSelected, LB_DELETESTRING, WPARAM(from));
  // `to` is not adjusted for the deletion, so the entry always ends at index `to`. In A B C D E,
  // moving 1 to 3 gives A C D B E, and moving 3 to 1 gives A D B C E.
  int at = InsertRecord(dialog, r, to);
  Send(dialog, kIdSelected, LB_SETSEL, FALSE, -1);
  if (at >= 0) {
    Send(dialog, kIdSelected, LB_SETSEL, TRUE, at);
    Send(dialog, kIdSelected, LB_SETCARETINDEX, WPARAM(at));
  }
}

void OnDrag(HWND dialog, WPARAM target, KOVDRAGINFO* info) {
  if (!info) return;
  bool overSelected = target == kIdSelected;
  bool single = SelectedCount(dialog) == 1;
  switch (info->code) {
    case KOVDRAG_BEGIN:
      info->accept = 0;
      // Move takes only one entry, so dragging within the Selected list starts only when exactly
      // one is selected. Fields from the other list may come in any number.
      if (overSelected &&
          (info->sourceId == kIdFields || (info->sourceId == kIdSelected && single)))
        info->accept = 1;
      break;
    case KOVDRAG_OVER:
      if (overSelected && single) info->accept = 1;
      break;
    case KOVDRAG_DROP:
      if (!overSelected) break;
      // Fields from the provider's list go to the end wherever they are dropped; only a drag
      // within the Selected list uses the drop point.
      if (info->sourceId == kIdFields)
        Add(dialog);
      else if (info->sourceId == kIdSelected)
        Move(dialog, KovGuiListItemFromPoint(Item(dialog, kIdSelected), info->point));
      break;
  }
  SetButtons(dialog);
}

void SetTitle(HWND dialog, LPCSTR path) {
  char caption[64], title[256];
  LoadString(qconLibrary.instance, IDS_QCON_FIELDDEFINITION, caption, sizeof caption);
  LPCSTR name = path;
  // Keeps what follows the last separator, so "C:\DATA\SALES.FLD" shows as "SALES.FLD".
  for (LPCSTR p = path; *p; ++p)
    if (*p == '\\' || *p == ':' || *p == '/') name = p + 1;
  wsprintf(title, "%s - %.200s", caption, name);
  SetWindowText(dialog, title);
}

// The common dialog of Load (open) or Save; false when cancelled.
bool AskFile(HWND dialog, bool save, char* path, size_t size) {
  char filter[128] = {}, extension[8] = {}, title[64] = {}, directory[144] = {}, fileTitle[256];
  size_t at = 0;
  // The filter is a run of NUL-terminated strings closed by an empty one. Strings of 20, 5, 9 and
  // 3 characters move `at` to 21, 27, 37 and 41, and the zeroed byte at 41 closes the run. The
  // limit below keeps that byte inside the buffer.
  for (WORD id = IDS_QCON_FIELDFILTER; id < IDS_QCON_FIELDFILTER + 4; ++id) {
    int n = LoadString(qconLibrary.instance, id, filter + at, int(sizeof filter - at - 1));
    at += size_t(n) + 1;
    if (at >= sizeof filter - 1) return false;
  }
  LoadString(qconLibrary.instance, IDS_QCON_FIELDEXTENSION, extension, sizeof extension);
  LoadString(qconLibrary.instance, save ? IDS_QCON_SAVEFIELDS : IDS_QCON_LOADFIELDS, title,
             sizeof title);
  // The session's paths are OEM; the common dialog takes ANSI.
  char current[64] = {};
  DosGetCurrentDirectory(0, current);
  // The directory comes without drive or leading backslash, and drive 0 is A, so drive 2 with
  // "DATA" becomes "C:\DATA".
  wsprintf(directory, "%c:\\%s", 'A' + DosGetCurrentDrive(), current);
  OemToAnsi(directory, directory);
  // The common dialog reads this buffer as the initial file name, so it must be an empty string
  // and not whatever the stack held.
  path[0] = 0;
  fileTitle[0] = 0;
  OPENFILENAME ofn = {};
  ofn.lStructSize = 72;
  ofn.hwndOwner = dialog;
  ofn.hInstance = qconLibrary.instance;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = DWORD(size);
  ofn.lpstrFileTitle = fileTitle;
  ofn.nMaxFileTitle = sizeof fileTitle;
  ofn.lpstrInitialDir = directory;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = extension;
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK |
              (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  ofn.lpfnHook = QCON_DLGOPENHOOK;
  return (save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn)) != 0;
}

void Load(HWND dialog) {
  FIELDSELECTPARAMS* params = Params(dialog);
  char path[128];
  if (!params || !AskFile(dialog, false, path, sizeof path)) return;
  HGLOBAL block = 0;
  WORD count = 0;
  if (QCON_FIELDLOADFILE(path, &block, &count) != 0) return;
  // Checked before the list is touched, so a file with fields this provider does not offer leaves
  // the present selection as it was.
  if (!QCON_FIELDVERIFYFIELDS(params->context, params->parameter, params->provider, block, count)) {
    GlobalFree(block);
    QAutilErrorBox(qconLibrary.instance, 1, IDS_QCON_TITLE, IDS_QCON_FIELDMISMATCH);
    return;
  }
  ShowRecords(dialog, block, count);
  // ShowRecords has given every entry its own copy, so the loaded block is no longer needed.
  GlobalFree(block);
  SetTitle(dialog, path);
}

void Save(HWND dialog) {
  char path[128];
  if (!AskFile(dialog, true, path, sizeof path)) return;
  HGLOBAL block = 0;
  WORD count = 0;
  if (!CollectRecords(dialog, &block, &count) || !block) return;
  QCON_FIELDSAVEFILE(path, block, count);
  GlobalFree(block);
  SetTitle(dialog, path);
}

void Init(HWND dialog, FIELDSELECTPARAMS* params) {
  KovGuiCenterDialog(dialog, 0);
  // Must come before FillFields, which finds the provider through Params.
  QAutilSetWindowData(dialog, LPARAM(params));
  HWND categories = Item(dialog, kIdCategories);
  SendMessage(categories, WM_SETREDRAW, FALSE, 0);
  FIELDPROVIDER p = BindFieldProvider(params->provider, params->context, params->parameter);
  char name[QCON_FIELDCATEGORY_MAX + 1];
  for (WORD i = 0; i < 0xFFFF && ProviderCategory(p, i, name); ++i)
    SendMessage(categories, CB_ADDSTRING, 0, LPARAM(name));
  SendMessage(categories, WM_SETREDRAW, TRUE, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the fields of the first category have to be filled in
  // by the direct call below.
  SendMessage(categories, CB_SETCURSEL, 0, 0);
  FillFields(dialog);
  if (params->count && params->block) ShowRecords(dialog, params->block, params->count);
  KovGuiMakeDragList(Item(dialog, kIdFields), 0x0001, params->dragCursor, params->dragCursor,
                     kIdFields);
  KovGuiMakeDragList(Item(dialog, kIdSelected), 0x0035, params->dragCursor, params->dragCursor,
                     kIdSelected);
  SetButtons(dialog);
}

void Draw(HWND dialog, const DRAWITEMSTRUCT* d) {
  // An item id of -1 is sent for an empty list, which has no record to draw.
  if (!d || d->CtlID != kIdSelected || d->itemID == WORD(-1)) return;
  // Changes of focus alone are skipped, so no focus rectangle is drawn.
  if (!(d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  FIELDDEFRECORD r;
  char text[QCON_FIELDNAME_SIZE] = {};
  if (EntryRecord(dialog, int(d->itemID), &r)) lstrcpyn(text, r.field, QCON_FIELDNAME_MAX + 1);
  HFONT font = HFONT(SendMessage(d->hwndItem, WM_GETFONT, 0, 0));
  HFONT old = font ? HFONT(SelectObject(d->hDC, font)) : 0;
  bool selected = (d->itemState & ODS_SELECTED) != 0;
  COLORREF oldText =
      SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  COLORREF oldBack = SetBkColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // ETO_OPAQUE fills the whole item rectangle with the background colour, so old pixels vanish
  // even when the text is empty.
  ExtTextOut(d->hDC, d->rcItem.left, d->rcItem.top, ETO_OPAQUE, &d->rcItem, text,
             UINT(lstrlen(text)), nullptr);
  SetTextColor(d->hDC, oldText);
  SetBkColor(d->hDC, oldBack);
  if (old) SelectObject(d->hDC, old);
}

int TextHeight(HWND dialog) {
  // The height of an owner-drawn list can be asked for while the dialog is still being created. If
  // the list cannot be found yet, the dialog's own window and font stand in for it.
  HWND list = Item(dialog, kIdSelected);
  HDC dc = GetDC(list ? list : dialog);
  HFONT font = HFONT(SendMessage(list ? list : dialog, WM_GETFONT, 0, 0));
  HFONT old = font ? HFONT(SelectObject(dc, font)) : 0;
  TEXTMETRIC tm = {};
  GetTextMetrics(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(list ? list : dialog, dc);
  return tm.tmHeight;
}

// An entry's text width in its list's font, for the horizontal extent.
int EntryWidth(HWND dialog, int id, int index) {
  char text[256] = {};
  if (id == kIdSelected) {
    FIELDDEFRECORD r;
    if (EntryRecord(dialog, index, &r)) lstrcpyn(text, r.field, QCON_FIELDNAME_MAX + 1);
  } else {
    LRESULT len = Send(dialog, id, LB_GETTEXTLEN, WPARAM(index));
    if (len < 0 || len >= LRESULT(sizeof text)) return 0;
    Send(dialog, id, LB_GETTEXT, WPARAM(index), LPARAM(text));
  }
  HWND list = Item(dialog, id);
  HDC dc = GetDC(list);
  HFONT font = HFONT(SendMessage(list, WM_GETFONT, 0, 0));
  HFONT old = font ? HFONT(SelectObject(dc, font)) : 0;
  DWORD extent = GetTextExtent(dc, text, int16_t(lstrlen(text)));
  if (old) SelectObject(dc, old);
  ReleaseDC(list, dc);
  // The low word of the extent is the width; 4 pixels are added as a margin.
  return LOWORD(extent) + 4;
}

void End(HWND dialog, bool ok) {
  FIELDSELECTPARAMS* params = Params(dialog);
  if (ok && params) {
    HGLOBAL block = 0;
    WORD count = 0;
    if (!CollectRecords(dialog, &block, &count)) {
      // No memory for the selection: the dialog and its entries stay.
      MessageBeep(0);
      return;
    }
    // This overwrites the caller's handle in the parameters without freeing it. QCON_FIELDSELECT
    // still has the old one through its own pointer and frees it after the dialog returns 1.
    params->block = block;
    params->count = count;
  }
  QAutilRemoveWindowData(dialog);
  EndDialog(dialog, ok ? 1 : 0);
}

}  // namespace

// The one place that frees an entry's block after insertion. It serves single deletions,
// LB_RESETCONTENT and the destruction of the list, so code that removes entries must not free the
// block as well.
BOOL QCON_FIELDDELETEITEM(HWND, const DELETEITEMSTRUCT* item) {
  if (item && item->itemData) GlobalFree(HGLOBAL(item->itemData));
  return TRUE;
}

BOOL QCON_FIELDSELECTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // A registered message has no constant value and cannot be a case label. The test for nonzero
  // keeps WM_NULL, which is 0, from being taken for a drag when registration has failed.
  if (g_dragMessage && message == g_dragMessage) {
    // The answer goes back in the record's accept word.
    OnDrag(dialog, wParam, reinterpret_cast<KOVDRAGINFO*>(lParam));
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      Init(dialog, reinterpret_cast<FIELDSELECTPARAMS*>(lParam));
      return TRUE;
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (!m || (m->CtlID != kIdSelected && m->CtlID != kIdFields)) return FALSE;
      if (m->CtlType == 0xFFFF)  // the width of an entry, for the horizontal extent
        m->itemWidth = UINT(EntryWidth(dialog, int(m->CtlID), int(m->itemID)));
      else
        m->itemHeight = UINT(TextHeight(dialog));
      return TRUE;
    }
    case WM_DRAWITEM:
      if (wParam != kIdSelected) return FALSE;
      Draw(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DELETEITEM:
      if (wParam != kIdSelected) return FALSE;
      return QCON_FIELDDELETEITEM(dialog, reinterpret_cast<const DELETEITEMSTRUCT*>(lParam));
    case WM_ACTIVATE:
      if (wParam != WA_INACTIVE && Params(dialog) && Params(dialog)->helpContext)
        KovUtilHelpSetContext(Params(dialog)->helpContext, 0);
      return FALSE;
    case WM_COMMAND:
      // In the 16-bit layout wParam is the control id alone, so it can be compared directly;
      // notification codes are in the high word of lParam.
      switch (wParam) {
        case kIdCategories:
          if (HIWORD(lParam) == CBN_SELCHANGE) FillFields(dialog);
          break;
        case kIdFields:
          if (HIWORD(lParam) == LBN_DBLCLK) Add(dialog);
          break;
        case kIdAdd:
          Add(dialog);
          break;
        case kIdDelete:
          Delete(dialog);
          break;
        case kIdClearAll:
          Send(dialog, kIdSelected, LB_RESETCONTENT);
          QAutilListSetExtent(Item(dialog, kIdSelected), 0, TRUE);
          SetFocus(Item(dialog, kIdCategories));
          break;
        case kIdLoad:
          Load(dialog);
          break;
        case kIdSave:
          Save(dialog);
          break;
        case kIdHelp:
          if (Params(dialog) && Params(dialog)->helpContext)
            KovUtilHelpShowContext(dialog, Params(dialog)->helpContext);
          break;
        case kIdOk:
        case IDOK:
          End(dialog, true);
          return TRUE;
        case IDCANCEL:
          End(dialog, false);
          return TRUE;
      }
      // Reached by every command that does not end the dialog, including selection changes in the
      // Selected list, which have no case of their own but decide whether Delete is enabled.
      SetButtons(dialog);
      return TRUE;
  }
  return FALSE;
}

// Returns 0 after OK and -1 for a missing argument, a cancelled dialog or one that could not be
// opened; on -1 the caller's block and count are unchanged. OK with an empty list also returns 0,
// with a block of 0 and a count of 0.
int16_t QCON_FIELDSELECT(HWND owner, HINSTANCE provider, HGLOBAL* block, WORD* count, WORD,
                         DWORD context, WORD parameter, WORD helpContext, WORD, WORD) {
  if (!provider || !block || !count) return -1;
  if (!g_dragMessage) g_dragMessage = RegisterWindowMessage(KOVDRAG_MESSAGE);
  FIELDSELECTPARAMS params = {};
  params.provider = provider;
  params.count = *count;
  params.block = *block;
  params.context = context;
  params.parameter = parameter;
  params.dragCursor = LoadCursor(qconLibrary.instance, MAKEINTRESOURCE(QCON_CURSOR_DRAG));
  params.dragMessage = g_dragMessage;
  params.helpContext = helpContext;
  // The dialog is modal, so `params` on this stack outlives every use of its address.
  int result = DialogBoxParam(qconLibrary.instance, MAKEINTRESOURCE(QCON_DLG_FIELDSELECT), owner,
                              reinterpret_cast<DLGPROC>(QCON_FIELDSELECTPROC), LPARAM(&params));
  if (params.dragCursor) DestroyCursor(params.dragCursor);
  if (result != 1) return -1;
  // On OK the old block is freed and ownership of the new one passes to the caller, so `*block`
  // must be 0 or a global block the caller is ready to give up.
  if (*block) GlobalFree(*block);
  *block = params.block;
  *count = params.count;
  return 0;
}
