// The type list of a new action (dialog 709) and the factory that makes an
// action of the chosen type with its defaults and runs its dialog.
#include <cstring>

#include "kovgui7.h"
#include "qfd.h"

// Lets the user pick an action type and builds the record for it. QFD_ACTIONLIST runs a modal list
// dialog whose procedure keeps the type code in each item's data and hands the chosen one to
// QfdNewAction. That function allocates a zeroed record, fills in the defaults and runs the type's
// own dialog while the list is hidden. The caller's pointer is written only when that dialog gives
// a nonzero answer. qfdServerInstall changes both the types on offer and the default paths.
BOOL qfdServerInstall = FALSE;

namespace {

constexpr int kTypeList = 194;

// Reaches the dialog procedure through lParam. It lives on the stack of QFD_ACTIONLIST, which is
// enough because the dialog is modal.
struct TypeListRecord {
  WORD queue;
  ACTION_GENERIC** result;
  int16_t withPackages;
};

// Server Install jobs find their file on the server.
constexpr char kServerPath[] = "\\\\*\\";

// A sorted list box may place the string anywhere, so the type is tied to the index LB_ADDSTRING
// returns. A negative index means nothing was added.
void AddType(HWND list, WORD stringId, BYTE type) {
  char text[QFD_TEXT_SIZE];
  QFD_LOADSTRING(stringId, text, sizeof text);
  LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (at >= 0) SendMessage(list, LB_SETITEMDATA, WPARAM(at), type);
}

void UpdateOk(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDOK),
               SendDlgItemMessage(dialog, kTypeList, LB_GETCURSEL, 0, 0) != LB_ERR);
}

void SetSearchDefault(SEARCHDEF* def) {
  def->search = SEARCH_DEFAULT;
  def->reserved1 = 0;
}

}  // namespace

// With a nonzero answer the new record belongs to the caller; with 0 nothing is left allocated and
// *result is unchanged.
int16_t QfdNewAction(HWND owner, BYTE type, ACTION_GENERIC** result, WORD queue) {
  WORD size = ActionRecordSize(type);
  if (!size || !result) return 0;
  ACTION_GENERIC* a = QfdActionAlloc(size);
  if (!a) return 0;
  // Set before the dialog runs: QfdActionFree reads the type to decide whether a file chain must
  // be freed too.
  a->type = type;
  a->size = size;
  int16_t answer = 0;
  auto* file = reinterpret_cast<ACTION_EXECUTECOMMAND*>(a);  // types 3-6 share the head
  switch (type) {
    case ACTION_TYPE_COPYFILES: {
      auto* c = reinterpret_cast<ACTION_COPYFILES*>(a);
      // 5 is 0x0001 plus 0x0004, so the copy dialog opens with its overwrite and read-only boxes
      // checked.
      a->options = 5;
      SetSearchDefault(&c->search);
      if (qfdServerInstall) lstrcpyn(c->destination, kServerPath, sizeof c->destination);
      answer = QFD_COPYFILE(owner, c);
      break;
    }
    case ACTION_TYPE_DISPLAYMESSAGE: {
      auto* m = reinterpret_cast<ACTION_DISPLAYMESSAGE*>(a);
      // Bits 0x0001 and 0x0002 open the dialog with show and wait checked; the period of 10 is
      // what the spin control starts from.
      a->options = 3;
      m->period = 10;
      answer = QFD_DISPLAYMESSAGE(owner, m);
      break;
    }
    case ACTION_TYPE_EXECUTECOMMAND:
    case ACTION_TYPE_DELETEFILE:
      a->options = type == ACTION_TYPE_EXECUTECOMMAND ? 1 : 0;
      SetSearchDefault(&file->search);
      if (qfdServerInstall) lstrcpyn(file->path, kServerPath, sizeof file->path);
      answer = type == ACTION_TYPE_EXECUTECOMMAND ? QFD_COMMANDTOEXECUTE(owner, file)
                                                  : QFD_DELETEFILE(owner, file);
      break;
    case ACTION_TYPE_EDITTEXTFILE:
    case ACTION_TYPE_EDITINIFILE: {
      auto* e = reinterpret_cast<ACTION_EDITTEXTFILE*>(a);
      bool ini = type == ACTION_TYPE_EDITINIFILE;
      a->options = 3;
      SetSearchDefault(&e->search);
      if (qfdServerInstall) lstrcpyn(e->path, kServerPath, sizeof e->path);
      // The flag word at 725 spans the two flag bytes.
      WORD flags = ini ? 0x2480 : 0x0061;
      e->operation = ini ? 5 : 1;
      // Low byte first: 0x2480 is stored as 0x80 and 0x24, 0x0061 as 0x61 and 0x00.
      e->opFlags1 = BYTE(flags & 0xFF);
      e->opFlags2 = BYTE(flags >> 8);
      answer = QFD_EDITTEXT(owner, e, ini);
      break;
    }
    case ACTION_TYPE_DISTRIBPACKAGE:
      a->options = 1;
      answer = QFD_PACKAGELIST(owner, a, queue, 715);
      break;
    default:
      break;
  }
  if (!answer) {
    QfdActionFree(a);
    return 0;
  }
  *result = a;
  return answer;
}

QFD_EXPORT int16_t QFD_ACTIONLIST(HWND editor, ACTION_GENERIC** result, int16_t withPackages) {
  auto* block = reinterpret_cast<QFD_EDITORBLOCK*>(QAutilGetWindowData(editor));
  TypeListRecord record = {WORD(block ? block->queue : 0), result, withPackages};
  return int16_t(DialogBoxParam(qfdModule.instance, MAKEINTRESOURCE(709), editor,
                                QFD_ACTIONLISTPROC, reinterpret_cast<LPARAM>(&record)));
}

QFD_EXPORT BOOL QFD_ACTIONLISTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (QfdDialogHelp(dialog, message, wParam, 709)) return TRUE;
  auto* record = reinterpret_cast<TypeListRecord*>(QAutilGetWindowData(dialog));
  HWND list = GetDlgItem(dialog, kTypeList);
  switch (message) {
    case WM_INITDIALOG:
      QAutilSetWindowData(dialog, lParam);
      // The fetch at the top ran before the window data was set, so the first message takes the
      // record from lParam.
      record = reinterpret_cast<TypeListRecord*>(lParam);
      KovGuiCenterDialog(dialog, 0);
      if (!qfdServerInstall) AddType(list, 1129, ACTION_TYPE_DISPLAYMESSAGE);
      AddType(list, 1130, ACTION_TYPE_EXECUTECOMMAND);
      AddType(list, 1132, ACTION_TYPE_COPYFILES);
      AddType(list, 1139, ACTION_TYPE_DELETEFILE);
      AddType(list, 1134, ACTION_TYPE_EDITTEXTFILE);
      AddType(list, 1143, ACTION_TYPE_EDITINIFILE);
      if (record && record->withPackages) AddType(list, 1146, ACTION_TYPE_DISTRIBPACKAGE);
      SendMessage(list, LB_SETCURSEL, 0, 0);
      SetFocus(list);
      UpdateOk(dialog);
      // FALSE keeps the focus on the list; TRUE would let the dialog manager move it.
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case kTypeList:
          if (HIWORD(lParam) == LBN_DBLCLK)
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
          else
            UpdateOk(dialog);
          return TRUE;
        case IDOK: {
          LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
          if (at == LB_ERR || !record) {
            MessageBeep(0);
            return TRUE;
          }
          // The type comes from the item data, so neither the order of the list nor a left-out
          // type matters.
          BYTE type = BYTE(SendMessage(list, LB_GETITEMDATA, WPARAM(at), 0));
          SetFocus(GetParent(dialog));
          ShowWindow(dialog, SW_HIDE);
          if (QfdNewAction(dialog, type, record->result, record->queue))
            return QfdEndDialog(dialog, 1);
          // The user may choose again or cancel.
          ShowWindow(dialog, SW_SHOW);
          SetFocus(list);
          UpdateOk(dialog);
          return TRUE;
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
