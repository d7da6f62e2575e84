// The table window control: rows of caller records in columns, one
// contiguous selection, a stable sort by a column's procedure, a button
// bar, and every row handed back to the owner once when it goes. Its look
// (row numbers, grid lines, selection mode, fonts) follows the styles and
// fonts its owner sends.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "internal.h"

namespace kovgui {
namespace {

// Keeps a record per table window in g_tables and answers list-box style and QGTBL messages from
// it. Rows are bare pointers of the owner's: the table asks its parent for cell texts by
// QGTBL_MSG_FILLROW whenever it needs them and hands each row back by WM_DELETEITEM. A column set
// is registered under a table name first; creating the window makes the record, and opening a view
// copies the columns, takes the look and starts the loading of rows. Every change of rows has to
// leave the selection valid, which Select, RowRemoved and ClearSelection see to.
constexpr DWORD kNone = 0xFFFFFFFF;
constexpr int kRowHeight = 16;     // with the system font
constexpr int kHeaderHeight = 18;  // with the system font
constexpr int kNumberDigits = 5;   // the row-number column's width in characters
constexpr int kBarHeight = 24;
constexpr size_t kMaxColumns = 32;

// Made at WM_CREATE and erased at WM_DESTROY. The row pointers and the fonts belong to others and
// are never freed here.
struct Table {
  HWND parent = 0;
  std::vector<LPVOID> rows;
  // Row indexes from 0, both ends included. Empty is first = 0 with last = kNone, so that last -
  // first + 1 wraps to 0 and LB_GETSELCOUNT needs no special case.
  DWORD first = 0, last = kNone, current = kNone;  // the empty selection
  DWORD dataSource = 0;
  std::string tableName;
  std::vector<KOVTABLECOLUMN> columns;
  WORD buttonCount = 0;
  // Holds back invalidation only; rows and selection change all the same.
  bool redraw = true;
  bool filtered = false;  // rows loaded by KovGuiTableViewOpenFiltered
  DWORD styles = 0;
  bool rowNumbers = true, gridLines = true, spreadsheet = true, markIndexed = false;
  HFONT headingFont = 0, dataFont = 0;
  int rowHeight = kRowHeight, headerHeight = kHeaderHeight;
  int numberWidth = 0;  // the row-number column, when shown
};

// A map's elements stay where they are when others come or go, so a Table pointer holds until its
// own window is erased.
std::map<HWND, Table> g_tables;
std::map<std::string, std::vector<KOVTABLECOLUMN>> g_columnSets;

Table* Find(HWND window) {
  auto it = g_tables.find(window);
  return it == g_tables.end() ? nullptr : &it->second;
}

bool Empty(const Table& t) { return t.last == kNone; }

void ClearSelection(Table& t) {
  t.first = 0;
  t.last = t.current = kNone;
}

// Keeps first <= current <= last < row count. With 10 rows, a request for 8 to 15 with current 12
// gives 8 to 9 with current 9; no rows, or first past last, gives the empty selection.
void Select(Table& t, DWORD first, DWORD last, DWORD current) {
  if (t.rows.empty() || first > last) return ClearSelection(t);
  DWORD end = DWORD(t.rows.size() - 1);
  t.first = std::min(first, end);
  t.last = std::min(last, end);
  t.current = std::clamp(current, t.first, t.last);
}

// The parent hears of the change even while redraw is off.
void NotifyParent(HWND window, Table& t, WPARAM kind) {
  if (t.parent) SendMessage(t.parent, QGTBL_MSG_NOTIFY, kind, 0);
  if (t.redraw) InvalidateRect(window, nullptr, TRUE);
}

// Tells the owner that row `index` goes; it frees the record.
void DeleteRow(HWND window, Table& t, size_t index) {
  DELETEITEMSTRUCT d = {};
  d.CtlType = ODT_LISTBOX;
  d.CtlID = UINT(GetWindowWord(window, GWW_ID));
  d.itemID = UINT(index);
  d.hwndItem = window;
  // Saved before the erase, since the owner needs the pointer to free the record.
  d.itemData = reinterpret_cast<LPARAM>(t.rows[index]);
  // The row leaves the table before the owner is told, so a count or fill during WM_DELETEITEM no
  // longer meets it. The selection is not touched here; the callers mend it.
  t.rows.erase(t.rows.begin() + ptrdiff_t(index));
  if (t.parent) SendMessage(t.parent, WM_DELETEITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

// Works from the end, so three rows are reported as 2, 1, 0 and no remaining row changes its index
// on the way.
void DeleteAll(HWND window, Table& t) {
  while (!t.rows.empty()) DeleteRow(window, t, t.rows.size() - 1);
  ClearSelection(t);
}

// After row `index` went: the range keeps the rows it held.
void RowRemoved(Table& t, DWORD index) {
  if (Empty(t)) return;
  // From a selection of 2 to 5 with current 4, removing row 0 gives 1 to 4 with current 3,
  // removing row 3 gives 2 to 4 with current 3, and removing row 7 changes nothing.
  DWORD first = t.first, last = t.last, current = t.current;
  if (index < first)
    --first, --last, current = current ? current - 1 : 0;
  else if (index <= last) {
    // The only selected row went, so nothing stays selected.
    if (first == last) return ClearSelection(t);
    --last;
    if (current > index) --current;
  }
  Select(t, first, last, current);
}

// The row's cells as the parent fills them (cell n is column n+1).
std::vector<BYTE> FillRow(Table& t, DWORD row, KOVTABLEFILL* fill, size_t columns) {
  // Zeroed, so a cell the parent leaves alone, or a table without a parent, reads as empty text.
  // There is room for at least the column asked for.
  std::vector<BYTE> cells(std::max<size_t>(t.columns.size(), columns) * KOVTABLE_CELL_SIZE, 0);
  *fill = {t.rows[row], 0, cells.data()};
  if (t.parent) SendMessage(t.parent, QGTBL_MSG_FILLROW, 0, reinterpret_cast<LPARAM>(fill));
  fill->cells = nullptr;  // the vector moves on return
  return cells;
}

// Columns count from 1: column 3 starts at 2 * KOVTABLE_CELL_SIZE. The length is bounded, so a
// cell filled without a terminator does not run into the next one.
std::string TextOf(const std::vector<BYTE>& cells, WORD column) {
  const char* text = reinterpret_cast<const char*>(
      &cells[size_t(column - 1) * KOVTABLE_CELL_SIZE + KOVTABLE_CELL_TEXT]);
  return std::string(text, strnlen(text, KOVTABLE_CELL_SIZE - KOVTABLE_CELL_TEXT - 1));
}

// Fills the whole row to read one cell. The caller checks the row and the column first, as neither
// is checked here.
std::string CellText(Table& t, DWORD row, WORD column) {
  KOVTABLEFILL fill;
  return TextOf(FillRow(t, row, &fill, column), column);
}

// The y of the first row. With the fixed heights that is 18, or 24 + 18 = 42 under a button bar.
int Top(const Table& t) { return (t.buttonCount ? kBarHeight : 0) + t.headerHeight; }

// Without the "given" bit the value means the defaults.
void ApplyStyles(Table& t, DWORD styles) {
  t.styles = styles;
  WORD high = HIWORD(styles);
  bool given = (high & KOVTBLSTYLE_GIVEN) != 0;
  t.rowNumbers = !given || !(high & KOVTBLSTYLE_NOROWNUMBERS);
  t.gridLines = !given || !(high & KOVTBLSTYLE_NOGRID);
  t.spreadsheet = !given || !(high & KOVTBLSTYLE_NOSPREADSHEET);
  // Off by default, while the three looks above are on by default.
  t.markIndexed = given && (high & KOVTBLSTYLE_MARKINDEXED);
}

// The metrics of `font` (the system font for 0) on the window's DC.
TEXTMETRIC MetricsOf(HWND window, HFONT font) {
  // Stays all zero when there is no DC; LayOut then falls back to its fixed heights.
  TEXTMETRIC tm = {};
  HDC dc = GetDC(window);
  if (!dc) return tm;
  HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ(0);
  GetTextMetrics(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  return tm;
}

// Heights from the fonts; the system font keeps the fixed ones.
void LayOut(HWND window, Table& t) {
  TEXTMETRIC heading = MetricsOf(window, t.headingFont);
  TEXTMETRIC data = MetricsOf(window, t.dataFont);
  // A heading font 16 high gives 20.
  t.headerHeight = t.headingFont && heading.tmHeight > 0 ? heading.tmHeight + 4 : kHeaderHeight;
  t.rowHeight = t.dataFont && data.tmHeight > 0
                    ? data.tmHeight + std::max<int>(data.tmExternalLeading, 0) + 2
                    : kRowHeight;
  // Room for five average characters: at 7 pixels each, 7 * 5 + 4 = 39.
  t.numberWidth = std::max<int>(data.tmAveCharWidth, 1) * kNumberDigits + 4;
}

// `slot` is one of the table's own two font fields, so LayOut already sees the new font.
void SetFont(HWND window, Table& t, HFONT& slot, HFONT font, bool redraw) {
  slot = font;
  LayOut(window, t);
  if (redraw) InvalidateRect(window, nullptr, TRUE);
}

void Sort(Table& t, DWORD column) {
  // Columns count from 1. An unknown column or one without a procedure leaves order and selection
  // as they are.
  if (column < 1 || column > t.columns.size()) return;
  KOVTABLESORTPROC proc = t.columns[column - 1].sort;
  if (!proc) return;
  // The procedure wants the window, but only the record is at hand, so it is looked up by the
  // record's address.
  HWND self = 0;
  for (auto& [w, table] : g_tables)
    if (&table == &t) self = w;
  // Remembered by pointer, since the index means another row after the sort.
  LPVOID current = Empty(t) ? nullptr : t.rows[t.current];
  bool single = !Empty(t) && t.first == t.last;
  // Stable, so rows that compare equal keep their order: sorting by name and then by town leaves
  // each town sorted by name.
  std::stable_sort(t.rows.begin(), t.rows.end(), [&](LPVOID a, LPVOID b) {
    // The procedure gets the records only; no cells are filled for a comparison.
    KOVTABLEFILL fa = {a, 0, nullptr}, fb = {b, 0, nullptr};
    return proc(self, &fa, &fb, column) < 0;
  });
  // A single selected row follows its record; a range cannot, so it goes.
  ClearSelection(t);
  if (single) {
    // If the same pointer was added twice, the first one is selected.
    DWORD index = DWORD(std::find(t.rows.begin(), t.rows.end(), current) - t.rows.begin());
    Select(t, index, index, index);
  }
}

// A heading or cell text kept inside its column, so that a long text
// never runs into the next one.
void CellOut(HDC dc, int left, int width, int y, int height, int dy, const char* text,
             size_t length) {
  // One pixel short of the column's width, which leaves the last pixel to the grid line.
  RECT cell = {int16_t(left), int16_t(y), int16_t(left + width - 1), int16_t(y + height)};
  ExtTextOut(dc, cell.left + 2, y + dy, ETO_CLIPPED, &cell, text, UINT(length), nullptr);
}

// A line under each row and right of each column (and of the numbers),
// on each column's last pixel, which no text reaches.
void DrawGrid(HDC dc, const Table& t, const RECT& client, int left0, int width) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, pen);
  int top = Top(t) - t.headerHeight;
  // The grid ends with the last row or at the window's edge, whichever comes first.
  int bottom = std::min<int>(client.bottom, Top(t) + int(t.rows.size()) * t.rowHeight);
  // Starts with the line under the heading. With Top at 18 and three rows of 16, the lines lie at
  // 17, 33, 49 and 65.
  for (int y = Top(t) - 1; y < bottom; y += t.rowHeight) {
    MoveTo(dc, 0, y);
    LineTo(dc, client.right, y);
  }
  std::vector<int> edges;
  // Without row numbers there is no number column to close off.
  if (left0) edges.push_back(left0 - 1);
  for (size_t c = 1; c <= t.columns.size() && width > 0; ++c)
    edges.push_back(left0 + int(c) * width - 1);
  for (int x : edges) {
    MoveTo(dc, x, top);
    LineTo(dc, x, bottom);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Paint(HWND window, Table& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  int columns = int(t.columns.size());
  int left0 = t.rowNumbers ? t.numberWidth : 0;
  // Columns share the width equally: 339 pixels less 39 for the numbers give three columns 100
  // each. A remainder stays unused at the right.
  int width = columns ? (client.right - client.left - left0) / columns : 0;
  auto leftOf = [&](int c) { return left0 + c * width; };
  int y = Top(t) - t.headerHeight;
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = t.headingFont ? SelectObject(dc, t.headingFont) : HGDIOBJ(0);
  for (int c = 0; c < columns; ++c)
    CellOut(dc, leftOf(c), width, y, t.headerHeight, 2, t.columns[size_t(c)].caption,
            strnlen(t.columns[size_t(c)].caption, 64));
  if (t.headingFont) SelectObject(dc, oldFont);
  oldFont = t.dataFont ? SelectObject(dc, t.dataFont) : HGDIOBJ(0);
  y = Top(t);
  // Stops at the lower edge, so the parent is not asked to fill rows that lie below it.
  for (DWORD r = 0; r < t.rows.size() && y < client.bottom; ++r, y += t.rowHeight) {
    bool selected = !Empty(t) && r >= t.first && r <= t.last;
    RECT line = {0, int16_t(y), client.right, int16_t(y + t.rowHeight)};
    if (selected) FillRect(dc, &line, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    if (t.rowNumbers) {
      // Numbers are shown from 1; twelve bytes hold the ten digits of the largest DWORD and the
      // terminator.
      char number[12];
      int length = snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(r + 1));
      CellOut(dc, 0, left0, y, t.rowHeight, 1, number, size_t(length));
    }
    KOVTABLEFILL fill;
    std::vector<BYTE> cells = FillRow(t, r, &fill, size_t(columns));
    // FillRow cleared this pointer; a column's own paint procedure reads the cells through it.
    fill.cells = cells.data();
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = UINT(GetWindowWord(window, GWW_ID));
    item.itemID = UINT(r);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = selected ? ODS_SELECTED : 0;
    item.hwndItem = window;
    item.hDC = dc;
    item.rcItem = line;
    item.itemData = reinterpret_cast<LPARAM>(t.rows[r]);
    // One DRAWITEMSTRUCT for the whole row serves each column that paints itself; only the cell
    // rectangle differs.
    for (int c = 0; c < columns; ++c) {
      const KOVTABLECOLUMN& column = t.columns[size_t(c)];
      if (column.paint) {
        // The column paints its own cells, background included.
        RECT cell = {int16_t(leftOf(c)), line.top, int16_t(leftOf(c + 1)), line.bottom};
        column.paint(window, &item, &cell, &column, &fill);
        // The procedure may have changed the mode, and the next columns' text relies on it.
        SetBkMode(dc, TRANSPARENT);
        continue;
      }
      std::string text = TextOf(cells, WORD(c + 1));
      CellOut(dc, leftOf(c), width, y, t.rowHeight, 1, text.c_str(), text.size());
    }
  }
  if (t.dataFont) SelectObject(dc, oldFont);
  // Drawn last, because selected rows and self-painted cells would cover the lines.
  if (t.gridLines) DrawGrid(dc, t, client, left0, width);
  EndPaint(window, &ps);
}

void Click(HWND window, Table& t, int y, bool extend) {
  int top = Top(t);
  // Clicks on the bar or the heading select nothing.
  if (y < top) return;
  // With Top at 18 and rows of 16, y = 50 gives 32 / 16 = 2, the third row.
  DWORD row = DWORD((y - top) / t.rowHeight);
  if (row >= t.rows.size()) return;
  // Extends from the current row, which then moves to the clicked one: from current 3, a click on
  // 6 selects 3 to 6, and a further one on 4 selects 4 to 6.
  if (extend && t.spreadsheet && !Empty(t))
    Select(t, std::min(t.current, row), std::max(t.current, row), row);
  else
    Select(t, row, row, row);
  NotifyParent(window, t, 1);
}

}  // namespace

LRESULT TableWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  Table* t = Find(window);
  if (!t) {
    // Messages that arrive before WM_CREATE, or after WM_DESTROY has erased the record, get the
    // default handling.
    if (msg == WM_CREATE) {
      Table& created = g_tables[window];
      created.parent = GetParent(window);
      LayOut(window, created);
      return 0;
    }
    return DefWindowProc(window, msg, wParam, lParam);
  }
  // Taken before the message is handled; cases that add or delete rows read the size again.
  DWORD count = DWORD(t->rows.size());
  switch (msg) {
    case WM_DESTROY:
      // The rows go back while the record still exists, so the owner can query the table
      // meanwhile. After the erase `t` is dangling, hence the immediate return.
      DeleteAll(window, *t);
      g_tables.erase(window);
      return 0;
    case WM_PAINT:
      Paint(window, *t);
      return 0;
    case WM_SETREDRAW:
      t->redraw = wParam != 0;
      return 0;
    case WM_COMMAND:  // the buttons' commands belong to the view
      return t->parent ? SendMessage(t->parent, WM_COMMAND, wParam, lParam) : 0;
    case WM_LBUTTONDOWN:
      Click(window, *t, int16_t(HIWORD(lParam)), (wParam & MK_SHIFT) != 0);
      return 0;
    case WM_LBUTTONDBLCLK:
      // Selects the row first, so the owner finds it current when LBN_DBLCLK arrives.
      Click(window, *t, int16_t(HIWORD(lParam)), false);
      if (!Empty(*t) && t->parent)
        SendMessage(t->parent, WM_COMMAND, GetWindowWord(window, GWW_ID),
                    MAKELPARAM(window, LBN_DBLCLK));
      return 0;
    case LB_RESETCONTENT:
      DeleteAll(window, *t);
      if (t->redraw) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case LB_DELETESTRING:
      if (wParam >= count) return LB_ERR;
      DeleteRow(window, *t, wParam);
      // DeleteRow leaves the selection's old indexes behind; this brings them in line with the
      // shorter list.
      RowRemoved(*t, DWORD(wParam));
      return LRESULT(t->rows.size());
    case LB_GETCOUNT:
      return LRESULT(count);
    case LB_GETSELCOUNT:
      return LRESULT(DWORD(t->last - t->first + 1));
    case LB_GETITEMDATA:
      return wParam < count ? reinterpret_cast<LRESULT>(t->rows[wParam]) : LB_ERR;
    case LB_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (wParam >= count || !rect) return LB_ERR;
      RECT client;
      GetClientRect(window, &client);
      *rect = {0, int16_t(Top(*t) + int(wParam) * t->rowHeight), client.right,
               int16_t(Top(*t) + int(wParam + 1) * t->rowHeight)};
      return 0;
    }
    case LB_SETCURSEL:
      // Both cases clear the selection, but only an index past the end is an error; a negative one
      // is the usual way to deselect.
      if (int16_t(wParam) < 0 || wParam >= count) {
        ClearSelection(*t);
        return int16_t(wParam) < 0 ? 0 : LB_ERR;
      }
      Select(*t, DWORD(wParam), DWORD(wParam), DWORD(wParam));
      return LRESULT(wParam);
    case LB_SETSEL: {
      int16_t index = int16_t(LOWORD(lParam));
      // Index -1 stands for all rows, as in a list box.
      if (index == -1) {
        if (wParam && count)
          Select(*t, 0, count - 1, 0);
        else
          ClearSelection(*t);
        return 0;
      }
      DWORD row = DWORD(index);
      if (index < 0 || row >= count) return LB_ERR;
      // The selection is one range, so adding a row takes in those between: 2 to 3 plus row 6
      // becomes 2 to 6.
      if (wParam) {
        if (Empty(*t))
          Select(*t, row, row, row);
        else
          Select(*t, std::min(t->first, row), std::max(t->last, row), row);
      } else if (!Empty(*t) && row >= t->first && row <= t->last) {
        // Dropping the first row shortens the range from the front. Dropping a later one cuts it
        // off there: 2 to 6 without row 4 leaves 2 to 3.
        if (row == t->first)
          row == t->last ? ClearSelection(*t) : Select(*t, row + 1, t->last, t->current);
        else
          Select(*t, t->first, row - 1, t->current);
      }
      return 0;
    }
    case LB_SELITEMRANGE: {
      // Both ends are 16-bit values and may come in either order; Select trims them to the rows
      // there are.
      DWORD first = LOWORD(lParam), last = HIWORD(lParam);
      if (first > last) std::swap(first, last);
      if (wParam)
        Select(*t, first, last, first);
      else
        ClearSelection(*t);
      return 0;
    }
    case LB_ADDSTRING:
    case QGTBL_MSG_ADDROW:
      t->rows.push_back(reinterpret_cast<LPVOID>(lParam));
      if (t->redraw) InvalidateRect(window, nullptr, TRUE);
      return LRESULT(t->rows.size() - 1);
    case QGTBL_MSG_SETHEADINGFONT:
      // Repaints only if the sender asks with lParam = 1 and redraw is on; the heights are
      // recomputed either way.
      SetFont(window, *t, t->headingFont, HFONT(wParam), lParam == 1 && t->redraw);
      return 0;
    case QGTBL_MSG_SETDATAFONT:
      SetFont(window, *t, t->dataFont, HFONT(wParam), lParam == 1 && t->redraw);
      return 0;
    case QGTBL_MSG_RESETCOLUMNS:
      LayOut(window, *t);
      if (t->redraw) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case QGTBL_MSG_SETSTYLES:  // ours; the parent's 1565 is the fill request
      ApplyStyles(*t, DWORD(lParam));
      if (t->redraw) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case QGTBL_MSG_GETGRID:
      // There is no separate grid window; the table answers with itself.
      return LRESULT(window);
    case QGTBL_MSG_SORT:
      Sort(*t, DWORD(wParam));
      if (t->redraw) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case QGTBL_MSG_HASDATASOURCE:
      return t->dataSource != 0;
    case QGTBL_MSG_SETDATASOURCE:
      t->dataSource = DWORD(lParam);
      return 0;
    case QGTBL_MSG_GETDATASOURCE:
      return LRESULT(t->dataSource);
    case QGTBL_MSG_REFRESH:
      // A filtered view's rows are ours to reload: same filter, same handle.
      if (t->filtered)
        RefreshFilteredSource(t->parent, WORD(t->dataSource));
      else if (t->parent)
        SendMessage(t->parent, QGTBL_MSG_RELOAD, 0, 0);
      return 0;
    case QGTBL_MSG_GETCURRENTROW:
      // kNone when nothing is selected.
      return LRESULT(t->current);
    case QGTBL_MSG_GETRANGEFIRST:
      return LRESULT(t->first);
    case QGTBL_MSG_GETRANGELAST:
      return LRESULT(t->last);
    default:
      return DefWindowProc(window, msg, wParam, lParam);
  }
}

}  // namespace kovgui

using namespace kovgui;

KOVGUI7_API BOOL KovGuiRegisterTableColumns(LPCSTR tableName, const KOVTABLECOLUMN* columns,
                                            WORD count) {
  // A null column array is accepted with a count of 0 and registers an empty set.
  if (!tableName || (!columns && count)) return FALSE;
  // Registering a name again replaces its set. Views already open keep the copy they took in
  // ShowTable.
  std::vector<KOVTABLECOLUMN>& set = g_columnSets[BoundedText(tableName)];
  set.assign(columns, columns + std::min<size_t>(count, kMaxColumns));
  return TRUE;
}

KOVGUI7_API HWND KovGuiCreateTableWindow(HWND parent, DWORD, WORD, WORD id, WORD buttonCount,
                                         const KOVTABLEBUTTON* buttons) {
  if (!IsWindow(parent)) return 0;
  RECT client;
  GetClientRect(parent, &client);
  // WM_CREATE runs inside this call and makes the record, so Find can succeed right after it.
  HWND table = CreateWindow(KOVGUI_TABLEWINDOW_CLASS, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                            0, 0, client.right, client.bottom, parent, HMENU(id),
                            GetWindowWord(parent, GWW_HINSTANCE), nullptr);
  Table* t = table ? Find(table) : nullptr;
  if (!t) return 0;
  int x = 2;
  for (WORD i = 0; buttons && i < buttonCount; ++i) {
    const KOVTABLEBUTTON& b = buttons[i];
    char caption[sizeof b.caption];
    lstrcpyn(caption, b.caption, sizeof caption);
    CreateWindow("BUTTON", caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 2, b.width, b.height,
                 table, HMENU(b.command), GetWindowWord(parent, GWW_HINSTANCE), nullptr);
    // Buttons stand in a row with gaps of 2: widths 60 and 40 put the first two at x = 2 and 64.
    x += b.width + 2;
  }
  // A count above 0 moves heading and rows down by the bar's height, through Top.
  t->buttonCount = buttonCount;
  return table;
}

namespace {

// Takes the columns registered for the table's name.
Table* ShowTable(HWND table, LPCSTR tableName) {
  Table* t = Find(table);
  if (!t) return nullptr;
  t->tableName = BoundedText(tableName);
  // An exact match wins; failing that, the first name equal but for case. An unknown name leaves
  // the table without columns.
  auto it = g_columnSets.find(t->tableName);
  if (it == g_columnSets.end())
    for (it = g_columnSets.begin(); it != g_columnSets.end(); ++it)
      if (lstrcmpi(it->first.c_str(), t->tableName.c_str()) == 0) break;
  t->columns = it == g_columnSets.end() ? std::vector<KOVTABLECOLUMN>{} : it->second;
  return t;
}

// A condition's text field, bounded.
std::string Field(const char* text) { return std::string(text, strnlen(text, 64)); }

// The fonts and styles an open hands over.
void TakeLook(HWND table, Table& t, HFONT dataFont, HFONT titleFont, DWORD styles) {
  // A font of 0 keeps the one already set.
  if (dataFont) t.dataFont = dataFont;
  if (titleFont) t.headingFont = titleFont;
  ApplyStyles(t, styles);
  LayOut(table, t);
  InvalidateRect(table, nullptr, TRUE);
}

}  // namespace

KOVGUI7_API BOOL KovGuiTableViewOpen(HWND table, LPCSTR, LPCSTR tableName, HWND, FARPROC,
                                     HFONT dataFont, HFONT titleFont, WORD, WORD, DWORD styles) {
  Table* t = ShowTable(table, tableName);
  if (!t) return FALSE;
  TakeLook(table, *t, dataFont, titleFont, styles);
  // Posted, not sent, so the owner can finish its own set-up before it is asked for rows.
  if (t->parent) PostMessage(t->parent, QGTBL_MSG_RELOAD, 0, 0);
  return TRUE;
}

KOVGUI7_API BOOL KovGuiTableViewOpenFiltered(HWND table, LPCSTR path, LPCSTR tableName, LPCSTR,
                                             const KOVTABLEFILTER* filter, WORD conditions, HWND,
                                             FARPROC, HFONT dataFont, HFONT titleFont, WORD, WORD,
                                             DWORD styles) {
  // Exactly two conditions are accepted, a lower and an upper bound. All checks on the filter come
  // before ShowTable, so a refused one leaves columns and look untouched.
  if (!Find(table) || !path || !tableName || !filter || conditions != 2) return FALSE;
  // The one meaning the filter has: szKey at least the first text and at
  // most the second, on this table.
  const KOVTABLEFILTER& low = filter[0];
  const KOVTABLEFILTER& high = filter[1];
  std::string name = BoundedText(tableName);
  for (const KOVTABLEFILTER* c : {&low, &high})
    if (lstrcmpi(Field(c->field).c_str(), "szKey") != 0 ||
        lstrcmpi(Field(c->table).c_str(), name.c_str()) != 0)
      return FALSE;
  if (low.op != KOVFILTER_ATLEAST || high.op != KOVFILTER_ATMOST || high.connector != KOVFILTER_AND)
    return FALSE;
  Table* t = ShowTable(table, tableName);
  if (!t->parent) return FALSE;
  TakeLook(table, *t, dataFont, titleFont, styles);
  // Makes QGTBL_MSG_REFRESH reload the source instead of asking the parent for rows.
  t->filtered = true;
  // TABDATA2 posts 2025 with the source; the caller's record is attached
  // by the time it arrives.
  return LoadFilteredSource(t->parent, path, name.c_str(), Field(low.value).c_str(),
                            Field(high.value).c_str()) != 0;
}

KOVGUI7_API int16_t KovGuiTableGetCellText(HWND table, DWORD row, WORD column, LPSTR out,
                                           WORD size) {
  Table* t = Find(table);
  // Emptied before the checks, so the caller has a valid string even when -1 is returned.
  if (out && size) out[0] = '\0';
  if (!t || row >= t->rows.size() || column < 1 || column > t->columns.size()) return -1;
  std::string text = CellText(*t, row, column);
  if (out && size) lstrcpyn(out, text.c_str(), size);
  // The length that fitted, not the full one: 10 characters into a buffer of 8 give 7, and a size
  // of 0 gives 0.
  return int16_t(std::min<size_t>(text.size(), size ? size - 1 : 0));
}

// The record is filled by position, so the values must keep the order of KOVTABLELOOK's fields.
// The heights are those LayOut last worked out.
KOVGUI7_API BOOL KovGuiTableGetLook(HWND table, KOVTABLELOOK* look) {
  Table* t = Find(table);
  if (!t || !look) return FALSE;
  *look = {t->styles,
           t->rowNumbers,
           t->gridLines,
           t->spreadsheet,
           t->markIndexed,
           t->headingFont,
           t->dataFont,
           int16_t(t->headerHeight),
           int16_t(t->rowHeight)};
  return TRUE;
}
