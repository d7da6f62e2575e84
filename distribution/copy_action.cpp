// The copy action's dialog (702): the files to copy, the default
// destination or a search for it, and the copy options, which fold away.
#include <cstdio>
#include <cstring>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "qfd.h"

namespace {

// Edits a copy action through a dialog that works on its own copies of the file entries. At the
// start each entry of the action's chain is duplicated into the list box, and OK frees the old
// chain and builds a new one from the list, so Cancel leaves the chain alone. ApplyRules derives
// which controls are enabled from the boxes, the file count and the shared fold state, and must
// run after any of these change. QfdShowOptions and QfdSearchSummary take their controls as
// parameters and are not tied to this dialog.
constexpr int kFiles = 123, kDestination = 124, kOptions = 126, kOverwrite = 136, kAddDelete = 143,
              kOlder = 169, kReadOnly = 170, kAttributes = 171, kDateTime = 172, kSearch = 175,
              kSpace = 176, kSummary = 182, kGroup = 198, kDefine = 199, kMinSpace = 236,
              kUnc = 287;

// Whether the options show; kept while the module is loaded.
bool g_expanded = false;

// Option bits and the boxes that show them.
const struct {
  int box;
  WORD bit;
} kBits[] = {{kSearch, 0x0020},     {kOverwrite, 0x0001}, {kOlder, 0x0002},    {kReadOnly, 0x0004},
             {kAttributes, 0x0008}, {kDateTime, 0x0010},  {kMinSpace, 0x0040}, {kUnc, 0x0100}};

// The UNC rule comes first because it may clear the search box, which is read further down.
// Disabling a box does not clear it, so a checked box in the folded part still counts when OK
// saves the options.
void ApplyRules(HWND dialog) {
  if (QfdChecked(dialog, kUnc)) {
    CheckDlgButton(dialog, kSearch, 0);
    QfdEnable(dialog, kSearch, false);
  } else {
    QfdEnable(dialog, kSearch, true);
  }
  QfdEnable(dialog, IDOK, SendDlgItemMessage(dialog, kFiles, LB_GETCOUNT, 0, 0) > 0);
  bool search = QfdChecked(dialog, kSearch);
  QfdEnable(dialog, kSummary, search);
  QfdEnable(dialog, kDefine, search);
  for (int id : {kGroup, kOverwrite, kMinSpace}) QfdEnable(dialog, id, g_expanded);
  // The four detail boxes need both the open fold and overwrite: with options 5 and the fold
  // closed, read-only is checked but disabled.
  bool overwrite = g_expanded && QfdChecked(dialog, kOverwrite);
  for (int id : {kOlder, kReadOnly, kAttributes, kDateTime}) QfdEnable(dialog, id, overwrite);
  QfdEnable(dialog, kSpace, QfdChecked(dialog, kMinSpace));
}

void ShowOptions(HWND dialog) { QfdShowOptions(dialog, g_expanded, kOptions, kGroup); }

}  // namespace

// Folds by resizing the window to end below the last control that should show; the controls
// beneath stay in place and are cut off. The width and position do not change.
void QfdShowOptions(HWND dialog, bool shown, int button, int lastShown) {
  char text[QFD_TEXT_SIZE];
  QFD_LOADSTRING(shown ? 1051 : 1050, text, sizeof text);
  SetDlgItemText(dialog, button, text);
  // When folded, the button itself is the last control in view.
  if (!shown) lastShown = button;
  RECT r;
  GetWindowRect(GetDlgItem(dialog, lastShown), &r);
  POINT bottom = {r.left, r.bottom};
  ScreenToClient(dialog, &bottom);
  RECT client = {0, 0, 0, bottom.y};
  // Grows the client height by the caption and borders of the dialog's style. If bottom.y is 200
  // and these take 30, the rectangle becomes 230 high, and the metrics below add a margin.
  AdjustWindowRect(&client, DWORD(GetWindowLong(dialog, GWL_STYLE)), FALSE);
  RECT window;
  GetWindowRect(dialog, &window);
  int height = (client.bottom - client.top) + 3 * GetSystemMetrics(8) + GetSystemMetrics(4);
  SetWindowPos(dialog, 0, 0, 0, window.right - window.left, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void QfdSearchSummary(HWND dialog, int control, const SEARCHDEF& def, WORD emptyId) {
  // One byte longer than the title and zero-filled, so a title that fills its field still ends in
  // a terminator. The title wins over the file name, and the string emptyId is used only when both
  // are empty; an emptyId of 0 leaves the control blank.
  char text[sizeof def.title + 1] = "";
  memcpy(text, def.title, sizeof def.title);
  if (!text[0]) memcpy(text, def.fileName, sizeof def.fileName);
  if (!text[0] && emptyId) QFD_LOADSTRING(emptyId, text, sizeof text);
  SetDlgItemText(dialog, control, text);
}

// Gives 1 after OK and 0 after Cancel; QfdNewAction frees the action on 0.
QFD_EXPORT int16_t QFD_COPYFILE(HWND owner, ACTION_COPYFILES* action) {
  return int16_t(DialogBoxParam(qfdModule.instance, MAKEINTRESOURCE(702), owner, QFD_COPYFILEPROC,
                                reinterpret_cast<LPARAM>(action)));
}

QFD_EXPORT BOOL QFD_COPYFILEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (QfdDialogHelp(dialog, message, wParam, 702)) return TRUE;
  if (QfdFileListMessage(dialog, message, lParam)) return TRUE;
  auto* action = reinterpret_cast<ACTION_COPYFILES*>(QAutilGetWindowData(dialog));
  switch (message) {
    case WM_INITDIALOG: {
      action = reinterpret_cast<ACTION_COPYFILES*>(lParam);
      QAutilSetWindowData(dialog, lParam);
      KovGuiCenterDialog(dialog, 0);
      ShowOptions(dialog);
      QfdSearchSummary(dialog, kSummary, action->search, 1024);
      HWND list = GetDlgItem(dialog, kFiles);
      int16_t widest = 0;
      for (ACTION_FILEENTRY* f = QfdFirstFile(action); f; f = QfdNextFile(f)) {
        ACTION_FILEENTRY* item = QfdFileEntryAlloc();
        if (!item) {
          QfdStopBox(3009);
          break;
        }
        memcpy(item, f, sizeof *item);
        // The bytes were copied with the link of the action's chain; clearing it makes the list's
        // entry stand alone.
        item->next = 0;
        item->path[sizeof item->path - 1] = '\0';
        // The list item carries the entry's address, which OK reads back with LB_GETITEMDATA.
        LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        if (at >= 0) {
          UINT w = QAutilListMeasureItem(list, int16_t(at));
          // The extent is a signed 16-bit value, so a width of 40000 is held at 32767 instead of
          // turning negative.
          if (w > UINT(widest)) widest = int16_t(w > 0x7FFF ? 0x7FFF : w);
        }
      }
      QAutilListSetExtent(list, widest, 1);
      char destination[sizeof action->destination + 1] = "";
      memcpy(destination, action->destination, sizeof action->destination);
      SendDlgItemMessage(dialog, kDestination, EM_LIMITTEXT, 218, 0);
      SetDlgItemText(dialog, kDestination, destination);
      for (const auto& b : kBits)
        CheckDlgButton(dialog, b.box, action->head.options & b.bit ? 1 : 0);
      char space[16];
      snprintf(space, sizeof space, "%lu", static_cast<unsigned long>(action->minimumSpace));
      SetDlgItemText(dialog, kSpace, space);
      // Runs once the list and boxes are filled, since the rules read both.
      ApplyRules(dialog);
      QAutilEditFilter(dialog, kDestination, 0, 0x0140);
      return TRUE;
    }
    case WM_DESTROY:
      // Ends the edit filter that WM_INITDIALOG put on the destination.
      QAutilEditFilterDone(dialog);
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case kOptions:
          g_expanded = !g_expanded;
          ShowOptions(dialog);
          ApplyRules(dialog);
          // The focus may have been on a control that is now folded away.
          SetFocus(GetDlgItem(dialog, kOptions));
          return TRUE;
        case kAddDelete:
          QFDFILEBROWSE(dialog, GetDlgItem(dialog, kFiles));
          ApplyRules(dialog);
          return TRUE;
        case kDefine:
          // Works on the action's own search definition, so the summary is read again from there
          // afterwards.
          QFD_SEARCHDEF(dialog, &action->search);
          QfdSearchSummary(dialog, kSummary, action->search, 1024);
          return TRUE;
        case kFiles:
        case kDestination:
        case kOverwrite:
        case kSearch:
        case kMinSpace:
        case kUnc:
          ApplyRules(dialog);
          return TRUE;
        case IDOK: {
          if (!action) return TRUE;
          // This also clears firstFile, so QfdAppendFile below starts a new chain instead of
          // walking freed entries.
          QfdFreeFiles(action);
          HWND list = GetDlgItem(dialog, kFiles);
          LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
          for (LRESULT i = 0; i < count; ++i) {
            LRESULT data = SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0);
            // An item without an entry, or one that cannot be read, is skipped.
            if (data == 0 || data == LB_ERR) continue;
            ACTION_FILEENTRY* copy = QfdFileEntryAlloc();
            if (!copy) {
              QfdStopBox(3009);
              break;
            }
            // Copied once more so that the action and the list never share a block. The link needs
            // no care here, as QfdAppendFile resets it.
            memcpy(copy, reinterpret_cast<const ACTION_FILEENTRY*>(data), sizeof *copy);
            QfdAppendFile(action, copy);
          }
          action->fileCount = QfdCountFiles(action);  // what the chain holds
          // Zeroed first so that a shorter path leaves no bytes of the old one in the record.
          memset(action->destination, 0, sizeof action->destination);
          GetDlgItemText(dialog, kDestination, action->destination, 250);
          action->destination[249] = '\0';
          // Starts from the stored value so that bits without a box survive. Clearing overwrite in
          // options 5 gives 5 & ~1 = 4.
          WORD options = action->head.options;
          for (const auto& b : kBits)
            options = WORD(QfdChecked(dialog, b.box) ? options | b.bit : options & ~b.bit);
          action->head.options = options;
          char space[QFD_TEXT_SIZE] = "";
          GetDlgItemText(dialog, kSpace, space, sizeof space);
          action->minimumSpace = KovKrnlParseLong(space);
          return QfdEndDialog(dialog, 1);
        }
        case IDCANCEL:
          return QfdEndDialog(dialog, 0);
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
