// Rows of a filtered table view: the queue's records whose key text lies
// between two bounds, loaded into a TABDATA2 source of the view through
// loader procedures of our own, so that a refresh reloads by the same
// filter under the same handle.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "internal.h"
#include "qdq.h"
#include "tabdata2.h"

namespace kovgui {
namespace {

// The store and the loader are reached at run time, as a library reaches
// one it does not need for anything else: programs that never open a
// filtered view need neither QDQ.DLL nor TABDATA2.DLL. Each is loaded the
// first time and kept while the library is.
struct Calls {
  int16_t (*open)(LPCSTR, HANDLE*);
  int16_t (*close)(HANDLE);
  int16_t (*range)(HANDLE, LPCSTR, LPCSTR, LPCSTR, QDQRECORDPROC, LPARAM);
  WORD (*load)(HWND, void*);
  LONG (*refresh)(HWND, WORD);
};

template <typename T>
bool Resolve(HINSTANCE library, LPCSTR name, T* out) {
  *out = reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
  return *out != nullptr;
}

HINSTANCE Library(LPCSTR name) {
  HINSTANCE h = GetModuleHandle(name);
  if (h) return h;
  h = LoadLibrary(name);
  return h >= HINSTANCE(32) ? h : 0;
}

const Calls* TheCalls() {
  static Calls calls = {};
  if (calls.open && calls.load) return &calls;
  HINSTANCE store = Library("QDQ.DLL"), loader = Library("TABDATA2.DLL");
  Calls c = {};
  if (!store || !loader || !Resolve(store, "QDqOpen", &c.open) ||
      !Resolve(store, "QDqClose", &c.close) || !Resolve(store, "QDqRangeEnum", &c.range) ||
      !Resolve(loader, "TabDataLoad", &c.load) || !Resolve(loader, "TabDataRefresh", &c.refresh))
    return nullptr;
  calls = c;
  return &calls;
}

// What the loader record carries in its reserved bytes (TABDATA2 copies
// the record, so each source keeps its own filter). The bytes lie at an
// odd offset: the cursor is read and written through copies.
#pragma pack(push, 1)
struct Filter {
  char table[65];
  char low[65];
  char high[65];
  BYTE cursor[sizeof(void*)];  // the Rows read at open, handed out by read
};
#pragma pack(pop)
static_assert(sizeof(Filter) <= sizeof(TABDATAINFO::reserved527));

struct Rows {
  std::vector<std::vector<BYTE>> records;
  size_t next = 0;
};

Filter* FilterOf(void* info) {
  return reinterpret_cast<Filter*>(static_cast<TABDATAINFO*>(info)->reserved527);
}

Rows* RowsOf(const Filter* f) {
  Rows* rows;
  memcpy(&rows, f->cursor, sizeof rows);
  return rows;
}

void SetRows(Filter* f, Rows* rows) { memcpy(f->cursor, &rows, sizeof rows); }

WORD RecordSize(const Filter* f) {
  return lstrcmpi(f->table, "DST_LoghInt") == 0 ? QDQ_LOGHEADER_SIZE : QDQ_LOGENTRY_SIZE;
}

struct Gather {
  Rows* rows;
  WORD size;
};

BOOL GatherRow(void* record, LPARAM value) {
  auto* g = reinterpret_cast<Gather*>(value);
  const BYTE* p = static_cast<const BYTE*>(record);
  g->rows->records.emplace_back(p, p + g->size);
  return TRUE;
}

// Reads every row at once: the store is open only during the call.
LONG Open(void* info, DWORD* count) {
  Filter* f = FilterOf(info);
  char path[TABDATA_PATH_SIZE];
  memcpy(path, static_cast<TABDATAINFO*>(info)->path, sizeof path);
  path[sizeof path - 1] = 0;
  const Calls* calls = TheCalls();
  HANDLE queue = 0;
  if (!calls || calls->open(path, &queue) != 0) return 0xFFFF;
  auto* rows = new Rows;
  Gather g = {rows, RecordSize(f)};
  int16_t error = calls->range(queue, f->table, f->low, f->high, GatherRow, LPARAM(&g));
  calls->close(queue);
  if (error != 0) {
    delete rows;
    return 0xFFFF;
  }
  SetRows(f, rows);
  if (count) *count = DWORD(rows->records.size());
  return 0;
}

LONG Reset(void* info, DWORD* count) {
  Rows* rows = RowsOf(FilterOf(info));
  if (rows) rows->next = 0;
  if (count) *count = rows ? DWORD(rows->records.size()) : 0;
  return 0;
}

LPVOID Read(void* info, WORD* size) {
  Rows* rows = RowsOf(FilterOf(info));
  if (!rows || rows->next >= rows->records.size()) return nullptr;
  const std::vector<BYTE>& row = rows->records[rows->next];
  void* copy = malloc(row.size());
  if (!copy) return nullptr;
  memcpy(copy, row.data(), row.size());
  ++rows->next;
  if (size) *size = WORD(row.size());
  return copy;
}

LONG Close(void* info) {
  Filter* f = FilterOf(info);
  delete RowsOf(f);
  SetRows(f, nullptr);
  return 0;
}

LONG Free(WORD, LPVOID record, WORD) {
  free(record);
  return 0;
}

}  // namespace

WORD LoadFilteredSource(HWND view, LPCSTR path, LPCSTR table, LPCSTR low, LPCSTR high) {
  TABDATAINFO info = {};
  info.size = 7;
  lstrcpyn(info.path, path ? path : "", sizeof info.path);
  Filter* f = FilterOf(&info);
  lstrcpyn(f->table, table, sizeof f->table);
  lstrcpyn(f->low, low, sizeof f->low);
  lstrcpyn(f->high, high, sizeof f->high);
  info.openProc = Open;
  info.closeProc = Close;
  info.readProc = Read;
  info.freeProc = Free;
  info.resetProc = Reset;
  const Calls* calls = TheCalls();
  return calls ? calls->load(view, &info) : 0;
}

void RefreshFilteredSource(HWND view, WORD source) {
  if (const Calls* calls = TheCalls()) calls->refresh(view, source);
}

}  // namespace kovgui
