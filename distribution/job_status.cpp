// The job status window: one row per workstation that a job has reached,
// in the table window with Detail, Delete, Restart and Refresh; an MDI
// child of the console opened by the queue window's Log.
#include <cstdlib>
#include <cstring>

#include "kovgui7.h"
#include "kovutil7.h"
#include "qautil.h"
#include "qfd.h"

namespace {

constexpr WORD kColumnCaptions[QFD_STATUS_COLUMNS] = {3092, 3093, 3094, 3095, 3096, 3097, 3098};
constexpr WORD kButtonCaptions[QFD_STATUS_BUTTONS] = {3099, 3100, 3101, 3102};
// Runs parallel to the captions above, with 14 ahead of 13: caption 3101 belongs to Restart and
// 3102 to Refresh.
constexpr WORD kButtonIds[QFD_STATUS_BUTTONS] = {11, 12, 14, 13};
constexpr WORD kTableId = 2;
constexpr WORD kHelpContext = 751;

// Detail needs exactly one selected row, Delete and Restart at least one. Refresh, button 13, does
// not depend on the selection and is not touched.
void UpdateButtons(HWND window) {
  QFDDATA* data = QfdRecord(window);
  if (!data || !IsWindow(data->table)) return;
  DWORD count = QfdSelectedRange(data);
  EnableWindow(GetDlgItem(data->table, 11), count == 1);
  EnableWindow(GetDlgItem(data->table, 12), count != 0);
  EnableWindow(GetDlgItem(data->table, 14), count != 0);
}

// The buttons are set last, so that they follow the selection left after the rows have been read
// again.
void Refresh(HWND window, QFDDATA* data) {
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  if (IsWindow(data->table)) SendMessage(data->table, QGTBL_MSG_REFRESH, 0, 0);
  SetCursor(previous);
  QfdEnumerateView(window, 0, STATUSENUMCALLBACK);
  UpdateButtons(window);
}

// Goes from the table's current row to its key, and from the key to the record in the queue, which
// MACHINELOGOPEN then receives. Without a source or a key it ends silently; a failed search shows
// the queue error, and a record without entries gives message 3107 instead of an empty log.
void Detail(HWND window, QFDDATA* data) {
  DWORD source = QfdTableSource(data);
  if (!source) return;
  DWORD row = QfdTableValue(data, QGTBL_MSG_GETCURRENTROW);
  char key[LOGHEADERRECORD_KEY_SIZE] = "";
  if (QefScalGetRowKey(source, row, QFD_TABLE_LOGHEADERS, key) != 0) return;
  // The path kept in the record is replaced by the one the table's source reports, and the log is
  // opened with that.
  QefScalGetDatabasePath(source, data->path, sizeof data->path);
  LOGHEADERRECORD status = {};
  QDqLogHeaderSetKey(data->queue, &status, key);
  if (WORD error = QDqLogHeaderFind(data->queue, &status))
    return QFD_DISPLAYQDQERROR(data->queue, error);
  if (status.entryCount == 0) return QfdStopBox(3107);
  char title[QFD_TEXT_SIZE] = "";
  GetWindowText(window, title, sizeof title);
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  MACHINELOGOPEN(QCON_CONSOLEFROMCHILD(window), data->path, title, &status);
  SetCursor(previous);
}

bool Confirmed() {
  MessageBeep(MB_ICONEXCLAMATION);
  return KovUtilFormatMessageBox(qfdModule.instance, QCON_GETCONSOLEWINDOW(), 2002, 3000,
                                 MB_YESNO | MB_ICONEXCLAMATION, 3024) == IDYES;
}

// Goes through the selected rows, turning each into a key and then a record to delete. A failed
// read or delete concerns that row alone and the table is still refreshed afterwards; only a key
// that cannot be fetched clears complete and leaves out the refresh.
void Delete(HWND window, QFDDATA* data) {
  if (!Confirmed()) return;
  if (!data || !IsWindow(data->table)) return QfdStopBox(3011);
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  bool complete = true;
  QfdForSelectedRows(data, [&](DWORD source, DWORD row) {
    char key[LOGHEADERRECORD_KEY_SIZE] = "";
    // This command names the table with a small l; names compare alike.
    if (QefScalGetRowKey(source, row, "DST_loghInt", key) != 0) return complete = false;
    LOGHEADERRECORD status = {};
    // A record that cannot be read is passed over without a message.
    if (QDqLogHeaderReadByKey(data->queue, &status, key) != 0) return true;
    if (WORD error = QDqLogHeaderDelete(data->queue, &status))
      QFD_DISPLAYQDQERROR(data->queue, error);
    return true;
  });
  SetCursor(previous);
  if (complete) Refresh(window, data);
}

// Leaves the status record as it is and adds a log entry for each selected workstation. The table
// is not refreshed here.
void Restart(HWND window, QFDDATA* data) {
  if (!data || !IsWindow(data->table)) return QfdStopBox(3011);
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  QfdForSelectedRows(data, [&](DWORD source, DWORD row) {
    char key[LOGHEADERRECORD_KEY_SIZE] = "";
    if (QefScalGetRowKey(source, row, QFD_TABLE_LOGHEADERS, key) != 0) return false;
    // Each row's own record, read afresh: a failed read builds nothing.
    LOGHEADERRECORD status = {};
    if (QDqLogHeaderReadByKey(data->queue, &status, key) != 0) {
      QfdStopBox(3011);
      return true;
    }
    // The job key and the address tie the entry to its workstation; fields not set below stay
    // zero.
    LOGENTRYRECORD entry = {};
    entry.jobKey = status.jobKey;
    memcpy(entry.address, status.address, sizeof entry.address);
    entry.event = 3;
    entry.severity = 1;
    if (WORD error = QDqLogAdd(data->queue, &entry)) QFD_DISPLAYQDQERROR(data->queue, error);
    return true;
  });
  SetCursor(previous);
  char text[QFD_TEXT_SIZE] = "";
  QFD_LOADSTRING(3106, text, sizeof text);
  QCON_SETSTATUSTRAY(QCON_CONSOLEFROMCHILD(window), window, QCON_PANE_MAIN, text);
}

void Command(HWND window, WPARAM id, LPARAM lParam) {
  QFDDATA* data = QfdRecord(window);
  if (!data) return;
  switch (id) {
    case kTableId:
      // The table reports under its own id, and a double click does the same as the Detail button.
      if (HIWORD(lParam) == LBN_DBLCLK) Detail(window, data);
      break;
    case 11:
      Detail(window, data);
      break;
    case 12:
      Delete(window, data);
      break;
    case 13:
      Refresh(window, data);
      break;
    case 14:
      Restart(window, data);
      break;
    default:
      // Leaves at once for an unknown id; after the known ones the buttons are brought up to date
      // below.
      return;
  }
  UpdateButtons(window);
}

// Without a record or a path, message 3011 appears and no table is made. The other functions
// therefore test the table with IsWindow before they use it.
void Create(HWND window, LPARAM lParam) {
  QFDDATA* data = QfdCreateRecord(lParam);
  if (!data || !data->path[0]) return QfdStopBox(3011);
  data->table = KovGuiCreateTableWindow(window, 0x4000, 0x01DB, kTableId, QFD_STATUS_BUTTONS,
                                        reinterpret_cast<const KOVTABLEBUTTON*>(qfdStatusButtons));
  if (!data->table) return;
  ShowWindow(data->table, SW_SHOWNORMAL);
  InvalidateRect(window, nullptr, TRUE);
}

WORD EnableMask(HWND window, WPARAM popup) {
  QFDDATA* data = QfdRecord(window);
  if (!data) return 0;
  LRESULT selected = IsWindow(data->table) ? SendMessage(data->table, LB_GETSELCOUNT, 0, 0) : 0;
  // Bit 3 needs some selection and bit 2 exactly one row: no row gives 0, one row 8 + 4 = 12,
  // three rows 8.
  if (popup == 1) return WORD((selected ? 1 << 3 : 0) | (selected == 1 ? 1 << 2 : 0));
  if (popup == 2) return 1 << 3;
  return 0;
}

// Four of the commands are grayed whatever the state; 2014 alone follows the selection. A null
// record counts as nothing selected.
void InitPopup(QFDDATA* data, HMENU popup) {
  BOOL any = data && IsWindow(data->table) && SendMessage(data->table, LB_GETSELCOUNT, 0, 0);
  for (UINT id : {2015u, 2017u, 2019u, 2020u}) EnableMenuItem(popup, id, MF_GRAYED);
  EnableMenuItem(popup, 2014, any ? MF_ENABLED : MF_GRAYED);
}

// Kinds 1 and 2 deal with the single row of the given record, while kind 3 reads the whole table
// again and updates the status. Any other kind just sets the buttons.
void Notify(HWND window, QFDDATA* data, WPARAM kind, LPARAM record) {
  if (!data || !IsWindow(data->table)) return;
  if (kind == 1) {
    QfdRemoveRow(data, record);
  } else if (kind == 2) {
    QfdRepaintRow(data, record);
  } else if (kind == 3) {
    Refresh(window, data);
    QFD_UTILUPDATESTATUS(window);
  }
  UpdateButtons(window);
}

const QFD_VIEWKIND kKind = {
    UpdateButtons, kHelpContext, {13, 0, 11, 12}, QfdFillStatusRow, STATUSENUMCALLBACK};

}  // namespace

// Filled by JOBSTATUSINIT and handed to each table by Create, so the initialization has to run
// before the first window opens.
QFD_BUTTONRECORD qfdStatusButtons[QFD_STATUS_BUTTONS] = {};

QFD_EXPORT void JOBSTATUSINIT() {
  QfdLoadColumns(qfdStatusColumns, kColumnCaptions, QFD_STATUS_COLUMNS);
  // Columns 3 and 4 get their own comparison, set after the captions are loaded and before the
  // array is registered.
  qfdStatusColumns[3].sort = qfdStatusColumns[4].sort = STATUSTABLESORT;
  KovGuiRegisterTableColumns(QFD_TABLE_LOGHEADERS,
                             reinterpret_cast<const KOVTABLECOLUMN*>(qfdStatusColumns),
                             QFD_STATUS_COLUMNS);
  QfdLoadButtons(qfdStatusButtons, kButtonCaptions, kButtonIds, QFD_STATUS_BUTTONS);
  QfdRegisterViewClass(QFD_STATUSCLASS, JOBSTATUSWNDPROC, "QFD_STATUSICON");
}

// Windows of the class must be gone by now, as UnregisterClass fails while one exists.
QFD_EXPORT void JOBSTATUSDONE() { UnregisterClass(QFD_STATUSCLASS, qfdModule.instance); }

// Opens the queue for one job and shows only that job's rows. The record starts zeroed, so a null
// queuePath leaves an empty path. If the queue does not open, the record is freed here; otherwise
// it goes on to QfdOpenFilteredView with its queue handle.
QFD_EXPORT void JOBSTATUSOPEN(HWND console, LPCSTR queuePath, LPCSTR jobTitle, DWORD jobKey) {
  if (QAutilCheckResources(console, 8, 0, 1000, 7) != 0) return;
  char title[QFD_TEXT_SIZE] = "";
  QFD_LOADSTRING(1053, title, sizeof title);
  lstrcat(title, " - ");
  // The limit is what remains of the buffer, terminating null included: after 20 characters it is
  // the size less 20, and a longer job title is cut.
  if (jobTitle) lstrcpyn(title + lstrlen(title), jobTitle, int(sizeof title) - lstrlen(title));
  auto* data = static_cast<QFDDATA*>(calloc(1, sizeof(QFDDATA)));
  if (!data) return QfdStopBox(3009);
  if (queuePath) lstrcpyn(data->path, queuePath, sizeof data->path);
  data->jobKey = jobKey;
  if (WORD error = QDqOpen(data->path, &data->queue)) {
    free(data);
    return QfdQueueErrorBox(error, queuePath);
  }
  // The job's lowest and highest status keys: addresses all 0x00 and 0xFF.
  LOGHEADERRECORD low = {}, high = {};
  // For job 5 the range runs from key 5 with address bytes 0x00 to key 5 with 0xFF, which takes in
  // every address of that job and no other job. The low address is already zero from the
  // initializer.
  low.jobKey = high.jobKey = jobKey;
  memset(high.address, 0xFF, sizeof high.address);
  // The keys are built from the fields, so job key and address must be in place first.
  QDqStatusMakeKey(&low);
  QDqStatusMakeKey(&high);
  KOVTABLEFILTER filter[2];
  QfdKeyFilter(filter, QFD_TABLE_LOGHEADERS, low.key, high.key);
  QfdOpenFilteredView(console, QFD_STATUSCLASS, title, data, QFD_TABLE_LOGHEADERS, filter, 2);
}

// QfdViewMessage has the first say, and what it handles ends there. Of the messages below, only
// the enable mask returns a value of its own; the others go on to the console's default procedure
// even after they have been handled.
QFD_EXPORT LRESULT JOBSTATUSWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QFDDATA* data = QfdRecord(window);
  LRESULT answer = 0;
  if (QfdViewMessage(window, message, wParam, lParam, kKind, &answer)) return answer;
  switch (message) {
    case WM_CREATE:
      Create(window, lParam);
      break;
    case WM_COMMAND:
      Command(window, wParam, lParam);
      break;
    case QGTBL_MSG_NOTIFY:
      Notify(window, data, wParam, lParam);
      break;
    case QCON_MSG_GETENABLEMASK:
      return EnableMask(window, wParam);
    case QCON_MSG_INITCHILDPOPUP:
      InitPopup(data, HMENU(wParam));
      break;
    case QCON_MSG_MODULEDATACHANGED:
      // Sent as command 13, so a change in this module's data takes the same path as the Refresh
      // button.
      if (wParam == QFD_MODULE_ID) SendMessage(window, WM_COMMAND, 13, 0);
      break;
  }
  return QCON_CHILDDEFWNDPROC(window, message, wParam, lParam);
}
