// Routines every unit of the module uses: strings, boxes, the queue-error
// box, the selection-count pane, the file-browse dialog and list copies.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "kovnet7.h"
#include "kovutil7.h"
#include "qautil.h"
#include "qfd.h"

// Gives the module its texts, message boxes, selection pane and file-browse dialog, plus a helper
// that copies an item into a list. The text and box routines take their resources from
// qfdModule.instance, so it must be set before they run. A queue error goes from
// QFD_DISPLAYQDQERROR, which looks up the path, to QfdQueueErrorBox, which looks up the error
// text. Browsing loads its title, has QfdOpenFileName fill the dialog record and then adds the
// flags and the centring hook itself.
QFD_EXPORT int16_t QFD_LOADSTRING(WORD id, LPSTR buffer, WORD size) {
  if (!buffer || size == 0) return 0;  // nothing to write into
  // Cleared first, so a missing string leaves an empty text and not the caller's old bytes.
  buffer[0] = '\0';
  int length = LoadString(qfdModule.instance, id, buffer, size);
  buffer[size - 1] = '\0';
  return int16_t(length);
}

QFD_EXPORT int16_t QFD_UTILERROR(WORD id, ...) {
  // Callers pass texts without inserts; none are read.
  return QAutilErrorBox(qfdModule.instance, 1, 1014, id);
}

// Passes the text on as an id, where QfdQueueErrorBox passes the text itself.
void QfdStopBox(WORD textId) {
  MessageBeep(MB_ICONHAND);
  KovUtilFormatMessageBox(qfdModule.instance, QCON_GETCONSOLEWINDOW(), 2002, 3000, MB_ICONHAND,
                          textId);
}

void QfdQueueErrorBox(WORD error, LPCSTR path) {
  char text[QFD_TEXT_SIZE] = "";
  QDqErrorText(error, text, sizeof text);
  text[sizeof text - 1] = '\0';
  MessageBeep(MB_ICONHAND);
  // A null path becomes an empty string, so the formatter gets two real strings.
  KovUtilFormatMessageBox(qfdModule.instance, QCON_GETCONSOLEWINDOW(), 2000, 3000, MB_ICONHAND,
                          text, path ? path : "");
}

QFD_EXPORT void QFD_DISPLAYQDQERROR(WORD queue, WORD error) {
  char path[QFD_TEXT_SIZE] = "";
  // Queue 0 means there is no queue to ask, and the box then shows an empty path.
  if (queue) QDqGetPath(queue, path, sizeof path);
  path[sizeof path - 1] = '\0';
  QfdQueueErrorBox(error, path);
}

QFD_EXPORT void QFD_UTILUPDATESTATUS(HWND view) {
  auto* record = reinterpret_cast<QFDDATA*>(QAutilGetWindowData(view));
  if (!record || !IsWindow(record->table)) return;
  // The selected rows, not all rows; both counts are 32-bit.
  LRESULT selected = SendMessage(record->table, LB_GETSELCOUNT, 0, 0);
  DWORD loaded = TabDataGetRecordCount(view, record->dataSource);
  char text[40];
  // A negative count, the list's error value, shows as 0. With 3 of 12 rows selected the pane
  // reads "3/12".
  snprintf(text, sizeof text, "%ld/%lu", long(selected < 0 ? 0 : selected),
           static_cast<unsigned long>(loaded));
  QCON_SETSTATUSTRAY(QCON_CONSOLEFROMCHILD(view), view, QCON_PANE_VIEW1, text);
}

// Zero leaves a message to the dialog's own handling; 1 for WM_INITDIALOG keeps the default focus.
QFD_EXPORT UINT QFD_UTILDLGOPENHOOK(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  KovGuiCenterDialog(dialog, 2);
  return 1;
}

// Stores the pointers without copying, so the buffers and texts must outlive the dialog call. It
// clears the record first, so flags and hook have to be set afterwards.
void QfdOpenFileName(OPENFILENAME* ofn, HWND owner, LPCSTR filter, LPSTR file, DWORD fileSize,
                     LPSTR fileTitle, DWORD fileTitleSize, LPCSTR directory, LPCSTR title) {
  *ofn = OPENFILENAME{};
  ofn->lStructSize = OPENFILENAME_SIZE;
  ofn->hwndOwner = owner;
  ofn->hInstance = qfdModule.instance;
  ofn->lpstrFilter = filter;
  ofn->nFilterIndex = 1;
  ofn->lpstrFile = file;
  ofn->nMaxFile = fileSize;
  ofn->lpstrFileTitle = fileTitle;
  ofn->nMaxFileTitle = fileTitleSize;
  ofn->lpstrInitialDir = directory;
  ofn->lpstrTitle = title;
  ofn->lpstrDefExt = "";
}

QFD_EXPORT int16_t QFD_UTILBROWSE(HWND owner, WORD controlId, WORD titleId, BOOL toUnc, LPSTR out,
                                  WORD outSize, LPCSTR filter) {
  char title[QFD_TEXT_SIZE];
  QFD_LOADSTRING(titleId, title, sizeof title);
  // The current directory as a drive path.
  char directory[QFD_TEXT_SIZE] = "";
  KovKrnlGetCurrentDirectory(directory, sizeof directory);
  if (directory[0] == '\\' && directory[1] == '\\')
    KovNetUncToDrivePath(0, directory, directory, sizeof directory);
  // Converted in place, because the dialog expects its initial directory in the ANSI character
  // set.
  OemToAnsi(directory, directory);

  char file[QFD_TEXT_SIZE] = "";
  char fileTitle[QFD_TEXT_SIZE] = "";
  OPENFILENAME ofn;
  QfdOpenFileName(&ofn, owner, filter, file, sizeof file, fileTitle, sizeof fileTitle, directory,
                  title);
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_SHOWHELP | OFN_HIDEREADONLY |
              OFN_ENABLEHOOK;  // 0x1834
  ofn.lpfnHook = QFD_UTILDLGOPENHOOK;
  BOOL chosen = GetOpenFileName(&ofn);
  if (chosen) {
    // Lowering comes before the network name is looked up, so "d:\setup.exe" can come back as
    // "\\FILES\APPS\SETUP.EXE" with its capitals kept.
    AnsiLower(file);
    if (toUnc) QAutilPathToUnc(file, file, sizeof file);
    if (controlId) SetDlgItemText(owner, controlId, file);
    if (out && outSize) lstrcpyn(out, file, outSize);  // keeps room for the terminator
  }
  return int16_t(chosen);
}

QFD_EXPORT WORD QFD_LISTITEMADD(DWORD list, LPCVOID item, WORD size) {
  auto* node = static_cast<BYTE*>(KovUtilListAddItem(list, WORD(size + 1)));
  if (!node) return 0xFFFF;
  WORD offset;
  // The node's first word is the distance from its start to the item's bytes: with 8 there, the
  // item is copied to node + 8. A null item leaves those bytes unwritten and still succeeds.
  memcpy(&offset, node, sizeof offset);
  if (item) memcpy(node + offset, item, size);
  return 0;
}
