// TABDATA2 stand-in: data sources by 16-bit handle, each owning the
// records its read procedure returned.
#include "tabdata2.h"

#include <cstring>
#include <map>
#include <vector>

#include "win16/faults.h"
#include "win16/module.h"

namespace {

// These offsets hold for native builds too, as only words, bytes and texts come before them: 8 +
// 261 + 129 + 129 = 527. Fields behind the procedure pointers are not checked, since their place
// depends on the pointer width.
static_assert(offsetof(TABDATAINFO, path) == 8);
static_assert(offsetof(TABDATAINFO, reserved527) == 527);

struct Record {
  LPVOID data;
  WORD size;
};

// info is the source's own copy, which is handed to every procedure, also on a refresh and when
// records are freed. A record sits in either records or retired, never in both.
struct Source {
  HWND view = 0;
  TABDATAINFO info;
  std::vector<Record> records;
  std::vector<Record> retired;  // replaced by a refresh, freed at the next enumeration
  bool superseded = false;      // replaced by a new load, freed at the next enumeration
};

// A null oldProc means that the window is not subclassed yet; current is 0 when the view has no
// source.
struct View {
  WNDPROC oldProc = nullptr;
  WORD current = 0;
};

// Map entries do not move when others are added, so a Source pointer stays good until its own
// entry is erased. After calling the loader's procedures, look the handle up again.
std::map<WORD, Source> g_sources;
std::map<HWND, View> g_views;
WORD g_next = 1;

Source* Find(WORD source) {
  auto it = g_sources.find(source);
  return it == g_sources.end() ? nullptr : &it->second;
}

void FreeAll(WORD handle, const TABDATAINFO& info, std::vector<Record>* records) {
  std::vector<Record> take;
  // The list is emptied before the first free call, so a free procedure that calls back into this
  // library finds nothing left to free a second time.
  take.swap(*records);
  for (const Record& r : take)
    if (info.freeProc) info.freeProc(handle, r.data, r.size);
}

// Runs the loader record's procedures; false (nothing read) when open fails.
bool Read(TABDATAINFO* info, std::vector<Record>* out) {
  // Open and read are required; reset, close and free may be null.
  if (!info->openProc || !info->readProc) return false;
  DWORD count = 0;
  if (info->openProc(info, &count) != 0) return false;
  if (info->resetProc) info->resetProc(info, &count);
  WORD size = 0;
  // The records kept are those that read returns before NULL, whatever count says. size goes back
  // to 0 each round, so a reader that leaves it unset does not inherit the previous record's size.
  for (LPVOID rec; (rec = info->readProc(info, &size)) != nullptr; size = 0)
    out->push_back({rec, size});
  if (info->closeProc) info->closeProc(info);
  return true;
}

void Drop(WORD handle) {
  Source* s = Find(handle);
  if (!s) return;
  FreeAll(handle, s->info, &s->retired);
  FreeAll(handle, s->info, &s->records);
  auto v = g_views.find(s->view);
  // Dropping a superseded source must not clear the newer one that the view now shows.
  if (v != g_views.end() && v->second.current == handle) v->second.current = 0;
  g_sources.erase(handle);
}

// Frees what the view's earlier loads and refreshes left behind.
void FreeSuperseded(HWND view) {
  // Handles are gathered first because Drop erases from the map that this loop walks.
  std::vector<WORD> old;
  for (auto& [h, s] : g_sources) {
    if (s.view != view) continue;
    if (s.superseded) old.push_back(h);
    FreeAll(h, s.info, &s.retired);
  }
  for (WORD h : old) Drop(h);
}

LRESULT ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = g_views.find(hwnd);
  WNDPROC old = it == g_views.end() ? DefWindowProc : it->second.oldProc;
  // The window's own procedure runs first, so on WM_NCDESTROY it has finished before the records
  // go.
  LRESULT r = CallWindowProc(old, hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    std::vector<WORD> mine;
    for (auto& [h, s] : g_sources)
      if (s.view == hwnd) mine.push_back(h);
    for (WORD h : mine) Drop(h);
    g_views.erase(hwnd);
  }
  return r;
}

// Tells the view's table windows which source they show.
void TellTables(HWND view, WORD source) {
  // Only direct children are asked, and class names compare without regard to case. A source of 0
  // tells them they have none.
  for (HWND c = GetWindow(view, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "";
    GetClassName(c, cls, sizeof cls);
    if (lstrcmpi(cls, TABDATA_TABLE_CLASS) == 0)
      SendMessage(c, TABDATA_MSG_SETDATASOURCE, 0, LPARAM(source));
  }
}

// Handles count up and wrap: after 65535 the counter is 0, which means "no source" and is skipped,
// as is any handle still in use.
WORD NewHandle() {
  while (g_next == 0 || g_sources.count(g_next)) ++g_next;
  return g_next++;
}

}  // namespace

WORD TabDataLoad(HWND view, void* info) {
  if (!info || !IsWindow(view) || win16::ShouldFail("TabDataLoad")) return 0;
  // Stopping at 65534 sources leaves one of the 65535 non-zero handles free; with none free, the
  // search in NewHandle would not end.
  if (g_sources.size() >= 0xFFFE) return 0;
  Source s;
  memcpy(&s.info, info, sizeof s.info);
  s.view = view;
  // The source is still a local here, so a failed open leaves the view's current source, its
  // tables and the handle counter untouched.
  if (!Read(&s.info, &s.records)) return 0;
  View& v = g_views[view];
  // Subclass once per view. A second time would store ViewProc as its own oldProc, and every
  // message would then recurse without end.
  if (!v.oldProc) {
    v.oldProc = reinterpret_cast<WNDPROC>(GetWindowLong(view, GWL_WNDPROC));
    SetWindowLong(view, GWL_WNDPROC, reinterpret_cast<LPARAM>(&ViewProc));
  }
  if (Source* prev = Find(v.current)) prev->superseded = true;
  WORD handle = NewHandle();
  g_sources[handle] = std::move(s);
  v.current = handle;
  // Sent, not posted, so the tables know the new source before the view handles the loaded
  // message.
  TellTables(view, handle);
  PostMessage(view, TABDATA_MSG_LOADED, handle, 0);
  return handle;
}

LONG TabDataEnumerate(HWND view, WORD source, TABDATAENUMPROC callback, LPARAM user) {
  Source* s = Find(source);
  if (!s || !callback) return 0;
  // Only enumerating a live source under its own view frees the old records, as the table has been
  // emptied by then. Walking a superseded source, or passing another view, frees nothing.
  if (s->view == view && !s->superseded) FreeSuperseded(view);
  // The free procedures may have unloaded this source meanwhile.
  s = Find(source);
  if (!s) return 0;
  std::vector<Record> recs = s->records;  // the callback may call us
  LONG n = 0;
  for (const Record& r : recs) {
    // Counted before the callback answers, so a stop at the first record returns 1.
    ++n;
    if (callback(source, r.data, r.size, user) != 0) break;
  }
  return n;
}

DWORD TabDataGetRecordCount(HWND, WORD source) {
  Source* s = Find(source);
  return s ? DWORD(s->records.size()) : 0;
}

WORD TabDataGetParam(HWND, WORD source) {
  Source* s = Find(source);
  return s ? s->info.param : 0;
}

LONG TabDataRefresh(HWND view, WORD source) {
  Source* s = Find(source);
  if (!s || win16::ShouldFail("TabDataRefresh")) return 0xFFFF;
  std::vector<Record> fresh;
  if (!Read(&s->info, &fresh)) return 0xFFFF;
  s = Find(source);  // the procedures may have called us
  if (!s) return 0xFFFF;
  // Appended, not replaced: two refreshes with no enumeration between them leave both older sets
  // waiting here. The handle stays the same, so the tables need not be told.
  s->retired.insert(s->retired.end(), s->records.begin(), s->records.end());
  s->records = std::move(fresh);
  PostMessage(view ? view : s->view, TABDATA_MSG_LOADED, source, 0);
  return 0;
}

LONG TabDataUnload(HWND, WORD source) {
  Source* s = Find(source);
  if (!s) return 0xFFFF;
  HWND view = s->view;
  // Must be read before Drop, which clears the view's current source. Unloading a superseded
  // source leaves the tables on the newer one.
  bool current = TabDataGetViewSource(view) == source;
  Drop(source);
  if (current && IsWindow(view)) TellTables(view, 0);
  return 0;
}

WORD TabDataGetViewSource(HWND view) {
  auto it = g_views.find(view);
  return it == g_views.end() ? 0 : it->second.current;
}

HWND TabDataGetView(WORD source) {
  Source* s = Find(source);
  return s ? s->view : 0;
}

BOOL TabDataGetPath(WORD source, LPSTR out, WORD size) {
  Source* s = Find(source);
  if (!s || !out || size == 0) return FALSE;
  char path[TABDATA_PATH_SIZE];
  memcpy(path, s->info.path, sizeof path);
  // The caller's path may fill all 261 bytes without a NUL. The copy below then cuts to the
  // buffer: 8 bytes receive "C:\DATA" and its NUL.
  path[sizeof path - 1] = 0;
  lstrcpyn(out, path, size);
  return TRUE;
}

BOOL TabDataOwnsRecord(WORD source, const void* record, WORD* size) {
  Source* s = Find(source);
  if (!s || !record) return FALSE;
  // The view's table may still show a superseded load's rows until it
  // refills: those resolve through the source that replaced them.
  for (const auto& [h, other] : g_sources) {
    // Other sources count only when they belong to the same view and are superseded. Only pointers
    // are compared, so record itself is never read.
    if (h != source && (other.view != s->view || !other.superseded)) continue;
    for (const auto* list : {&other.records, &other.retired})
      for (const Record& r : *list)
        if (r.data == record) {
          if (size) *size = r.size;
          return TRUE;
        }
  }
  return FALSE;
}

LPVOID TabDataGetRecord(WORD source, DWORD index, WORD* size) {
  Source* s = Find(source);
  if (!s || index >= s->records.size()) return nullptr;
  if (size) *size = s->records[index].size;
  return s->records[index].data;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(0, "TabDataLoad", TabDataLoad, "wwp")
WIN16_EXPORT(0, "TabDataEnumerate", TabDataEnumerate, "lwwfq")
WIN16_EXPORT(0, "TabDataGetRecordCount", TabDataGetRecordCount, "dww")
WIN16_EXPORT(0, "TabDataGetParam", TabDataGetParam, "www")
WIN16_EXPORT(0, "TabDataRefresh", TabDataRefresh, "lww")
WIN16_EXPORT(0, "TabDataUnload", TabDataUnload, "lww")
WIN16_EXPORT(0, "TabDataGetViewSource", TabDataGetViewSource, "ww")
WIN16_EXPORT(0, "TabDataGetView", TabDataGetView, "ww")
WIN16_EXPORT(0, "TabDataGetPath", TabDataGetPath, "iwpw")
WIN16_EXPORT(0, "TabDataOwnsRecord", TabDataOwnsRecord, "iwpp")
WIN16_EXPORT(0, "TabDataGetRecord", TabDataGetRecord, "pwdp")
WIN16_EXPORTS_END
