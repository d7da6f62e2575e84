// The owner-drawn action list of the job and package editors: filling it
// from the queue, writing it back in one batch, drawing and freeing its
// items, and opening an item's dialog.
#include <cstdio>
#include <cstring>
#include <vector>

#include "kovgui7.h"
#include "qfd.h"

namespace {

// Records of the last load that failed the checks (reported once).
int g_damaged = 0;

// Texts kept in fixed fields end within them.
std::string FieldText(const char* field, size_t size) {
  // strnlen stops at the field's size, so a field filled to its last byte without a terminator is
  // not read past its end.
  return std::string(field, strnlen(field, size));
}

// The title of a search definition, else its file name.
std::string SearchName(const SEARCHDEF& def) {
  std::string title = FieldText(def.title, sizeof def.title);
  return title.empty() ? FieldText(def.fileName, sizeof def.fileName) : title;
}

// The type text's string and the detail of a listed action.
WORD TypeText(BYTE type) {
  switch (type) {
    case ACTION_TYPE_COPYFILES:
      return 3015;
    case ACTION_TYPE_DISPLAYMESSAGE:
      return 3014;
    case ACTION_TYPE_EXECUTECOMMAND:
      return 3016;
    case ACTION_TYPE_DELETEFILE:
      return 3019;
    case ACTION_TYPE_EDITTEXTFILE:
      return 3017;
    case ACTION_TYPE_EDITINIFILE:
      return 3018;
    case ACTION_TYPE_DISTRIBPACKAGE:
      return 3133;
    default:
      return 0;  // an unknown type shows no type text
  }
}

std::string Detail(const ACTION_GENERIC* a) {
  // The casts below read fields at fixed offsets, so a record whose size does not fit its type is
  // given no detail.
  if (a->size != ActionRecordSize(a->type)) return "";
  switch (a->type) {
    case ACTION_TYPE_COPYFILES: {
      auto* c = reinterpret_cast<const ACTION_COPYFILES*>(a);
      return a->options & 0x0020 ? SearchName(c->search)
                                 : FieldText(c->destination, sizeof c->destination);
    }
    case ACTION_TYPE_DISPLAYMESSAGE: {
      auto* m = reinterpret_cast<const ACTION_DISPLAYMESSAGE*>(a);
      std::string t = FieldText(m->text, sizeof m->text);
      // Stops at the first control character, so "Disk full\r\nCall us" shows as "Disk full". The
      // cast to unsigned keeps characters above 127 from turning negative and ending the text
      // early.
      size_t end = 0;
      while (end < t.size() && static_cast<unsigned char>(t[end]) >= 32) ++end;
      return t.substr(0, end);  // the first line
    }
    case ACTION_TYPE_EXECUTECOMMAND:
    case ACTION_TYPE_DELETEFILE:
    case ACTION_TYPE_EDITTEXTFILE:
    case ACTION_TYPE_EDITINIFILE: {
      // All four types are read through the one layout, so their search and path fields must stay
      // at the same offsets.
      auto* e = reinterpret_cast<const ACTION_EXECUTECOMMAND*>(a);
      // The bit that selects the search definition instead of the path is 0x0002 for deleting a
      // file and 0x0004 for the other three.
      WORD searchBit = a->type == ACTION_TYPE_DELETEFILE ? 0x0002 : 0x0004;
      return a->options & searchBit ? SearchName(e->search) : FieldText(e->path, sizeof e->path);
    }
    case ACTION_TYPE_DISTRIBPACKAGE: {
      auto* p = reinterpret_cast<const ACTION_DISTRIBPACKAGE*>(a);
      return FieldText(p->name, sizeof p->name);
    }
    default:
      return "";
  }
}

void Column(HDC dc, int left, int right, const RECT& row, const std::string& text) {
  RECT r = {int16_t(left), row.top, int16_t(right), row.bottom};
  std::string t = text.substr(0, 256);
  // The opaque rectangle fills the whole column with the background colour, even for an empty
  // text, so the row needs no separate erasing.
  ExtTextOut(dc, left, row.top, ETO_OPAQUE, &r, t.c_str(), UINT(t.size()), nullptr);
}

// The keys of the owner's stored actions that a load lists (the ones that
// pass the checks); what fails them stays stored.
struct KeyCollector {
  std::vector<DWORD> keys;
};
// Returns 1 for a record that fails the check too, so the enumeration goes on and the save simply
// never learns its key.
BOOL CollectListedKeys(DWORD, void* record, DWORD length, LPARAM value) {
  if (QfdActionRecordValid(record, length)) {
    DWORD key =
        reinterpret_cast<const ACTION_GENERIC*>(record)->key;  // a copy: the field is packed
    reinterpret_cast<KeyCollector*>(value)->keys.push_back(key);
  }
  return 1;
}

// Stores one listed action under `index`, with a copy action's files; the
// stored image carries no file link, and its count follows the chain.
int16_t StoreAction(WORD queue, DWORD owner, ACTION_GENERIC* action, WORD index) {
  // Works on a copy because the listed action must keep its link to the file chain, while the
  // stored one is written with a link of 0.
  std::vector<BYTE> image(reinterpret_cast<const BYTE*>(action),
                          reinterpret_cast<const BYTE*>(action) + action->size);
  bool copy = action->type == ACTION_TYPE_COPYFILES && action->size == ACTION_COPYFILES_SIZE;
  auto* listed = reinterpret_cast<ACTION_COPYFILES*>(action);
  // Both type and size are checked, since only then does the record reach as far as the file
  // fields written below.
  if (copy) {
    listed->fileCount = QfdCountFiles(listed);
    auto* stored = reinterpret_cast<ACTION_COPYFILES*>(image.data());
    stored->firstFile = 0;
    stored->fileCount = listed->fileCount;
  }
  if (int16_t e = QDqActionAdd(queue, owner, image.data(), index)) return e;
  // The key is read back from the image after the add, and the files are stored under it, so the
  // add has to come first.
  action->key = reinterpret_cast<ACTION_GENERIC*>(image.data())->key;
  if (!copy) return 0;
  // Clears whatever is filed under the key, so that the stored files end up being exactly those in
  // the chain.
  QDqActionFilesDeleteAll(queue, action->key);
  for (ACTION_FILEENTRY* f = QfdFirstFile(listed); f; f = QfdNextFile(f)) {
    // One byte longer than the field, so the path is terminated even when the field is full.
    char path[sizeof f->path + 1];
    memcpy(path, f->path, sizeof f->path);
    path[sizeof f->path] = '\0';
    if (int16_t e = QDqActionFileAdd(queue, action->key, int16_t(f->subdirectories != 0), path))
      return e;
  }
  return 0;
}

}  // namespace

QFD_EXPORT BOOL QFD_ACTIONENUMCALLBACK(DWORD, void* record, DWORD length, LPARAM value) {
  // `value` packs the list's handle in the low word and the queue in the high word, just as
  // QFD_ACTIONLOADLISTBOX builds it.
  HWND list = HWND(LOWORD(value));
  WORD queue = HIWORD(value);
  if (!QfdActionRecordValid(record, length)) {
    ++g_damaged;  // left out of the list, and kept by the next save
    return 1;
  }
  auto* stored = static_cast<const ACTION_GENERIC*>(record);
  ACTION_GENERIC* copy = QfdActionCopy(stored);
  if (!copy) {
    QfdStopBox(3009);
    // 0 ends the enumeration, so running out of memory is reported once and the list keeps what
    // was added so far.
    return 0;
  }
  if (copy->type == ACTION_TYPE_COPYFILES) {
    auto* c = reinterpret_cast<ACTION_COPYFILES*>(copy);
    c->firstFile = 0;  // a stored image holds no link
    // The callback appends each file to this copy's chain, so the link must be cleared before this
    // call.
    QDqActionFilesEnum(queue, copy->key, QFD_FILEENUMCALLBACK, reinterpret_cast<LPARAM>(c));
  }
  // The pointer itself becomes the item's data. From here the list holds the copy: saving and
  // drawing read it, and QFD_ACTIONDELETEITEM frees it.
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy));
  return 1;
}

QFD_EXPORT BOOL QFD_FILEENUMCALLBACK(DWORD, DWORD, char* path, int16_t subdirectories,
                                     LPARAM value) {
  auto* action = reinterpret_cast<ACTION_COPYFILES*>(value);
  if (!action) return 0;
  ACTION_FILEENTRY* entry = QfdFileEntryAlloc();
  if (!entry) {
    QfdStopBox(3009);
    return 0;
  }
  // At most 250 characters and the terminator.
  if (path) lstrcpyn(entry->path, path, sizeof entry->path);
  entry->subdirectories = subdirectories ? 1 : 0;
  QfdAppendFile(action, entry);
  return 1;
}

QFD_EXPORT void QFD_ACTIONLOADLISTBOX(WORD queue, HWND list, DWORD owner) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  SendMessage(list, WM_SETREDRAW, 0, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // Reset before the enumeration, whose callback counts into it; otherwise damage found in an
  // earlier load would be reported again.
  g_damaged = 0;
  QDqActionsEnum(queue, owner, QFD_ACTIONENUMCALLBACK, MAKELPARAM(WORD(list), queue));
  // Nothing was painted while redrawing was off, so the list must be switched on again and then
  // invalidated as a whole.
  SendMessage(list, WM_SETREDRAW, 1, 0);
  InvalidateRect(list, nullptr, TRUE);
  SetCursor(old);
  if (g_damaged) QfdStopBox(3150);
}

QFD_EXPORT void QFD_ACTIONSAVELISTBOX(WORD queue, HWND list, DWORD owner) {
  // One batch: any error leaves the old actions as they were.
  if (int16_t e = QDqBatchBegin(queue)) {
    QFD_DISPLAYQDQERROR(queue, WORD(e));
    return;
  }
  int16_t error = 0;
  bool unknown = false;
  KeyCollector old;
  // The keys are gathered first and deleted afterwards, so no record is removed while the
  // enumeration is still running over them.
  error = QDqActionsEnum(queue, owner, CollectListedKeys, reinterpret_cast<LPARAM>(&old));
  for (size_t i = 0; !error && i < old.keys.size(); ++i)
    error = QDqActionDelete(queue, owner, old.keys[i]);
  LRESULT count = error ? 0 : SendMessage(list, LB_GETCOUNT, 0, 0);
  // Without a count the list's contents are unknown. Storing nothing and committing would lose the
  // deleted actions, so this case ends the batch as a failure.
  if (count == LB_ERR) unknown = true;
  for (LRESULT i = 0; !error && !unknown && i < count; ++i) {
    LRESULT data = SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0);
    // With items 0, 1 and 2 where 1 has no data, the others are stored under 0 and 2; later items
    // do not move up.
    if (data == 0 || data == LB_ERR) continue;  // its index stays a gap
    error = StoreAction(queue, owner, reinterpret_cast<ACTION_GENERIC*>(data), WORD(i));
  }
  // Reached on every path once the batch has begun, so it never stays open. The second argument is
  // true only if every step succeeded.
  int16_t end = QDqBatchEnd(queue, !error && !unknown);
  if (unknown) {
    QfdStopBox(3011);
  } else if (error || end) {
    // The first error is the one shown; the result of ending the batch matters only when the steps
    // before it succeeded.
    QFD_DISPLAYQDQERROR(queue, WORD(error ? error : end));
  }
}

QFD_EXPORT void QFD_ACTIONDRAWITEM(HWND, DRAWITEMSTRUCT* item) {
  // A change of focus alone redraws nothing.
  if (!item || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  HDC dc = item->hDC;
  HFONT font = HFONT(SendMessage(item->hwndItem, WM_GETFONT, 0, 0));
  // Stays 0 when the list has no font of its own, and then no font is put back at the end.
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : HGDIOBJ(0);
  COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
  bool selected = item->itemState & ODS_SELECTED;
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  auto* action = reinterpret_cast<const ACTION_GENERIC*>(item->itemData);
  if (action) {
    const RECT& row = item->rcItem;
    char number[16];
    // Item ids count from 0, so the first row shows "1.".
    snprintf(number, sizeof number, "%d.", int(item->itemID) + 1);
    char type[QFD_TEXT_SIZE] = "";
    if (WORD id = TypeText(action->type)) QFD_LOADSTRING(id, type, sizeof type);
    // Drawn from left to right on purpose: the texts are not clipped, and each column's fill
    // covers what ran over from the one before.
    Column(dc, row.left, 20, row, number);
    Column(dc, 20, 150, row, type);
    Column(dc, 150, row.right, row, Detail(action));
  }
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  if (oldFont) SelectObject(dc, oldFont);
}

QFD_EXPORT void QFD_ACTIONDELETEITEM(HWND, DELETEITEMSTRUCT* item) {
  if (item && item->itemData) QfdActionFree(reinterpret_cast<ACTION_GENERIC*>(item->itemData));
}

QFD_EXPORT int16_t QFD_ACTIONMODIFY(HWND editor, ACTION_GENERIC* action) {
  // Each dialog below gets the action cast to its own type, so a size that does not fit the type
  // opens nothing.
  if (!action || action->size != ActionRecordSize(action->type)) return 0;
  switch (action->type) {
    case ACTION_TYPE_COPYFILES:
      return QFD_COPYFILE(editor, reinterpret_cast<ACTION_COPYFILES*>(action));
    case ACTION_TYPE_DISPLAYMESSAGE:
      return QFD_DISPLAYMESSAGE(editor, reinterpret_cast<ACTION_DISPLAYMESSAGE*>(action));
    case ACTION_TYPE_EXECUTECOMMAND:
      return QFD_COMMANDTOEXECUTE(editor, reinterpret_cast<ACTION_EXECUTECOMMAND*>(action));
    case ACTION_TYPE_DELETEFILE:
      return QFD_DELETEFILE(editor, reinterpret_cast<ACTION_DELETEFILE*>(action));
    case ACTION_TYPE_EDITTEXTFILE:
    case ACTION_TYPE_EDITINIFILE:
      // Both edit types share one dialog; the last argument tells it whether an INI file is being
      // edited.
      return QFD_EDITTEXT(editor, reinterpret_cast<ACTION_EDITTEXTFILE*>(action),
                          action->type == ACTION_TYPE_EDITINIFILE);
    case ACTION_TYPE_DISTRIBPACKAGE: {
      // The queue comes from the editor window's own data and is passed as 0 when the window has
      // none.
      auto* block = reinterpret_cast<QFD_EDITORBLOCK*>(QAutilGetWindowData(editor));
      return QFD_PACKAGELIST(editor, action, block ? block->queue : 0, 715);
    }
    default:
      return 0;  // an unknown type opens nothing
  }
}

QFD_EXPORT UINT QFD_ACTIONHOOKPROC(HWND dialog, UINT message, WPARAM, LPARAM) {
  // 0 leaves all other messages to the dialog's normal handling.
  if (message != WM_INITDIALOG) return 0;
  KovGuiCenterDialog(dialog, 2);
  return 1;
}
