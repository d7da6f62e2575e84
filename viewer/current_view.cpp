// The Current View dialog: the viewer of one window, or the default viewer.
#include <map>

#include "engine.h"
#include "kovgui7.h"
#include "kovutil7.h"

namespace vwr {
namespace {

// Runs a modal list of viewer descriptions, or a page of another dialog, and applies the viewer
// picked. The dialog procedure finds its state by window handle in a map that Init fills and
// Finish or WM_DESTROY empties. Init fills the list and marks the starting viewer. Finish turns
// the selected text back into a parser atom and either sends it to the window (kind 1) or writes
// it to the ini file and reloads the tables (kind 2). The starting atom is held as one global
// reference, to be dropped exactly once.
constexpr int kDialog = 24300;
constexpr int kList = 101;
constexpr int kLabel = 103;
constexpr int kPageText = 104;
constexpr int kHelp = 19999;
constexpr int kFocusList = 42;
constexpr WORD kHelpDefault = 25430;
constexpr WORD kHelpCurrent = 25440;

std::map<HWND, VWRSELECTINFO*>& Dialogs() {
  static std::map<HWND, VWRSELECTINFO*> dialogs;
  return dialogs;
}

WORD HelpContext(const VWRSELECTINFO* info) {
  return info->kind == 2 ? kHelpDefault : kHelpCurrent;
}

// The pairs of the parser list.
std::vector<VWRATOMPAIR> Parsers() {
  std::vector<VWRATOMPAIR> out;
  if (!E().parserList) return out;
  auto* list = static_cast<const VWRATOMPAIR*>(GlobalLock(E().parserList));
  // The list ends at the first pair with a zero atom, or after 255 pairs.
  for (size_t i = 0; i < 255 && list[i].first; ++i) out.push_back(list[i]);
  GlobalUnlock(E().parserList);
  return out;
}

void Init(HWND dialog, VWRSELECTINFO* info) {
  Dialogs()[dialog] = info;
  if (!info->page) KovGuiCenterDialog(dialog, 0);
  ATOM start = 0;
  if (info->kind == 1) {
    SetWindowText(dialog, LoadText(kStrSetCurrent));
    SetDlgItemText(dialog, kLabel, LoadText(kStrCurrentLabel));
    SetDlgItemText(dialog, kPageText, LoadText(kStrCurrentPage));
    // Without a live window the start stays 0, which matches no pair, so nothing is preselected.
    if (IsWindow(info->window)) start = ATOM(SendMessage(info->window, VWRM_GETPARSER, 0, 0));
  } else {
    SetWindowText(dialog, LoadText(kStrSetDefault));
    SetDlgItemText(dialog, kLabel, LoadText(kStrDefaultLabel));
    SetDlgItemText(dialog, kPageText, LoadText(kStrDefaultPage));
    bool found;
    std::string ini = IniPath(&found);
    char fallback[32], name[261] = {};
    wsprintf(fallback, LoadText(kStrDefaultParser), "7");
    GetPrivateProfileString(Text(kStrDefaults).c_str(), Text(kStrDefaultViewer).c_str(), fallback,
                            name, sizeof name, ini.c_str());
    // Adding the name takes a reference, which Finish or WM_DESTROY gives back.
    start = GlobalAddAtom(name);
  }
  info->start = info->chosen = start;
  std::string selected;
  for (const VWRATOMPAIR& p : Parsers()) {
    std::string description = AtomName(p.second);
    SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, LPARAM(description.c_str()));
    if (p.first == start) selected = description;
  }
  int count = int(SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0));
  // The row is looked up by its text, since the list box may not keep the order of adding. Texts
  // of 260 characters or more are skipped, as they would not fit with their terminator.
  for (int i = 0; i < count && !selected.empty(); ++i) {
    char text[260] = {};
    if (SendDlgItemMessage(dialog, kList, LB_GETTEXTLEN, i, 0) >= LRESULT(sizeof text)) continue;
    SendDlgItemMessage(dialog, kList, LB_GETTEXT, i, LPARAM(text));
    if (selected == text) SendDlgItemMessage(dialog, kList, LB_SETCURSEL, i, 0);
  }
  // Posted, not called, so that it runs after the dialog manager has set its own initial focus.
  if (!info->page) PostMessage(dialog, WM_COMMAND, kFocusList, 0);
}

void Finish(HWND dialog, VWRSELECTINFO* info, bool withSelection) {
  ATOM result = info->start;
  LRESULT sel = withSelection ? SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0) : LB_ERR;
  char text[260] = {};
  if (sel != LB_ERR &&
      SendDlgItemMessage(dialog, kList, LB_GETTEXTLEN, sel, 0) < LRESULT(sizeof text)) {
    SendDlgItemMessage(dialog, kList, LB_GETTEXT, sel, LPARAM(text));
    ATOM description = GlobalFindAtom(text);
    ATOM parser = 0;
    for (const VWRATOMPAIR& p : Parsers())
      if (description && p.second == description) parser = p.first;  // the last one wins
    if (parser) {
      // The new reference is taken before the old one is dropped, so picking the same viewer again
      // gives the same atom value and the comparison below sees no change.
      result = GlobalAddAtom(AtomName(parser).c_str());
      if (info->start) GlobalDeleteAtom(info->start);
    }
  }
  // Cancel, no selection and an unchanged choice all end here. With the same viewer picked, the
  // count went up one and down one above, and this delete drops the reference the start held; 0
  // then means no change.
  if (result == info->start) {
    if (result) GlobalDeleteAtom(result);
    result = 0;
  }
  if (result && info->kind == 2) {
    bool found;
    std::string ini = IniPath(&found);
    if (found)
      WritePrivateProfileString(Text(kStrDefaults).c_str(), Text(kStrDefaultViewer).c_str(),
                                AtomName(result).c_str(), ini.c_str());
    // The tables are reloaded only after the ini file is written, so that they are read with the
    // new default in place.
    FreeTables();
    LoadTables();
    GlobalDeleteAtom(result);
  } else if (result && info->kind == 1) {
    SendMessage(info->window, VWRM_CHANGEVIEWER, result, 0);
  }
  info->chosen = 0;
  // The entry goes before the dialog ends, so WM_DESTROY finds none and cannot delete the start
  // atom a second time.
  Dialogs().erase(dialog);
  if (info->page)
    KovGuiEndPageDialog(dialog, int16_t(result));
  else
    EndDialog(dialog, result);
}

}  // namespace

WORD RunCurrentViewDialog(HWND owner, HWND window, WORD kind) {
  LoadTables();
  if (!E().fileMap) {
    bool found;
    std::string ini = IniPath(&found);
    return Report(owner, kWarnCorrupt, 1, 4, Text(kStrFileMap).c_str(), ini.c_str());
  }
  // This can live on the stack because DialogBoxParam returns only once the dialog has ended.
  VWRSELECTINFO info{window, 0, 0, kind, 0};
  int r = DialogBoxParam(E().instance, MAKEINTRESOURCE(kDialog), owner, VWRPARSERSELDLGPROC,
                         LPARAM(&info));
  if (r == -1) return Report(owner, kErrCreateDialog, 2, 4, "IDD_VWR_SELECT");
  return 0;
}

}  // namespace vwr

using namespace vwr;

KOVVWR7_API BOOL VWRPARSERSELDLGPROC(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    Init(dialog, reinterpret_cast<VWRSELECTINFO*>(lp));
    return TRUE;
  }
  auto it = Dialogs().find(dialog);
  // Messages that arrive before WM_INITDIALOG or after Finish have no entry and get default
  // handling.
  if (it == Dialogs().end()) return FALSE;
  VWRSELECTINFO* info = it->second;
  switch (msg) {
    case WM_ACTIVATE:
      if (wp) KovUtilHelpSetContext(HelpContext(info), 0);
      return FALSE;
    case WM_COMMAND:
      switch (wp) {
        case IDOK:
          Finish(dialog, info, true);
          return TRUE;
        case IDCANCEL:
          Finish(dialog, info, false);
          return TRUE;
        case kList:
          if (HIWORD(DWORD(lp)) == LBN_DBLCLK) Finish(dialog, info, true);
          return TRUE;
        case kHelp:
          KovUtilHelpShowContext(dialog, HelpContext(info));
          return TRUE;
        case kFocusList:
          SetFocus(GetDlgItem(dialog, kList));
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      Finish(dialog, info, false);
      return TRUE;
    case WM_DESTROY:
      // A page that another page's OK closed never finished: its start
      // atom goes with it.
      if (info->start) GlobalDeleteAtom(info->start);
      info->start = info->chosen = 0;
      Dialogs().erase(dialog);
      return FALSE;
  }
  return FALSE;
}

KOVVWR7_API WORD VWRSETDEFAULTPRS(HWND owner) { return RunCurrentViewDialog(owner, 0, 2); }
