// The files-to-copy dialog: the open-file dialog with template 705 and a
// hook that builds the list of files, and the owner-drawn file lists (123)
// of it and of the copy dialog.
#include <cstring>
#include <string>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "kovutil7.h"
#include "qfd.h"

namespace {

// Lets the user gather files in a list inside the standard open-file dialog. The items are
// pointers to ACTION_FILEENTRY blocks, owned by the list box and freed when WM_DELETEITEM arrives.
// The hook fills its list from the copy dialog's at the start, AddEntry and RemoveEntries change
// the hook's list, and kOk alone writes the result back, so any other ending leaves the copy
// dialog's list as it was. Measuring and drawing share EntryText, which keeps the computed width
// in step with the text shown.
constexpr int kList = 123, kAdd = 115, kRemove = 117, kOk = 145, kSubdirectories = 147,
              kDriveLetters = 271, kFileName = 1152, kFileList = 1120, kHelpButton = 1038;

// The copy dialog's list while the dialog runs.
HWND g_copyList = 0;

// Gives a blank, then string 3021 and another blank if subdirectories are included, then the path,
// all in lower case. The path's length is bounded by the field, so a missing terminator does no
// harm.
std::string EntryText(const ACTION_FILEENTRY& e) {
  std::string text = " ";
  if (e.subdirectories) {
    char sub[QFD_TEXT_SIZE];
    QFD_LOADSTRING(3021, sub, sizeof sub);
    text += std::string(sub) + " ";
  }
  text.append(e.path, strnlen(e.path, sizeof e.path));
  AnsiLower(text.data());
  return text;
}

void UpdateButtons(HWND dialog) {
  // The comparison with 0 also covers LB_ERR, which is negative.
  EnableWindow(GetDlgItem(dialog, kRemove),
               SendDlgItemMessage(dialog, kList, LB_GETSELCOUNT, 0, 0) > 0);
  EnableWindow(GetDlgItem(dialog, kOk), SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0) > 0);
}

void ExclamationBox(WORD textId) {
  MessageBeep(MB_ICONEXCLAMATION);
  KovUtilFormatMessageBox(qfdModule.instance, QCON_GETCONSOLEWINDOW(), 2002, 3000,
                          MB_ICONEXCLAMATION, textId);
}

// The path of a typed name: drive-qualified names and environment
// references as they are, a leading backslash on the current drive, others
// under the current directory. False when it does not fit an entry.
bool JoinPath(const char* dir, const char* name, char* out, int16_t size) {
  // With the directory c:\docs, d:\a.txt and %TEMP%\a.txt stay as they are, \a.txt becomes
  // c:\a.txt, and a.txt is appended to c:\docs. The tests for size use >= because the terminator
  // needs a place too.
  if (name[0] == '%' || (name[0] && name[1] == ':')) {
    if (strlen(name) >= size_t(size)) return false;
    lstrcpyn(out, name, size);
    return true;
  }
  if (name[0] == '\\') {
    // Takes the first two characters of the directory, the drive letter and its colon.
    std::string joined = std::string(dir, strnlen(dir, 2)) + name;
    if (joined.size() >= size_t(size)) return false;
    lstrcpyn(out, joined.c_str(), size);
    return true;
  }
  if (strlen(dir) >= size_t(size)) return false;
  lstrcpyn(out, dir, size);
  return KovKrnlAppendPath(out, name, size) == 0;
}

// Until LB_ADDSTRING the entry belongs to this function, so every refusal after the allocation
// frees it; afterwards the list owns it.
void AddEntry(HWND dialog) {
  ACTION_FILEENTRY* entry = QfdFileEntryAlloc();
  if (!entry) {
    QfdStopBox(3009);
    return;
  }
  entry->subdirectories = IsDlgButtonChecked(dialog, kSubdirectories) ? 1 : 0;
  char dir[QFD_TEXT_SIZE] = "", name[QFD_TEXT_SIZE] = "";
  KovKrnlGetCurrentDirectory(dir, sizeof dir);
  // The directory comes in the OEM character set while the edit control holds ANSI text; joined
  // unconverted, accented letters would come out wrong.
  OemToAnsi(dir, dir);
  GetDlgItemText(dialog, kFileName, name, sizeof name);
  // Built in room to spare, so that a path too long for the entry is seen
  // whole and refused rather than cut into another file's name.
  char path[2 * QFD_TEXT_SIZE] = "";
  bool fits = JoinPath(dir, name, path, sizeof path);
  // A name starting with an environment reference is not converted, since its drive isn't known
  // until it is expanded. With the kDriveLetters box checked, drive letters stay too.
  if (fits && path[0] != '%' && !IsDlgButtonChecked(dialog, kDriveLetters))
    fits = QAutilPathToUnc(path, path, sizeof path) > 0;
  if (!fits || strlen(path) >= sizeof entry->path) {
    GlobalFreePtr(entry);
    ExclamationBox(3151);
    return;
  }
  AnsiLower(path);
  lstrcpyn(entry->path, path, sizeof entry->path);
  HWND list = GetDlgItem(dialog, kList);
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  // Looks for the same path without regard to case. The subdirectories flag isn't compared, so a
  // path listed without it can't be added again with it; the old entry has to be removed first.
  for (LRESULT i = 0; i < count; ++i) {
    auto* listed =
        reinterpret_cast<const ACTION_FILEENTRY*>(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0));
    if (listed && LRESULT(listed) != LB_ERR && lstrcmpi(listed->path, entry->path) == 0) {
      GlobalFreePtr(entry);
      ExclamationBox(3020);
      return;
    }
  }
  // The list is owner-drawn and keeps the pointer itself as the item, which is why LB_GETITEMDATA
  // above returns an entry.
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  QAutilListWidestItem(list);
}

// Deleting an item makes the list send WM_DELETEITEM, and that frees the entry; freeing it here as
// well would free it twice.
void RemoveEntries(HWND dialog) {
  HWND list = GetDlgItem(dialog, kList);
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  if (count == 1) {
    LRESULT current = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (current == LB_ERR) {
      QfdStopBox(3011);
      return;
    }
    SendMessage(list, LB_DELETESTRING, WPARAM(current), 0);
  } else {
    // Goes backwards because a deletion shifts the later items down. With items 1 and 2 of four
    // selected, deleting 1 first would turn 2 into 1 and a forward loop would skip it. An empty
    // list starts at -1 and does nothing.
    for (LRESULT i = count - 1; i >= 0; --i)
      if (SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0)
        SendMessage(list, LB_DELETESTRING, WPARAM(i), 0);
  }
  QAutilListWidestItem(list);
  SetFocus(list);
}

}  // namespace

// Returns false for a message it doesn't know and for a control other than list 123, so the
// calling dialog can go on with its own handling.
bool QfdFileListMessage(HWND dialog, UINT message, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM:
      return QFD_FILEMEASUREITEM(dialog, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_DRAWITEM:
      return QFD_FILEDRAWITEM(dialog, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_DELETEITEM:
      return QFD_FILEDELETEITEM(dialog, reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
    default:
      return false;
  }
}

// Sets the row height from the dialog's font at weight 400. The font is created here, so it must
// be selected out of the device context before it can be deleted.
QFD_EXPORT BOOL QFD_FILEMEASUREITEM(HWND dialog, MEASUREITEMSTRUCT* item) {
  if (!item || item->CtlID != kList) return FALSE;
  HFONT font = 0;
  KovGuiGetDialogFont(dialog, &font, 400, 0);
  HDC dc = GetDC(dialog);
  HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ(0);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  item->itemHeight = UINT(tm.tmHeight);
  item->itemWidth = 0;
  // No Windows control has type -1: a caller passes it to ask for the width of one item. An
  // ordinary WM_MEASUREITEM gets the height and a width of 0.
  if (item->CtlType == UINT(-1) && item->itemData && item->itemData != LB_ERR) {
    std::string text = EntryText(*reinterpret_cast<const ACTION_FILEENTRY*>(item->itemData));
    item->itemWidth = LOWORD(GetTextExtent(dc, text.c_str(), int(text.size())));
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  if (font) DeleteObject(font);
  return TRUE;
}

QFD_EXPORT BOOL QFD_FILEDRAWITEM(HWND, DRAWITEMSTRUCT* item) {
  if (!item || item->CtlID != kList) return FALSE;
  HDC dc = item->hDC;
  // DrawFocusRect inverts pixels, so the same call draws the rectangle when focus arrives and
  // removes it when focus leaves.
  if (item->itemAction & ODA_FOCUS) {
    DrawFocusRect(dc, &item->rcItem);
    return TRUE;
  }
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return TRUE;
  // A null answer means the system font; the device context then keeps the font it has.
  HFONT font = HFONT(SendMessage(item->hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : HGDIOBJ(0);
  bool selected = item->itemState & ODS_SELECTED;
  COLORREF oldText =
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  COLORREF oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  std::string text;
  if (item->itemData && item->itemData != LB_ERR)
    text = EntryText(*reinterpret_cast<const ACTION_FILEENTRY*>(item->itemData));
  // ETO_OPAQUE fills the whole row with the background colour before the text, so an item without
  // an entry, whose text is empty, still erases what was there.
  ExtTextOut(dc, item->rcItem.left, item->rcItem.top, ETO_OPAQUE, &item->rcItem, text.c_str(),
             UINT(text.size()), nullptr);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  if (oldFont) SelectObject(dc, oldFont);
  return TRUE;
}

QFD_EXPORT BOOL QFD_FILEDELETEITEM(HWND, DELETEITEMSTRUCT* item) {
  if (!item || item->CtlID != kList) return FALSE;
  if (item->itemData && item->itemData != LB_ERR)
    GlobalFreePtr(reinterpret_cast<void*>(item->itemData));
  return TRUE;
}

// Orders entries by path alone, as -1, 0 or 1; a missing entry counts as equal.
QFD_EXPORT int16_t QFD_FILECOMPAREITEM(HWND, COMPAREITEMSTRUCT* item) {
  if (!item || item->CtlID != kList || !item->itemData1 || !item->itemData2) return 0;
  int order = lstrcmp(reinterpret_cast<const ACTION_FILEENTRY*>(item->itemData1)->path,
                      reinterpret_cast<const ACTION_FILEENTRY*>(item->itemData2)->path);
  return int16_t(order < 0 ? -1 : order > 0 ? 1 : 0);
}

// The return value is 0 whether the user accepted or not; the outcome is found in the list passed
// in.
QFD_EXPORT int16_t QFDFILEBROWSE(HWND dialog, HWND list) {
  char filter[2 * QFD_TEXT_SIZE + 2] = {};
  QfdBuildFilter(filter, sizeof filter, {3119});
  char title[QFD_TEXT_SIZE + 1];
  QFD_LOADSTRING(1003, title, sizeof title);
  char directory[QFD_TEXT_SIZE] = "";
  KovKrnlGetCurrentDirectory(directory, sizeof directory);
  OemToAnsi(directory, directory);
  char file[128] = "", fileTitle[QFD_TEXT_SIZE] = "";
  OPENFILENAME ofn;
  QfdOpenFileName(&ofn, dialog, filter, file, sizeof file, fileTitle, sizeof fileTitle, directory,
                  title);
  // Replaces whatever flags the structure had. Without the hook and template flags, the two fields
  // below would be ignored.
  ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;  // 0x0074
  ofn.lpfnHook = QFDFILEBROWSEPROC;
  ofn.lpTemplateName = MAKEINTRESOURCE(705);
  // The way the copy dialog's list reaches the hook, which reads it back at WM_INITDIALOG.
  ofn.lCustData = LPARAM(list);
  GetOpenFileName(&ofn);  // the hook's own OK hands the list over
  g_copyList = 0;
  return 0;
}

QFD_EXPORT UINT QFDFILEBROWSEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // For WM_ACTIVATE a non-zero wParam means the window is becoming active, which is when the help
  // context is set. It returns 0 so that the standard dialog still handles activation, whereas the
  // Help command is finished here with 1.
  if (message == WM_ACTIVATE || (message == WM_COMMAND && wParam == kHelpButton)) {
    bool help = message == WM_COMMAND;
    if (help)
      QCON_HELPFROMDIALOG(QFD_HELP_FILENAME, qfdHelpContexts, dialog, 801);
    else if (wParam)
      QCON_HELPSETCONTEXT(QFD_HELP_FILENAME, qfdHelpContexts, dialog, 801, 0);
    return help ? 1 : 0;
  }
  switch (message) {
    case WM_INITDIALOG: {
      auto* ofn = reinterpret_cast<const OPENFILENAME*>(lParam);
      g_copyList = ofn ? HWND(ofn->lCustData) : 0;
      QAutilCopyListBox(GetDlgItem(dialog, kList), g_copyList, ACTION_FILEENTRY_SIZE);
      QAutilListWidestItem(GetDlgItem(dialog, kList));
      KovGuiDlg3dSubclass(dialog, -1);
      // Follows the copying, since the buttons depend on how many items the list holds.
      UpdateButtons(dialog);
      KovGuiDialogSetup(dialog, 0, 0);
      EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
      return 1;
    }
    case KOVDLG3D_BORDERQUERY:
      if (lParam) *reinterpret_cast<WORD*>(lParam) = 0;  // no 3-D border
      return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_DELETEITEM:
      return QfdFileListMessage(dialog, message, lParam) ? 1 : 0;
    case WM_COMPAREITEM:
      return UINT(QFD_FILECOMPAREITEM(dialog, reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)));
    case WM_COMMAND:
      switch (wParam) {
        case kAdd:
          AddEntry(dialog);
          UpdateButtons(dialog);
          return 1;
        case kFileList:
          // A mere selection in the file list must go on to the standard dialog, which puts the
          // name into the edit field that AddEntry reads.
          if (HIWORD(lParam) != LBN_DBLCLK) return 0;
          AddEntry(dialog);
          UpdateButtons(dialog);
          return 1;  // the standard dialog would take the file and end
        case kList:
          UpdateButtons(dialog);
          return 0;
        case kRemove:
          RemoveEntries(dialog);
          UpdateButtons(dialog);
          return 1;
        case kOk:
          // The window is tested first because the copy dialog's list may be null or already
          // destroyed. Its old items are cleared before the copy, so the new list replaces them
          // instead of being added to them.
          if (IsWindow(g_copyList)) {
            SendMessage(g_copyList, LB_RESETCONTENT, 0, 0);
            QAutilCopyListBox(g_copyList, GetDlgItem(dialog, kList), ACTION_FILEENTRY_SIZE);
            QAutilListWidestItem(g_copyList);
            InvalidateRect(g_copyList, nullptr, TRUE);
          }
          // Ends the dialog directly, bypassing the standard OK and its check of the typed file
          // name.
          EndDialog(dialog, 1);
          return 1;
        case IDOK:
          return 1;  // the standard OK (Enter) does nothing here
        default:
          return 0;
      }
    default:
      return 0;
  }
}
