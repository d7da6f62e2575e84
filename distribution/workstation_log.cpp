// The workstation log window: the log entries an agent wrote while doing
// one job on one workstation, in the table window painted in the console's
// message colours, with Undo, Cleanup, Delete and Refresh; an MDI child of
// the console opened by the job status window's Detail.
#include <cstdlib>
#include <cstring>

#include "kovgui7.h"
#include "kovnet7.h"
#include "kovutil7.h"
#include "qautil.h"
#include "qfd.h"

namespace {

constexpr WORD kColumnCaptions[QFD_LOG_COLUMNS] = {3049, 3050, 3051, 3052, 3053, 3054};
// The two button arrays run in parallel: 3055 belongs to command 19 (Undo), 3056 to 20 (Cleanup),
// 3057 to 12 (Delete) and 3058 to 13 (Refresh). Reordering one means reordering the other.
constexpr WORD kButtonCaptions[QFD_LOG_BUTTONS] = {3055, 3056, 3057, 3058};
constexpr WORD kButtonIds[QFD_LOG_BUTTONS] = {19, 20, 12, 13};
constexpr WORD kTableId = 3;
constexpr WORD kHelpContext = 752;

// The buttons are children of the table window, so they are looked up there. Refresh (13) is left
// alone, as it needs no selection.
void UpdateButtons(HWND window) {
  QFDDATA* data = QfdRecord(window);
  if (!data || !IsWindow(data->table)) return;
  BOOL any = QfdSelectedRange(data) != 0;
  for (int id : {19, 20, 12}) EnableWindow(GetDlgItem(data->table, id), any);
}

void Refresh(QFDDATA* data) {
  // The rows come back with 2025.
  if (IsWindow(data->table)) SendMessage(data->table, QGTBL_MSG_REFRESH, 0, 0);
}

void Delete(QFDDATA* data) {
  MessageBeep(MB_ICONEXCLAMATION);
  if (KovUtilFormatMessageBox(qfdModule.instance, QCON_GETCONSOLEWINDOW(), 2002, 3000,
                              MB_YESNO | MB_ICONEXCLAMATION, 3024) != IDYES)
    return;
  // Tested after the question, because other messages are handled while the box is open and the
  // table may be gone by then.
  if (!IsWindow(data->table)) return QfdStopBox(3011);
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  bool complete = true;
  QfdForSelectedRows(data, [&](DWORD source, DWORD row) {
    char key[LOGENTRYRECORD_KEY_SIZE] = "";
    // A missing row key clears `complete` and returns false in one step, and the table is then not
    // refreshed. An entry that cannot be read is passed over, and a failed delete is reported, but
    // both return true and leave the refresh in place.
    if (QefScalGetRowKey(source, row, QFD_TABLE_LOG, key) != 0) return complete = false;
    LOGENTRYRECORD entry = {};
    if (QDqLogReadByKey(data->queue, &entry, key) != 0) return true;
    if (WORD error = QDqLogDelete(data->queue, &entry)) QFD_DISPLAYQDQERROR(data->queue, error);
    return true;
  });
  SetCursor(previous);
  if (complete) Refresh(data);
}

// Each known command ends with the buttons being updated, since it may have changed rows or
// selection. Unknown ids return before that.
void Command(HWND window, WPARAM id) {
  QFDDATA* data = QfdRecord(window);
  if (!data) return;
  switch (id) {
    // The table's own notifications need no action except the button update after the switch.
    case kTableId:
      break;
    case 12:
      Delete(data);
      break;
    case 13:
      Refresh(data);
      break;
    case 19:
      QfdUndo(window);
      break;
    case 20:
      QfdCleanup(window);
      break;
    default:
      return;
  }
  UpdateButtons(window);
}

// Runs during WM_CREATE. Without a record or queue path no table is made, which is why the other
// functions test the table with IsWindow first.
void Create(HWND window, LPARAM lParam) {
  QFDDATA* data = QfdCreateRecord(lParam);
  if (!data || !data->path[0]) return QfdStopBox(3011);
  // The button records are passed by cast, so their layout must match KOVTABLEBUTTON, and
  // MACHINELOGINIT must have filled them before.
  data->table = KovGuiCreateTableWindow(window, 0x4000, 0x01DB, kTableId, QFD_LOG_BUTTONS,
                                        reinterpret_cast<const KOVTABLEBUTTON*>(qfdLogButtons));
}

// Three items are always greyed for this window; 2019 and 2020 follow the selection. A null record
// greys them all.
void InitPopup(QFDDATA* data, HMENU popup) {
  BOOL any = data && IsWindow(data->table) && SendMessage(data->table, LB_GETSELCOUNT, 0, 0);
  for (UINT id : {2014u, 2015u, 2017u}) EnableMenuItem(popup, id, MF_GRAYED);
  for (UINT id : {2019u, 2020u}) EnableMenuItem(popup, id, any ? MF_ENABLED : MF_GRAYED);
}

// `record` is the item data of the row concerned: kind 1 removes the row, 2 repaints it and 3 adds
// one. Other kinds, and a null record with kind 3, change no row but still update buttons and
// status.
void Notify(HWND window, QFDDATA* data, WPARAM kind, LPARAM record) {
  if (!data || !IsWindow(data->table)) return;
  if (kind == 1) {
    QfdRemoveRow(data, record);
  } else if (kind == 2) {
    QfdRepaintRow(data, record);
  } else if (kind == 3 && record) {
    SendMessage(data->table, LB_ADDSTRING, 0, record);
    SendMessage(data->table, QGTBL_MSG_RESETCOLUMNS, 0, 0);
  }
  UpdateButtons(window);
  QFD_UTILUPDATESTATUS(window);
}

// The command list maps only the console's refresh, to 13; the zeros leave add, modify and delete
// unanswered in QfdViewMessage.
const QFD_VIEWKIND kKind = {
    UpdateButtons, kHelpContext, {13, 0, 0, 0}, QfdFillLogRow, LOGENUMCALLBACK};

}  // namespace

QFD_BUTTONRECORD qfdLogButtons[QFD_LOG_BUTTONS] = {};

// Must run before the first window opens, as it fills the shared columns and buttons and registers
// the class. Sort and paint are set after QfdLoadColumns, which resets each column, and before the
// columns are registered.
QFD_EXPORT void MACHINELOGINIT() {
  QfdLoadColumns(qfdLogColumns, kColumnCaptions, QFD_LOG_COLUMNS);
  for (QT_COLUMN& c : qfdLogColumns) {
    c.sort = PROCESSTABLESORT;
    c.paint = PROCESSTABLEPAINT;
  }
  KovGuiRegisterTableColumns(QFD_TABLE_LOG, reinterpret_cast<const KOVTABLECOLUMN*>(qfdLogColumns),
                             QFD_LOG_COLUMNS);
  QfdLoadButtons(qfdLogButtons, kButtonCaptions, kButtonIds, QFD_LOG_BUTTONS);
  QfdRegisterViewClass(QFD_LOGCLASS, MACHINELOGWNDPROC, "QFD_LOGICON");
}

// Windows does not unregister a class while a window of it still exists, so the log windows have
// to be closed first.
QFD_EXPORT void MACHINELOGDONE() { UnregisterClass(QFD_LOGCLASS, qfdModule.instance); }

// The record allocated here is freed here only if the queue cannot be opened; otherwise it goes to
// the new window. `title` may be null, but a null `status` opens nothing.
QFD_EXPORT void MACHINELOGOPEN(HWND console, LPCSTR queuePath, LPCSTR title,
                               const LOGHEADERRECORD* status) {
  if (!status || QAutilCheckResources(console, 8, 0, 1000, 7) != 0) return;
  // "title [login address]": the closing bracket always keeps its place.
  char login[sizeof status->loginName];
  lstrcpyn(login, status->loginName, sizeof login);
  char address[64] = "";
  KovNetFormatAddress(0, status->address, 1, address, sizeof address, QCON_NETADDRESSFORMAT());
  char text[256] = "";
  // `room` counts the closing zero, and `keep` holds back space for the bracket. With an empty
  // text and keep 1 it is 255, so 254 characters fit at most; "]" then finds 256 - 254 = 2, enough
  // for itself and the zero.
  auto append = [&](LPCSTR part, int keep) {
    int room = int(sizeof text) - keep - lstrlen(text);
    if (room > 1) lstrcpyn(text + lstrlen(text), part, room);
  };
  append(title ? title : "", 1);
  append(" [", 1);
  append(login, 1);
  append(" ", 1);
  append(address, 1);
  append("]", 0);
  auto* data = static_cast<QFDDATA*>(calloc(1, sizeof(QFDDATA)));
  if (!data) return QfdStopBox(3009);
  if (queuePath) lstrcpyn(data->path, queuePath, sizeof data->path);
  data->status = *status;
  if (WORD error = QDqOpen(data->path, &data->queue)) {
    free(data);
    return QfdQueueErrorBox(error, queuePath);
  }
  // From the workstation's first entry to its last: the entry part of the
  // key runs to "FFFFFFFF".
  LOGENTRYRECORD entry = {};
  entry.jobKey = status->jobKey;
  memcpy(entry.address, status->address, sizeof entry.address);
  QDqLogFind(data->queue, &entry);
  char low[LOGENTRYRECORD_KEY_SIZE], high[LOGENTRYRECORD_KEY_SIZE];
  lstrcpyn(low, entry.key, sizeof low);
  lstrcpyn(high, low, sizeof high);
  // Positions 29 to 36 hold the entry part, so the key needs 37 characters for the copy to stay
  // inside the text and keep its closing zero. A shorter key leaves both bounds equal.
  if (lstrlen(high) >= 37) memcpy(high + 29, "FFFFFFFF", 8);
  KOVTABLEFILTER filter[2];
  QfdKeyFilter(filter, QFD_TABLE_LOG, low, high);
  QfdOpenFilteredView(console, QFD_LOGCLASS, text, data, QFD_TABLE_LOG, filter, 50);
}

// QfdViewMessage goes first, and what it answers ends here. The rest is handled below and then
// also reaches the console's default procedure, except the enable mask, whose value is itself the
// answer.
QFD_EXPORT LRESULT MACHINELOGWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QFDDATA* data = QfdRecord(window);
  LRESULT answer = 0;
  if (QfdViewMessage(window, message, wParam, lParam, kKind, &answer)) return answer;
  switch (message) {
    case WM_CREATE:
      Create(window, lParam);
      break;
    case WM_COMMAND:
      Command(window, wParam);
      break;
    case QGTBL_MSG_NOTIFY:
      Notify(window, data, wParam, lParam);
      break;
    case QCON_MSG_GETENABLEMASK:
      return data && wParam == 2 ? 1 << 3 : 0;
    case QCON_MSG_INITCHILDPOPUP:
      InitPopup(data, HMENU(wParam));
      break;
  }
  return QCON_CHILDDEFWNDPROC(window, message, wParam, lParam);
}
