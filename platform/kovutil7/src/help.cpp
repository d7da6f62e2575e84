// The help service: help records per window, the current context, and
// WinHelp for everything shown.
#include <cstring>
#include <map>

#include "kovutil7.h"

namespace {

// Remembers which help file and context table belong to which window and turns help requests into
// WinHelp calls. The entry points all work on one shared state. A request to show a context looks
// for the window's own record, then the current one, then the default, maps the id through a table
// and keeps the result as the current context. Without a record or a file name from the caller,
// such a request returns FALSE.
constexpr WORD kHowToUseHelp = 15365;
constexpr WORD kSearchForHelpOn = 15368;
// A table is a caller's pointer with no length: scan no further than this.
constexpr int kMaxTableRows = 1024;

struct HelpState {
  bool haveDefault = false;
  KOVHELPINFO defaultRecord{};
  bool haveCurrent = false;
  KOVHELPINFO current{};
  std::map<HWND, KOVHELPINFO> windows;
  WORD context = 0;
  WORD second = 0;
};

HelpState& State() {
  static HelpState s;
  return s;
}

// A record with a terminated file name, whatever the caller passed.
KOVHELPINFO Copy(const KOVHELPINFO& r) {
  // Only the address in tail.contextTable is copied, not the rows, so the caller's table must stay
  // in place as long as a record naming it is in use.
  KOVHELPINFO c = r;
  c.helpFile[sizeof(c.helpFile) - 1] = 0;
  return c;
}

const KOVHELPCONTEXT* TableOf(const KOVHELPINFO* r) {
  return r != nullptr && r->statusTray != 0 ? r->tail.contextTable : nullptr;
}

// The first row with a matching id wins: with {100, 7, 0} before the zero row, 100 gives 7 and 200
// stays 200. A row ends the scan only when all three words are zero.
WORD Map(const KOVHELPCONTEXT* table, WORD value) {
  if (table == nullptr) return value;
  for (int i = 0; i < kMaxTableRows; ++i) {
    KOVHELPCONTEXT row;
    std::memcpy(&row, &table[i], sizeof(row));
    if (row.id == 0 && row.context == 0 && row.reserved == 0) break;
    if (row.id == value) return row.context;
  }
  return value;
}

// The result points into the shared state, so it holds only until that record is replaced or
// erased.
const KOVHELPINFO* RecordFor(HWND window) {
  HelpState& s = State();
  auto it = s.windows.find(window);
  if (it != s.windows.end()) return &it->second;
  if (s.haveCurrent) return &s.current;
  if (s.haveDefault) return &s.defaultRecord;
  return nullptr;
}

BOOL Show(HWND window, const char* file, WORD context) {
  if (file == nullptr || file[0] == 0) return FALSE;
  // Recorded whatever WinHelp then returns, but not when there is no file name.
  State().context = context;
  if (context == 0) return WinHelp(window, file, HELP_CONTENTS, 0);
  return WinHelp(window, file, HELP_CONTEXT, LPARAM(context));
}

}  // namespace

KOVUTIL7_API void KovUtilHelpSetDefaultFile(const KOVHELPINFO* record) {
  if (record == nullptr) return;
  HelpState& s = State();
  s.defaultRecord = Copy(*record);
  s.haveDefault = true;
  // The first default doubles as the current record, so KovUtilHelpSetContext can use its table; a
  // current record already set is kept.
  if (!s.haveCurrent) {
    s.current = s.defaultRecord;
    s.haveCurrent = true;
  }
}

KOVUTIL7_API void KovUtilHelpSetFile(HWND window, const KOVHELPINFO* record) {
  if (record == nullptr) return;
  HelpState& s = State();
  s.current = Copy(*record);
  s.haveCurrent = true;
  if (window != 0) s.windows[window] = s.current;
}

KOVUTIL7_API WORD KovUtilHelpSetContext(WORD context, WORD second) {
  HelpState& s = State();
  s.context = Map(TableOf(s.haveCurrent ? &s.current : nullptr), context);
  s.second = second;
  return s.context;
}

KOVUTIL7_API BOOL KovUtilHelpShowContext(HWND window, WORD context) {
  const KOVHELPINFO* r = RecordFor(window);
  if (r == nullptr) return FALSE;
  return Show(window, r->helpFile, Map(TableOf(r), context));
}

KOVUTIL7_API BOOL KovUtilHelpShow(HWND window, LPCSTR helpFile, const KOVHELPCONTEXT* table,
                                  WORD context, WORD second) {
  const KOVHELPINFO* r = RecordFor(window);
  if (helpFile == nullptr) helpFile = r ? r->helpFile : nullptr;
  if (table == nullptr) table = TableOf(r);
  State().second = second;
  // The stored context has been mapped already and is shown as it is: a stored 7 must not be taken
  // for an id 7 and mapped again.
  return Show(window, helpFile, context == 0 ? State().context : Map(table, context));
}

KOVUTIL7_API BOOL KovUtilHelpMenuCommand(HWND window, WORD id) {
  const KOVHELPINFO* r = RecordFor(window);
  const char* file = r ? r->helpFile : "";
  if (id == kHowToUseHelp) return WinHelp(window, file, HELP_HELPONHELP, 0);
  if (id == kSearchForHelpOn) {
    static const char kEmptyKey[] = "";
    return WinHelp(window, file, HELP_PARTIALKEY, LPARAM(kEmptyKey));
  }
  return FALSE;
}

KOVUTIL7_API void KovUtilHelpDone(HWND window) {
  HelpState& s = State();
  const KOVHELPINFO* r = RecordFor(window);
  if (r != nullptr && r->helpFile[0] != 0) WinHelp(window, r->helpFile, HELP_QUIT, 0);
  // Erased last, because r may point at this very entry. The current record is a separate copy and
  // stays.
  s.windows.erase(window);
}

KOVUTIL7_API WORD KovUtilHelpGetCurrent(LPSTR file, int16_t size, WORD* second) {
  HelpState& s = State();
  if (file != nullptr && size > 0) lstrcpyn(file, s.haveCurrent ? s.current.helpFile : "", size);
  if (second != nullptr) *second = s.second;
  return s.context;
}
