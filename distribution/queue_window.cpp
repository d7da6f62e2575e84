// The distribution queue window: an MDI child of the console holding the
// table window with its six buttons, its commands and their enabling.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "kovutil7.h"
#include "qautil.h"
#include "qfd.h"

namespace {

// Entry i here belongs to entry i of kButtonCaptions, so id 15 goes with caption 3089. Command and
// UpdateButtons use these ids as plain numbers, so a change here must be made there too.
constexpr WORD kButtonIds[QFD_BUTTONS] = {10, 11, 12, 13, 15, 17};
constexpr WORD kButtonCaptions[QFD_BUTTONS] = {3085, 3086, 3087, 3088, 3089, 3090};
constexpr WORD kViewHelpContext = 750;

HWND Console(HWND window) { return QCON_CONSOLEFROMCHILD(window); }

// The job of the current row, read through this window's queue.
bool CurrentJob(const QFDDATA* data, JOBINFO* job) {
  DWORD source = QfdTableSource(data);
  if (!source) return false;
  DWORD row = QfdTableValue(data, QGTBL_MSG_GETCURRENTROW);
  DWORD key = 0;
  if (QefScalGetRowKey(source, row, QFD_TABLE_JOBS, &key) != 0) return false;
  return QDQJOBRECORDREAD(data->queue, job, key) == 0;
}

void Refresh(QFDDATA* data) {
  // The table reloads its own source; the view's reload message is 2026.
  if (data && IsWindow(data->table)) SendMessage(data->table, QGTBL_MSG_REFRESH, 0, 0);
}

// Sets the buttons from the size of the selection: with no row 11, 12, 15 and 17 are off, with one
// row all four are on, with three rows only 12 stays on. Buttons 10 and 13 are not touched here.
// Without a record or a table window it does nothing.
void UpdateButtons(HWND window) {
  QFDDATA* data = QfdRecord(window);
  if (!data || !IsWindow(data->table)) return;
  DWORD count = QfdSelectedRange(data);
  BOOL one = count == 1;
  EnableWindow(GetDlgItem(data->table, 12), count != 0);
  for (int id : {11, 15, 17}) EnableWindow(GetDlgItem(data->table, id), one);
  if (!one) return;
  JOBINFO job = {};
  if (!QfdTableSource(data)) return QfdStopBox(3011);
  char caption[QFD_TEXT_SIZE];
  // The caption of button 15 follows the hold state of the current row; a job that cannot be read
  // gets caption 3022, like one not on hold.
  bool held = CurrentJob(data, &job) && (job.hold & JOBHOLD_ONHOLD);
  QFD_LOADSTRING(held ? 3023 : 3022, caption, sizeof caption);
  SetWindowText(GetDlgItem(data->table, 15), caption);
}

void Add(HWND window, QFDDATA* data) {
  QFD_EDITORBLOCK block = {};
  if (JOBRECORDINIT(data->queue, &block.job) != 0) return;
  block.queue = data->queue;
  if (!QFDINVOKEMODIFY(window, &block)) return;
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  WORD error = QfdStoreEditedJob(&block, true);
  SetCursor(previous);
  // Reported with this window's own queue, whose path the box shows.
  if (error)
    QFD_DISPLAYQDQERROR(data->queue, error);
  else
    Refresh(data);
}

void Modify(HWND window, QFDDATA* data) {
  QFD_EDITORBLOCK block = {};
  if (!CurrentJob(data, &block.job)) return;
  block.queue = data->queue;
  if (!QFDINVOKEMODIFY(window, &block)) return;
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  WORD error = QfdStoreEditedJob(&block, false);
  SetCursor(previous);
  if (error) return QfdStopBox(1015);
  Refresh(data);
  QFD_UTILUPDATESTATUS(window);
}

void Delete(HWND window, QFDDATA* data) {
  MessageBeep(MB_ICONEXCLAMATION);
  if (KovUtilFormatMessageBox(qfdModule.instance, QCON_GETCONSOLEWINDOW(), 2002, 3000,
                              MB_YESNO | MB_ICONEXCLAMATION, 3024) != IDYES)
    return;
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  if (DWORD source = QfdTableSource(data)) {
    DWORD first = QfdTableValue(data, QGTBL_MSG_GETRANGEFIRST);
    DWORD last = QfdTableValue(data, QGTBL_MSG_GETRANGELAST);
    // A last row of 0xFFFFFFFF is treated as no range: without that test row <= last would hold
    // for every DWORD. Rows 4 to 6 give three passes. A missing key ends the loop, while an
    // unreadable record only skips its own row.
    for (DWORD row = first; row <= last && last != 0xFFFFFFFF; ++row) {
      DWORD key = 0;
      if (QefScalGetRowKey(source, row, QFD_TABLE_JOBS, &key) != 0) break;
      JOBINFO job = {};
      if (QDQJOBRECORDREAD(data->queue, &job, key) == 0) QDqJobDelete(data->queue, &job);
    }
  }
  SetCursor(previous);
  Refresh(data);
  QFD_UTILUPDATESTATUS(window);
}

void ToggleHold(QFDDATA* data) {
  // Command lets id 15 through without a record, so this test is what reports that case.
  if (!data) return QfdStopBox(3011);
  JOBINFO job = {};
  if (!CurrentJob(data, &job)) return;
  // Exclusive or flips the on-hold state and leaves other hold bits as they are, so running the
  // command twice restores the first state.
  job.hold ^= JOBHOLD_ONHOLD;
  QDqJobUpdate(data->queue, &job);
  Refresh(data);
}

void Log(HWND window, QFDDATA* data) {
  JOBINFO job = {};
  if (!CurrentJob(data, &job)) return;
  DWORD position = 0;
  bool found = false;
  // The status search may move the queue's position, so the position is saved first and put back
  // whether or not a status was found. If it cannot be read, no search is made and the job counts
  // as having no log.
  if (QDqGetPosition(data->queue, &position) == 0) {
    LOGHEADERRECORD status = {};
    found = QDqStatusFind(data->queue, job.key, &status) == 0;
    QDqSetPosition(data->queue, position);
  }
  if (!found) return QfdStopBox(3010);
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  JOBSTATUSOPEN(Console(window), data->path, job.title, job.key);
  SetCursor(previous);
}

void Packages(HWND window, QFDDATA* data) {
  // This function owns the zeroed block and frees it as soon as QFD_PACKAGELIST returns, so
  // nothing may keep a pointer to it.
  void* block = calloc(1, 48);
  if (!block) return;
  QFD_PACKAGELIST(window, block, data->queue, 717);
  free(block);
}

// Runs the command for a WM_COMMAND id. Commands that can change the table leave the switch and
// end in UpdateButtons; 17, 22 and unknown ids return directly.
void Command(HWND window, WORD id) {
  QFDDATA* data = QfdRecord(window);
  if (!data && id != 15) return;
  switch (id) {
    case 1:
    case 11:
      Modify(window, data);
      break;
    case 10:
      Add(window, data);
      break;
    case 12:
      Delete(window, data);
      break;
    case 13:
      Refresh(data);
      break;
    case 15:
      ToggleHold(data);
      break;
    case 17:
      return Log(window, data);
    case 22:
      return Packages(window, data);
    default:
      return;
  }
  UpdateButtons(window);
}

// Builds a bit mask for the given popup. For popup 1, bit 1 is set in any case, bit 3 needs a
// selection and bit 2 exactly one row: no row gives 2, one row 14, three rows 10. Popup 2 gives 8
// whatever is selected.
WORD EnableMask(HWND window, WPARAM popup) {
  QFDDATA* data = QfdRecord(window);
  if (!data) return 0;
  LRESULT selected = IsWindow(data->table) ? SendMessage(data->table, LB_GETSELCOUNT, 0, 0) : 0;
  if (popup == 1) return WORD(1 << 1 | (selected ? 1 << 3 : 0) | (selected == 1 ? 1 << 2 : 0));
  if (popup == 2) return 1 << 3;
  return 0;
}

void Load(HWND window, QFDDATA* data) {
  AnsiLower(data->path);
  HWND console = Console(window);
  QCON_SETSTATUSTRAY(console, window, QCON_PANE_MAIN, data->path);
  QCON_SETSTATUSTRAY(console, window, QCON_PANE_VIEW2, nullptr);
  data->dataSource = 0;
  QFD_LOADDATABASE(window, data->path, &data->dataSource, data);
  QFD_UTILUPDATESTATUS(window);
  UpdateButtons(window);
  bool close = !data->dataSource;  // the loader has said why
  if (data->dataSource && !data->queue && data->openError) {
    // The loader read the queue, but every change from this window would
    // go through the handle it could not open: say why once, as the
    // loader does, and close.
    QfdQueueErrorBox(data->openError, data->path);
    data->openError = 0;
    close = true;
  }
  // Posted, not sent, so the close is handled only after the current message has finished with the
  // window and its record.
  if (close) PostMessage(window, WM_CLOSE, 0, 0);
}

const QFD_VIEWKIND kKind = {UpdateButtons, kViewHelpContext, {13, 10, 11, 12}, nullptr, nullptr};

}  // namespace

QFD_BUTTONRECORD qfdButtons[QFD_BUTTONS] = {};

// Fills qfdButtons, which QFD_MDIEXECUTE hands to the table window, and registers the class that
// it creates its child from, so this must have run before a window is opened.
QFD_EXPORT void QFD_MDIINIT() {
  QfdLoadJobColumns();
  QfdLoadButtons(qfdButtons, kButtonCaptions, kButtonIds, QFD_BUTTONS);
  QfdRegisterViewClass(QFD_MDICLASS, QFD_MDIWNDPROC, "QFD_ICON");
}

QFD_EXPORT void QFD_MDIDONE() { UnregisterClass(QFD_MDICLASS, qfdModule.instance); }

QFD_EXPORT void QFD_MDIEXECUTE(HWND console, LPCSTR path) {
  if (!path || QAutilCheckResources(console, 8, 0, 1000, 7) != 0) return;
  char title[QFD_TEXT_SIZE];
  QFD_LOADSTRING(1001, title, 129);
  lstrcat(title, " - ");
  char name[QFD_TEXT_SIZE];
  KovKrnlGetFileName(path, name, sizeof name);
  AnsiUpper(name);
  // Copies only into the room left after the prefix, so a long file name is cut rather than
  // written past the end of title.
  lstrcpyn(title + lstrlen(title), name, int(sizeof title) - lstrlen(title));

  auto* data = static_cast<QFDDATA*>(calloc(1, sizeof(QFDDATA)));
  if (!data) return QfdStopBox(3009);
  if (QefScalResolvePath(path, data->path, sizeof data->path) != 0)
    lstrcpyn(data->path, path, sizeof data->path);

  HWND child = QCON_CHILDCREATE(console, QFD_MDICLASS, title, QCON_VIEW_STYLE, nullptr);
  if (!child) {
    free(data);
    return QfdStopBox(3011);
  }
  ShowWindow(child, SW_SHOWNORMAL);
  data->table = KovGuiCreateTableWindow(child, 0x4000, 0x01DB, 1, QFD_BUTTONS,
                                        reinterpret_cast<const KOVTABLEBUTTON*>(qfdButtons));
  WORD error = QDqOpen(data->path, &data->queue);
  if (error == QDQ_ERR_OLDFORMAT) {
    bool convert = QAutilQuestionBox(qfdModule.instance, 1014, 1066) == IDYES;
    char queuePath[sizeof data->path];
    // The conversion runs after the record is freed, so the path is copied out first. The queue is
    // closed and the window destroyed before the conversion starts, and also when the user
    // declines it.
    lstrcpyn(queuePath, data->path, sizeof queuePath);
    if (data->queue) QDqClose(data->queue);
    DestroyWindow(child);
    free(data);
    if (convert) QAutilConvertDatabase(queuePath);
    return;
  }
  data->openError = error;  // reported at the load, unless the loader reports its own
  if (!data->table) {
    if (data->queue) QDqClose(data->queue);
    DestroyWindow(child);
    free(data);
    return QfdStopBox(3011);
  }
  HWND frame = console;
  KovGuiTableViewOpen(data->table, path, QFD_TABLE_JOBS, frame,
                      reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(QCON_SETSTATUSTEXT)),
                      QCON_GETDATADEFAULTFONT(child), QCON_GETTITLEDEFAULTFONT(child), 0, 2,
                      QCON_GETVWRTBLSTYLE());
  // The record is attached to the window last, so the failing exits above still own it and free it
  // themselves.
  QAutilSetWindowData(child, reinterpret_cast<LPARAM>(data));
  UpdateButtons(child);
}

QFD_EXPORT LRESULT QFD_MDIWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QFDDATA* data = QfdRecord(window);
  LRESULT answer = 0;
  // The shared view handling comes first, and a message it answers does not reach the switch.
  // Below, a case that breaks goes on to QCON_CHILDDEFWNDPROC, while one that returns ends the
  // message here.
  if (QfdViewMessage(window, message, wParam, lParam, kKind, &answer)) return answer;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
      Command(window, WORD(wParam));
      break;
    case WM_DROPFILES:
      return 0xFFFF;
    case QGTBL_MSG_FILLROW:
      return QfdFillJobRow(reinterpret_cast<QT_FILLRECORD*>(lParam));
    case QGTBL_MSG_ENUMROWS:
      if (data) {
        if (wParam) data->dataSource = WORD(wParam);
        QFDENUMJOBS(window, data);
        QFD_UTILUPDATESTATUS(window);
        UpdateButtons(window);
        if (IsWindow(data->table)) {
          SetFocus(data->table);
          SendMessage(data->table, QGTBL_MSG_RESETCOLUMNS, 0, 0);
        }
      }
      break;
    case QGTBL_MSG_RELOAD:
      if (data) Load(window, data);
      break;
    case QGTBL_MSG_NOTIFY:
      if (data && IsWindow(data->table)) {
        // Code 2 concerns one row and resets the columns only if QfdRepaintRow returns nonzero;
        // code 3 reloads the whole table. The buttons are updated whatever the code is.
        if (wParam == 2 && QfdRepaintRow(data, lParam))
          SendMessage(data->table, QGTBL_MSG_RESETCOLUMNS, 0, 0);
        if (wParam == 3) {
          Refresh(data);
          QFD_UTILUPDATESTATUS(window);
        }
        UpdateButtons(window);
      }
      break;
    case QCON_MSG_GETENABLEMASK:
      return EnableMask(window, wParam);
    case QCON_MSG_INITCHILDPOPUP: {
      HMENU popup = HMENU(wParam);
      BOOL one =
          data && IsWindow(data->table) && SendMessage(data->table, LB_GETSELCOUNT, 0, 0) == 1;
      // These three are gray whatever is selected, while 2015 and 2017 need exactly one selected
      // row. The message still goes on to the default procedure.
      for (UINT id : {2014u, 2019u, 2020u}) EnableMenuItem(popup, id, MF_GRAYED);
      for (UINT id : {2015u, 2017u}) EnableMenuItem(popup, id, one ? MF_ENABLED : MF_GRAYED);
      break;
    }
  }
  return QCON_CHILDDEFWNDPROC(window, message, wParam, lParam);
}
