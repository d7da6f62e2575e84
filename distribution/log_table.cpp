// The workstation log view's rows: its six columns, the fill request, the
// sort, the cell painter in the console's message colours, the enumeration
// callback and the loader procedures of "DST_LogInt" (exported; the table
// loads the view itself by its filter).
#include <cstdlib>
#include <cstring>

#include "kovkrnl7.h"
#include "qautil.h"
#include "qfd.h"

namespace {

// Columns count from 1, so column 3 starts two cells in, at 2 * QT_CELL_SIZE +
// QT_CELL_TEXT_OFFSET. The number is not checked here; callers keep it within 1 to
// QFD_LOG_COLUMNS.
LPSTR Cell(const QT_FILLRECORD* fill, int column) {
  return reinterpret_cast<LPSTR>(fill->cells + size_t(column - 1) * QT_CELL_SIZE +
                                 QT_CELL_TEXT_OFFSET);
}

// The event byte indexes the table directly: 1 gives 3073, 8 gives 3063. Events 0 and 7, like
// those from 15 up, give 0, which leaves the cell empty.
WORD EventText(BYTE event) {
  static const WORD kTexts[15] = {0,    3073, 3068, 3069, 3070, 3071, 3072, 0,
                                  3063, 3064, 3065, 3066, 3067, 3074, 3075};
  return event < 15 ? kTexts[event] : 0;
}

// Severities 2, 3 and 4 give strings 3076, 3077 and 3078. Severity 1 has no text, although the
// painter has a colour for it.
WORD SeverityText(BYTE severity) {
  return severity >= 2 && severity <= 4 ? WORD(3076 + severity - 2) : 0;
}

// The Comments text: each flag that is set replaces the one before.
WORD CommentText(BYTE flags) {
  WORD text = 0;
  // With LOGF_BACKUPDELETED and LOGF_UNDONE both set the result is 3061, so reordering these tests
  // changes which comment is shown.
  if (flags & LOGF_BACKUPDELETED) text = 3059;
  if (flags & LOGF_REMOVEBACKUP) text = 3060;
  if (flags & LOGF_UNDONE) text = 3061;
  if (flags & LOGF_PERFORMUNDO) text = 3062;
  return text;
}

// Compares instead of subtracting, because the values are unsigned and 1 - 2 would wrap to a huge
// number.
int Order(DWORD a, DWORD b) { return a == b ? 0 : a < b ? -1 : 1; }

QFD_VIEWCURSOR* CursorOf(DBINFO* info) { return static_cast<QFD_VIEWCURSOR*>(info->cursor); }

// A zeroed entry naming the cursor's workstation.
LOGENTRYRECORD EntryOf(const QFD_VIEWCURSOR* cursor) {
  LOGENTRYRECORD entry = {};
  entry.jobKey = cursor->status.jobKey;
  memcpy(entry.address, cursor->status.address, sizeof entry.address);
  return entry;
}

// Seeks the place from which LOG_DBDREADENTRYPROC then reads. A workstation whose header is not
// found is no error: the result is still 0, with a count of 0.
LONG FirstEntry(QFD_VIEWCURSOR* cursor, DWORD* count) {
  if (count) *count = 0;
  LOGENTRYRECORD entry = EntryOf(cursor);
  if (QDqLogHeaderFind(cursor->queue, &cursor->status) == 0) {
    if (count) *count = cursor->status.entryCount;
    QDqLogFind(cursor->queue, &entry);
  }
  return 0;
}

}  // namespace

QT_COLUMN qfdLogColumns[QFD_LOG_COLUMNS] = {};

// One cell's text as the fill request writes it (out: QT_CELL_TEXT_SIZE).
static void CellText(const LOGENTRYRECORD* e, int column, LPSTR out) {
  // Cleared first, so that a code without a string or an entry without a backup gives an empty
  // cell, not whatever the buffer held before.
  out[0] = '\0';
  switch (column) {
    case 1:
      if (WORD id = CommentText(e->backupFlags)) QFD_LOADSTRING(id, out, 256);
      break;
    case 2:
      QAutilFormatDateTime(&e->date, &e->time, out);
      break;
    case 3:
      if (WORD id = EventText(e->event)) QFD_LOADSTRING(id, out, 256);
      break;
    case 4:
      if (WORD id = SeverityText(e->severity)) QFD_LOADSTRING(id, out, 256);
      break;
    case 5:
      lstrcpyn(out, e->text, QT_CELL_TEXT_SIZE - 1);
      break;
    case 6: {
      char extension[sizeof e->backupExtension];
      lstrcpyn(extension, e->backupExtension, sizeof extension);
      if (!(e->backupFlags & LOGF_BACKUP) || !extension[0]) break;
      char text[sizeof e->text];
      lstrcpyn(text, e->text, sizeof text);
      char name[QFD_TEXT_SIZE] = "";
      KovKrnlGetFileName(text, name, sizeof name);
      KovKrnlStripExtension(name);
      // name (at most 250) + "." + extension (at most 16) fits the cell.
      lstrcat(name, ".");
      lstrcat(name, extension);
      lstrcpyn(out, name, QT_CELL_TEXT_SIZE);
      break;
    }
  }
}

LRESULT QfdFillLogRow(QT_FILLRECORD* fill) {
  if (!fill || !fill->row) return 0;
  // A row without a cell buffer still counts as answered; only a missing row gives 0.
  if (!fill->cells) return 1;
  const auto* e = static_cast<const LOGENTRYRECORD*>(fill->row);
  for (int c = 1; c <= QFD_LOG_COLUMNS; ++c) CellText(e, c, Cell(fill, c));
  return 1;
}

// Columns 1 and 3 compare the displayed texts, 2 and 4 stored numbers, 5 and 6 strings from the
// record. A missing row or a column outside 1 to 6 gives 0, the same as equal.
QFD_EXPORT int PROCESSTABLESORT(HWND, const QT_FILLRECORD* a, const QT_FILLRECORD* b,
                                DWORD column) {
  if (!a || !b || !a->row || !b->row || HIWORD(column) || column < 1 || column > 6) return 0;
  const auto* ea = static_cast<const LOGENTRYRECORD*>(a->row);
  const auto* eb = static_cast<const LOGENTRYRECORD*>(b->row);
  switch (column) {
    case 1:
    case 3: {
      // The cells as the fill request gives them; only the compared one.
      char ta[QT_CELL_TEXT_SIZE], tb[QT_CELL_TEXT_SIZE];
      CellText(ea, int(column), ta);
      CellText(eb, int(column), tb);
      return lstrcmp(ta, tb);
    }
    case 2:  // the newest entry first
      // Entry 7 against entry 5 gives 1 from Order, negated to -1, so 7 comes first. The entry
      // number decides, not the date shown in the cell.
      return -Order(ea->entryNumber, eb->entryNumber);
    case 4:
      return Order(ea->severity, eb->severity);
    case 5: {
      char ta[sizeof ea->text], tb[sizeof eb->text];
      lstrcpyn(ta, ea->text, sizeof ta);
      lstrcpyn(tb, eb->text, sizeof tb);
      return lstrcmp(ta, tb);
    }
    default: {
      char xa[sizeof ea->backupExtension], xb[sizeof eb->backupExtension];
      lstrcpyn(xa, ea->backupExtension, sizeof xa);
      lstrcpyn(xb, eb->backupExtension, sizeof xb);
      return lstrcmp(xa, xb);
    }
  }
}

QFD_EXPORT int PROCESSTABLEPAINT(HWND, const DRAWITEMSTRUCT* item, const RECT* cell,
                                 const QT_COLUMN* column, const QT_FILLRECORD* row) {
  if (!row || !row->row) {
    QfdStopBox(3011);
    return 0;
  }
  if (!item || !cell || !column || !row->cells) return 0;
  const auto* e = static_cast<const LOGENTRYRECORD*>(row->row);
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  // An undone entry is grey whatever its severity. Otherwise severities 1 to 4 pick console
  // colours 0 to 3, and other values keep the system colour.
  if (e->backupFlags & LOGF_UNDONE)
    text = GetSysColor(COLOR_GRAYTEXT);
  else if (e->severity >= 1 && e->severity <= 4)
    text = QCON_GETCOLORREF(WORD(e->severity - 1));
  // Tested after the severity so that it overrides that colour, and for column 6 alone; the row's
  // other cells keep theirs.
  if (column->column == 6 && (e->backupFlags & LOGF_BACKUPDELETED))
    text = GetSysColor(COLOR_GRAYTEXT);
  // Flips the three colour bytes and leaves the top byte alone: 0x000000FF becomes 0x00FFFF00.
  if (selected) text ^= 0x00FFFFFF;
  SetTextColor(item->hDC, text);
  SetBkColor(item->hDC, back);
  LPCSTR shown =
      column->column >= 1 && column->column <= QFD_LOG_COLUMNS ? Cell(row, column->column) : "";
  // ETO_OPAQUE fills the whole rectangle even when the text is empty, which wipes what was drawn
  // there before; ETO_CLIPPED keeps long text out of the neighbouring cells.
  ExtTextOut(item->hDC, cell->left, cell->top, ETO_CLIPPED | ETO_OPAQUE, cell, shown,
             UINT(strnlen(shown, QT_CELL_TEXT_SIZE - 1)), nullptr);
  return 0;
}

QFD_EXPORT LONG LOGENUMCALLBACK(WORD source, LPVOID record, WORD size, LPARAM user) {
  return STATUSENUMCALLBACK(source, record, size, user);
}

// Failure is 0xFFFF, which in a LONG is 65535 and not -1, so callers must test for non-zero, not
// for a negative value.
QFD_EXPORT LONG LOG_DBDOPENPROC(DBINFO* info, DWORD* count) {
  if (!info) return 0xFFFF;
  WORD error = 0;
  QFD_VIEWCURSOR* cursor = QfdOpenViewCursor(info, &error);
  if (!cursor) return 0xFFFF;
  if (error) return QfdViewCursorFailed(info, error);
  return FirstEntry(cursor, count);
}

// Null stands alike for no cursor, a failed read and no memory. The returned row comes from malloc
// and passes to the caller.
QFD_EXPORT LPVOID LOG_DBDREADENTRYPROC(DBINFO* info, WORD* size) {
  QFD_VIEWCURSOR* cursor = info ? CursorOf(info) : nullptr;
  if (!cursor) return nullptr;
  LOGENTRYRECORD entry = EntryOf(cursor);
  if (QDqLogReadCurrent(cursor->queue, &entry) != 0) return nullptr;
  auto* row = static_cast<LOGENTRYRECORD*>(malloc(sizeof(LOGENTRYRECORD)));
  if (!row) return nullptr;
  *row = entry;
  if (size) *size = LOGENTRYRECORD_SIZE;
  // Moves on only after the row has been copied, so a failed allocation leaves the position where
  // it was.
  QDqLogNext(cursor->queue, &entry);
  return row;
}

// Reuses the queue that is already open, but looks the header up again, so the count is read
// afresh.
QFD_EXPORT LONG LOG_DBDRESETPROC(DBINFO* info, DWORD* count) {
  QFD_VIEWCURSOR* cursor = info ? CursorOf(info) : nullptr;
  if (!cursor) return 0xFFFF;
  return FirstEntry(cursor, count);
}
