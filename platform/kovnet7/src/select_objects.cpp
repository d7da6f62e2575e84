// KOVNET7's object selection: a modal dialog listing the objects of the
// session's directory file and the caller's own location, and the service
// function through which the caller offers and takes objects.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kovnet7.h"
#include "qconcmd.h"
#include "win16/dialog_template.h"

namespace {

constexpr int kAvailable = 101, kChosen = 102, kAdd = 103, kRemove = 104;
// Both ways into the chosen list keep to this cap: the service answers 0 to an offer beyond it,
// and the Add button passes over rows that no longer fit.
constexpr size_t kMostChosen = 500;

// Tells the service what a call means at this moment. It is set just before the callback that may
// use it; under None a service call gets 0.
enum class Question { None, Offer, Take };

struct Selection {
  NETSELECTOBJECTS* request;
  std::vector<NSO_OBJECT> available, chosen;
  Question asking = Question::None;
  HWND dialog = 0;
};

Selection* g_selection = nullptr;  // the dialog in progress (modal: one at a time)

// strnlen stops at `size`, so a field filled to its last byte, without a NUL, is not read past its
// end.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// The directory: lines "kind|name|location|site", kinds 1 server, 2
// group, 4 user, 7 workstation; kind k is listed when bit k-1 of either
// mask is set.
std::vector<NSO_OBJECT> ReadDirectory(WORD mask) {
  std::vector<NSO_OBJECT> out;
  OFSTRUCT of;
  HFILE f = OpenFile(KOVNET_DIRECTORY_FILE, &of, OF_READ);
  // Without a directory file the dialog still opens, listing at most the caller's location.
  if (f == HFILE_ERROR) return out;
  std::string text;
  char buf[512];
  UINT n;
  // _lread reports an error as -1, which passes the > 0 test because UINT is unsigned, so it is
  // tested apart. Reading stops at about 64 KB, and a line cut there is parsed as it stands.
  while ((n = _lread(f, buf, sizeof buf)) > 0 && n != UINT(-1) && text.size() < 65536)
    text.append(buf, n);
  _lclose(f);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
      parts.push_back(line.substr(from, bar - from));
    parts.push_back(line.substr(from));
    if (parts.size() < 2) continue;
    int kind = atoi(parts[0].c_str());
    // The range test comes before the shift, and it also drops lines whose kind is no number,
    // since atoi gives 0 for them. Kind 4 tests bit 3, so a mask of 0x002B lists it.
    if (kind < 1 || kind > 16 || !(mask & (1u << (kind - 1))) || parts[1].empty()) continue;
    NSO_OBJECT o = {};
    o.kind = WORD(kind);
    lstrcpyn(o.name, parts[1].c_str(), sizeof o.name);
    AnsiToOem(o.name, o.name);  // names come in OEM, as the network gives them
    if (parts.size() > 2) lstrcpyn(o.location, parts[2].c_str(), sizeof o.location);
    if (parts.size() > 3) lstrcpyn(o.siteId, parts[3].c_str(), sizeof o.siteId);
    out.push_back(o);
  }
  return out;
}

// A request without a callback counts as one that answered 0, so what `value` points to keeps its
// initial contents.
WORD Ask(NETSELECTOBJECTS* r, HWND window, WORD kind, LPARAM value) {
  return r->callback ? r->callback(window, kind, value, r) : 0;
}

// Fills the list anew in the order of `chosen`. The list box is not sorted, so row i is chosen[i],
// and Remove depends on that. The name is converted in a copy; the stored object keeps its OEM
// form.
void ShowChosen(Selection* s) {
  HWND list = GetDlgItem(s->dialog, kChosen);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const NSO_OBJECT& o : s->chosen) {
    char name[NSO_NAME_SIZE + 1] = "";
    memcpy(name, o.name, NSO_NAME_SIZE);
    OemToAnsi(name, name);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
}

// The callback's way back into the dialog's data. `value` counts only when taking, as the index of
// the object wanted.
WORD Service(WORD value, LPVOID record, NETSELECTOBJECTS* request) {
  Selection* s = g_selection;
  if (!s || !record || request != s->request) return 0;
  switch (s->asking) {
    case Question::Offer:
      if (s->chosen.size() >= kMostChosen) return 0;
      s->chosen.push_back(*static_cast<const NSO_OBJECT*>(record));
      return 1;
    case Question::Take:
      // The 0 past the end is how a caller finds it: with three objects chosen, 0 to 2 answer 1
      // and 3 answers 0.
      if (value >= s->chosen.size()) return 0;
      memcpy(record, &s->chosen[value], sizeof(NSO_OBJECT));
      return 1;
    default:
      return 0;
  }
}

BOOL SelectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  Selection* s = g_selection;
  if (!s) return FALSE;
  switch (message) {
    case WM_INITDIALOG: {
      s->dialog = dialog;
      HWND list = GetDlgItem(dialog, kAvailable);
      for (size_t i = 0; i < s->available.size(); ++i) {
        char name[NSO_NAME_SIZE + 1] = "";
        memcpy(name, s->available[i].name, NSO_NAME_SIZE);
        OemToAnsi(name, name);
        LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The list box sorts, and later names push earlier rows down, so a row number says nothing
        // about the object. The index into `available` travels with the row as its item data.
        SendMessage(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
      }
      s->asking = Question::Offer;
      Ask(s->request, dialog, NSO_CB_OFFERCHOSEN, 0);
      s->asking = Question::None;
      ShowChosen(s);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case kAdd: {
          HWND list = GetDlgItem(dialog, kAvailable);
          LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
          // The objects are copied and stay on the left, so adding one twice puts it in `chosen`
          // twice.
          for (LRESULT i = 0; i < count; ++i)
            if (SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0 && s->chosen.size() < kMostChosen)
              s->chosen.push_back(
                  s->available[size_t(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0))]);
          ShowChosen(s);
          return TRUE;
        }
        case kRemove: {
          HWND list = GetDlgItem(dialog, kChosen);
          // Goes from the last row to the first, because an erase moves only the objects behind
          // it. With rows 1 and 3 selected, erasing 3 first leaves 1 where it was.
          for (LRESULT i = SendMessage(list, LB_GETCOUNT, 0, 0) - 1; i >= 0; --i)
            if (SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0)
              s->chosen.erase(s->chosen.begin() + i);
          ShowChosen(s);
          return TRUE;
        }
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, wParam == IDOK);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

KOVNET7_API int16_t KovNetSelectObjects(NETSELECTOBJECTS* request) {
  if (!request || request->size != NETSELECTOBJECTS_SIZE || g_selection) return 0;
  Selection s;
  s.request = request;
  // Set before the first callback, but the service answers 0 until g_selection points to this
  // selection.
  request->service = Service;
  s.available = ReadDirectory(WORD(request->kindMask1 | request->kindMask2));
  // The caller's own location, described by its callback.
  NSO_OBJECT location = {};
  char directory[NSO_DATADIRECTORY_SIZE] = {};
  Ask(request, request->owner, NSO_CB_DESCRIBELOCATION, reinterpret_cast<LPARAM>(&location));
  Ask(request, request->owner, NSO_CB_DATADIRECTORY, reinterpret_cast<LPARAM>(directory));
  Ask(request, request->owner, NSO_CB_SITEID, reinterpret_cast<LPARAM>(&location));
  // The location is listed whatever the masks say, with its location text, cut to fit, as the name
  // shown.
  if (location.kind == NSO_KIND_LOCATION && location.location[0]) {
    std::string name = Field(location.location, sizeof location.location);
    lstrcpyn(location.name, name.c_str(), sizeof location.name);
    s.available.push_back(location);
  }
  std::string title = request->title ? Field(request->title, 255) : "Select Objects";
  win16::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 260, 120,
                                 title, 8, "MS Sans Serif");
  t.Item(6, 6, 100, 108, kAvailable,
         LBS_NOTIFY | LBS_SORT | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
         win16::kDlgListBox, "");
  t.Item(112, 20, 36, 14, kAdd, BS_PUSHBUTTON | WS_TABSTOP, win16::kDlgButton, "&Add >>");
  t.Item(112, 38, 36, 14, kRemove, BS_PUSHBUTTON | WS_TABSTOP, win16::kDlgButton, "<< &Remove");
  t.Item(154, 6, 100, 90, kChosen,
         LBS_NOTIFY | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, win16::kDlgListBox,
         "");
  t.Item(154, 100, 48, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, win16::kDlgButton, "OK");
  t.Item(206, 100, 48, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, win16::kDlgButton, "Cancel");
  // Must be set before the dialog is created, since WM_INITDIALOG arrives inside the next call and
  // SelectProc ignores messages without it.
  g_selection = &s;
  int ok = DialogBoxIndirectParam(request->instance, static_cast<const void*>(t.Data()),
                                  request->owner, SelectProc, 0);
  // The dialog gives 1 for OK, 0 for Cancel and -1 when it could not be created, so only a
  // positive value leads to taking.
  if (ok > 0) {
    s.asking = Question::Take;
    Ask(request, request->owner, NSO_CB_TAKESELECTION, 0);
  }
  // `s` is a local, so the pointer must be cleared before returning, yet not before the callback
  // above has taken its objects through the service.
  g_selection = nullptr;
  request->service = nullptr;  // valid only during the call
  return int16_t(ok > 0 ? 1 : 0);
}
