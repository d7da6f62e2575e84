// What a modal rule's actions do, acting on the window as a user would:
// controls are found among the modal window's descendants (the shown page
// of a sheet first), auto buttons are clicked, list items are chosen as a
// plain click chooses them, and the parent hears what it would hear.
#include <algorithm>
#include <deque>

#include "sched/state.h"

namespace win16::modal {
namespace {

using Action = testing::Session::Action;

// More windows than any dialog holds: a bound against a corrupt tree.
constexpr size_t kMaxDescendants = 4096;

std::string ClassOf(HWND w) {
  char buf[64] = "";
  ::GetClassName(w, buf, sizeof buf);
  buf[sizeof buf - 1] = '\0';
  return buf;
}

bool IsClass(HWND w, const char* name) { return ::lstrcmpi(ClassOf(w).c_str(), name) == 0; }

std::string TextOf(HWND w) {
  char buf[512] = "";
  ::GetWindowText(w, buf, sizeof buf);
  buf[sizeof buf - 1] = '\0';
  return buf;
}

DWORD StyleOf(HWND w) { return DWORD(::GetWindowLong(w, GWL_STYLE)); }

// Descendants of `root`, nearest first.
std::vector<HWND> Descendants(HWND root) {
  std::vector<HWND> out;
  std::deque<HWND> todo{root};
  while (!todo.empty() && out.size() < kMaxDescendants) {
    HWND w = todo.front();
    todo.pop_front();
    for (HWND c = ::GetWindow(w, GW_CHILD); c && out.size() < kMaxDescendants;
         c = ::GetWindow(c, GW_HWNDNEXT)) {
      out.push_back(c);
      todo.push_back(c);
    }
  }
  return out;
}

// Shown inside `root`: it and its parents up to root carry WS_VISIBLE (the
// modal window itself may not be on screen yet).
bool ShownIn(HWND root, HWND w) {
  for (int depth = 0; w && w != root && depth < 64; ++depth, w = ::GetParent(w))
    if (!(StyleOf(w) & WS_VISIBLE)) return false;
  return true;
}

// The innermost page (a child dialog) that holds `w` below root; 0 if none.
HWND PageOf(HWND root, HWND w) {
  for (int depth = 0; w && w != root && depth < 64; ++depth, w = ::GetParent(w))
    if (res::DialogTemplateOf(w, nullptr)) return w;
  return 0;
}

// The control with `id`: on a shown page first, then outside any page,
// then on a hidden page.
HWND FindControl(HWND root, int id) {
  HWND best = 0;
  int bestRank = 3;
  for (HWND w : Descendants(root)) {
    if (int(uint16_t(::GetWindowWord(w, GWW_ID))) != int(uint16_t(id))) continue;
    HWND page = PageOf(root, ::GetParent(w));
    int rank = !page ? 1 : ShownIn(root, page) ? 0 : 2;
    if (rank < bestRank) {
      best = w;
      bestRank = rank;
    }
  }
  return best;
}

void Command(HWND ctl, int id, UINT code) {
  HWND parent = ::GetParent(ctl);
  ::SendMessage(parent, WM_COMMAND, WPARAM(uint16_t(id)), MAKELPARAM(ctl, code));
}

// A click by the space key: auto buttons toggle and radios clear their group.
void Click(HWND button) {
  ::SendMessage(button, WM_KEYDOWN, VK_SPACE, 0);
  ::SendMessage(button, WM_KEYUP, VK_SPACE, 0);
}

void CheckButton(HWND ctl, int id, bool check) {
  UINT type = IsClass(ctl, "BUTTON") ? UINT(StyleOf(ctl) & 0x0F) : UINT(0xFFFF);
  UINT want = check ? BST_CHECKED : BST_UNCHECKED;
  if (type == BS_AUTORADIOBUTTON && check) {
    Click(ctl);
    return;
  }
  if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE) {
    // Up to one round of the three states.
    for (int k = 0; k < 3 && UINT(::SendMessage(ctl, BM_GETCHECK, 0, 0)) != want; ++k) Click(ctl);
    return;
  }
  // A button its owner checks itself (or an auto radio to clear, which no
  // click can do): the state, then the click's notification.
  ::SendMessage(ctl, BM_SETCHECK, want, 0);
  Command(ctl, id, BN_CLICKED);
}

// The item whose text equals `text` (case-insensitive), else the first
// that starts with it; -1 when none.
int FindItem(HWND ctl, bool combo, const std::string& text) {
  LPARAM key = LPARAM(reinterpret_cast<intptr_t>(text.c_str()));
  LRESULT i = ::SendMessage(ctl, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, WPARAM(-1), key);
  if (i < 0) i = ::SendMessage(ctl, combo ? CB_FINDSTRING : LB_FINDSTRING, WPARAM(-1), key);
  return i < 0 ? -1 : int(i);
}

// A plain click on item i of a list that selects several: it alone ends
// up selected, with the caret and (extended lists) the anchor on it.
void ClickListItem(HWND list, int i) {
  if (StyleOf(list) & LBS_MULTIPLESEL)  // a click there toggles
    ::SendMessage(list, LB_SETSEL, FALSE, MAKELPARAM(0xFFFF, 0));
  ::SendMessage(list, LB_SETCARETINDEX, WPARAM(i), 0);  // scrolls it into view
  RECT r{};
  ::SendMessage(list, LB_GETITEMRECT, WPARAM(i), LPARAM(reinterpret_cast<intptr_t>(&r)));
  LPARAM at = MAKELPARAM(r.left + 1, r.top + std::max(0, (r.bottom - r.top) / 2));
  ::SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessage(list, WM_LBUTTONUP, 0, at);
}

void Choose(const Info& info, HWND ctl, const Action& a) {
  bool combo = IsClass(ctl, "COMBOBOX");
  bool list = IsClass(ctl, "LISTBOX");
  if (!combo && !list) {
    // A control of the program's own class gets the list's message.
    ::SendMessage(ctl, LB_SELECTSTRING, WPARAM(0xFFFF),
                  LPARAM(reinterpret_cast<intptr_t>(a.text.c_str())));
    Command(ctl, a.controlId, LBN_SELCHANGE);
    return;
  }
  int i = FindItem(ctl, combo, a.text);
  if (i < 0) {
    sched::RecordFailure("rule: no item \"" + a.text + "\" in control " +
                         std::to_string(a.controlId) + " of " + Describe(info));
    return;
  }
  if (combo) {
    ::SendMessage(ctl, CB_SETCURSEL, WPARAM(i), 0);
    Command(ctl, a.controlId, CBN_SELCHANGE);
    return;
  }
  bool notifies = StyleOf(ctl) & LBS_NOTIFY;
  if (StyleOf(ctl) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
    ClickListItem(ctl, i);
    if (notifies) return;  // the click told the parent already
  } else {
    ::SendMessage(ctl, LB_SETCURSEL, WPARAM(i), 0);
  }
  // The parent hears the change as from a click, whatever the style.
  Command(ctl, a.controlId, LBN_SELCHANGE);
}

}  // namespace

std::vector<HWND> ShownPages(HWND window) {
  std::vector<HWND> pages;
  if (!window) return pages;
  for (HWND w : Descendants(window))
    if (res::DialogTemplateOf(w, nullptr) && ShownIn(window, w)) pages.push_back(w);
  return pages;
}

std::string StaticTexts(HWND window) {
  std::string text;
  if (!window) return text;
  for (HWND w : Descendants(window)) {
    if (!IsClass(w, "STATIC") || (StyleOf(w) & 0x0F) == SS_ICON || !ShownIn(window, w)) continue;
    std::string t = TextOf(w);
    if (t.empty()) continue;
    if (!text.empty()) text += '\n';
    text += t;
  }
  return text;
}

void Perform(const Info& info, const Action& a) {
  HWND window = info.window;
  // In a menu loop "choose" means a menu item by its text.
  if (info.kind == Kind::Menu && a.type == Action::Type::Choose) {
    res::ChooseMenuItem(window, a.text);
    return;
  }
  if (a.type == Action::Type::Call) {
    if (a.call) a.call(window);
    return;
  }
  HWND ctl = FindControl(window, a.controlId);
  if (a.type == Action::Type::Press) {
    // A button on a page tells the page; without a control (a message
    // box's answer) the modal window hears the command.
    if (ctl && ::GetParent(ctl) != window)
      Command(ctl, a.controlId, BN_CLICKED);
    else
      res::PressDialogButton(window, a.controlId);
    return;
  }
  if (!ctl) {
    sched::RecordFailure("rule: no control " + std::to_string(a.controlId) + " in " +
                         Describe(info));
    return;
  }
  switch (a.type) {
    case Action::Type::SetText:
      ::SetWindowText(ctl, a.text.c_str());
      break;
    case Action::Type::Check:
    case Action::Type::Uncheck:
      CheckButton(ctl, a.controlId, a.type == Action::Type::Check);
      break;
    case Action::Type::Choose:
      Choose(info, ctl, a);
      break;
    default:
      break;
  }
}

}  // namespace win16::modal
