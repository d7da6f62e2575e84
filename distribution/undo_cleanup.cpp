// Undo and Cleanup of the workstation log window: they mark the selected
// log entries (perform undo, remove backup) and set the workstation's
// matching state bit, which its agent reads on its next visit. Each
// toggles: when the first suitable entry is already marked, the marks go.
#include <cstring>

#include "kovgui7.h"
#include "qautil.h"
#include "qfd.h"

namespace {

enum class Kind { undo, cleanup };

bool UsableBackup(BYTE flags) { return (flags & LOGF_BACKUP) && !(flags & LOGF_BACKUPDELETED); }

bool FileChange(BYTE event) { return event == 8 || event == 9 || event == 11; }

bool Suitable(Kind kind, const LOGENTRYRECORD& e) {
  if (kind == Kind::cleanup) return UsableBackup(e.backupFlags);
  bool undone = (e.backupFlags & LOGF_UNDONE) != 0;
  if (FileChange(e.event) || e.event == 14) return !undone;
  if (e.event == 10) return !undone && UsableBackup(e.backupFlags);
  return false;
}

// Whether any entry of the workstation carries `bit`: the state bit says
// so for all of its entries, not only for those the selection held.
bool AnyEntryMarked(WORD queue, const LOGHEADERRECORD& status, BYTE bit) {
  LOGENTRYRECORD entry = {};
  entry.jobKey = status.jobKey;
  memcpy(entry.address, status.address, sizeof entry.address);
  if (QDqLogFind(queue, &entry) != 0) return false;
  while (QDqLogReadCurrent(queue, &entry) == 0) {
    if (entry.backupFlags & bit) return true;
    if (QDqLogNext(queue, &entry) != 0) break;
  }
  return false;
}

struct Outcome {
  bool suitable = false, unmark = false;
  bool noBackup = false, deletedBackup = false, blockedDelete = false;
};

// Marks or unmarks the suitable entries of the selected rows; false when
// the table checks failed (nothing happens then).
bool MarkRows(QFDDATA* data, Kind kind, Outcome* out) {
  const BYTE bit = kind == Kind::undo ? LOGF_PERFORMUNDO : LOGF_REMOVEBACKUP;
  bool failed = false;
  return QfdForSelectedRows(data, [&](DWORD source, DWORD row) {
    char key[LOGENTRYRECORD_KEY_SIZE] = "";
    LOGENTRYRECORD entry = {};
    if (QefScalGetRowKey(source, row, QFD_TABLE_LOG, key) != 0 ||
        QDqLogReadByKey(data->queue, &entry, key) != 0)
      return true;  // skipped without a message
    if (QDqLogFind(data->queue, &entry) != 0) {
      QFD_UTILERROR(1059);
      return false;
    }
    if (kind == Kind::undo && FileChange(entry.event)) {
      if (!(entry.backupFlags & LOGF_BACKUP)) out->noBackup = true;
      if (entry.backupFlags & LOGF_BACKUPDELETED) out->deletedBackup = true;
    }
    if (kind == Kind::undo && entry.event == 10 && !UsableBackup(entry.backupFlags))
      out->blockedDelete = true;
    if (!Suitable(kind, entry)) return true;
    if (!out->suitable) out->unmark = (entry.backupFlags & bit) != 0;
    out->suitable = true;
    if (out->unmark)
      entry.backupFlags &= BYTE(~bit);
    else
      entry.backupFlags |= bit;
    if (QDqLogUpdate(data->queue, &entry) != 0) {
      QFD_UTILERROR(1059);
      failed = true;
    }
    return !failed;
  });
}

// The workstation's state bit from all of its entries; false when the
// status record could not be read for update.
bool UpdateState(QFDDATA* data, BYTE entryBit, BYTE stateBit) {
  if (QDqLogHeaderRead(data->queue, &data->status) != 0) return false;
  if (AnyEntryMarked(data->queue, data->status, entryBit))
    data->status.state |= stateBit;
  else
    data->status.state &= BYTE(~stateBit);
  QDqLogHeaderRecount(data->queue, &data->status);
  QDqLogHeaderWrite(data->queue, &data->status);
  return true;
}

void Refresh(QFDDATA* data) { SendMessage(data->table, QGTBL_MSG_REFRESH, 0, 0); }

}  // namespace

void QfdUndo(HWND window) {
  QFDDATA* data = QfdRecord(window);
  if (!data || !IsWindow(data->table)) return;
  if (data->status.entryCount == 0) {
    QFD_UTILERROR(1055);
    return;
  }
  if (!QfdTableSource(data)) return;
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  Outcome o;
  MarkRows(data, Kind::undo, &o);
  SetCursor(previous);
  if (!o.suitable) {
    QFD_UTILERROR(1064);
    if (o.blockedDelete) QFD_UTILERROR(1063);
    return;
  }
  bool written = UpdateState(data, LOGF_PERFORMUNDO, LOGSTATE_UNDO);
  if (!written) QFD_UTILERROR(1065);
  if (!o.unmark) {
    if (o.noBackup) QFD_UTILERROR(1062);
    if (o.deletedBackup) QFD_UTILERROR(1062);
  }
  if (written) Refresh(data);
}

void QfdCleanup(HWND window) {
  QFDDATA* data = QfdRecord(window);
  if (!data || !IsWindow(data->table)) return;
  if (data->status.entryCount == 0) {
    QFD_UTILERROR(1056);
    return;
  }
  if (!QfdTableSource(data)) return;
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  Outcome o;
  MarkRows(data, Kind::cleanup, &o);
  SetCursor(previous);
  if (!o.suitable) {
    QFD_UTILERROR(1060);
    return;
  }
  if (!UpdateState(data, LOGF_REMOVEBACKUP, LOGSTATE_CLEANUP)) {
    QFD_UTILERROR(1061);
    return;
  }
  Refresh(data);
  // Every job status window of the console shows the new state.
  QCON_MDIPOSTMESSAGEALL(QCON_GETCONSOLEWINDOW(), QCON_MSG_MODULEDATACHANGED, QFD_MODULE_ID, 0);
}
