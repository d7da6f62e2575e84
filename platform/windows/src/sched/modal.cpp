// Modal loops ask here what to do when their task is idle: the harness's
// rules answer them, or (main job) the default policy. A modal that nothing
// answers is a test failure, never a hang.
#include <cstdio>

#include "sched/state.h"

namespace win16::modal {
namespace {

using sched::S;
using Action = testing::Session::Action;

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Dialog:
      return "dialog";
    case Kind::MessageBox:
      return "messagebox";
    case Kind::Menu:
      return "menu";
    case Kind::CommonDialog:
      return "commondialog";
  }
  return "dialog";
}

std::string WindowText(HWND w) {
  char buf[256] = "";
  if (w) ::GetWindowText(w, buf, sizeof buf);
  buf[sizeof buf - 1] = '\0';
  return buf;
}

bool IsComboBox(HWND w) {
  char buf[64] = "";
  ::GetClassName(w, buf, sizeof buf);
  buf[sizeof buf - 1] = '\0';
  return ::lstrcmpi(buf, "COMBOBOX") == 0;
}

std::string Describe(const Info& info) {
  std::string d = std::string(KindName(info.kind)) +
                  " template=" + std::to_string(info.templateId) + " caption=\"" + info.caption +
                  "\"";
  if (!info.text.empty()) d += " text=\"" + info.text + "\"";
  if (info.window) {
    std::vector<HWND> kids;
    ::EnumChildWindows(
        info.window,
        [](HWND w, LPARAM lp) -> BOOL {
          reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
          return TRUE;
        },
        LPARAM(reinterpret_cast<intptr_t>(&kids)));
    d += " controls:";
    for (HWND k : kids) {
      int id = int16_t(::GetWindowWord(k, GWW_ID));
      d += " [" + std::to_string(id) + " \"" + WindowText(k) + "\"]";
    }
  }
  return d;
}

void Perform(const Info& info, const Action& a) {
  HWND window = info.window;
  // In a menu loop "choose" means a menu item by its text.
  if (info.kind == Kind::Menu && a.type == Action::Type::Choose) {
    res::ChooseMenuItem(window, a.text);
    return;
  }
  switch (a.type) {
    case Action::Type::SetText:
      ::SetDlgItemText(window, a.controlId, a.text.c_str());
      break;
    case Action::Type::Check:
    case Action::Type::Uncheck:
      ::CheckDlgButton(window, a.controlId, a.type == Action::Type::Check ? BST_CHECKED : 0);
      res::PressDialogButton(window, a.controlId);
      break;
    case Action::Type::Choose: {
      HWND ctl = ::GetDlgItem(window, a.controlId);
      if (!ctl) break;
      LPARAM text = LPARAM(reinterpret_cast<intptr_t>(a.text.c_str()));
      bool combo = IsComboBox(ctl);
      SendMessage(ctl, combo ? CB_SELECTSTRING : LB_SELECTSTRING, WPARAM(0xFFFF), text);
      SendMessage(window, WM_COMMAND, WPARAM(a.controlId),
                  MAKELPARAM(ctl, combo ? CBN_SELCHANGE : LBN_SELCHANGE));
      break;
    }
    case Action::Type::Press:
      res::PressDialogButton(window, a.controlId);
      break;
    case Action::Type::Call:
      if (a.call) a.call(window);
      break;
  }
}

// The button a message box takes when its user just presses Enter.
int DefaultButton(UINT style) {
  static const int kButtons[][3] = {
      {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
  };
  unsigned type = style & MB_TYPEMASK;
  if (type > 5) type = 0;
  unsigned def = (style & MB_DEFMASK) >> 8;
  if (def > 2) def = 0;
  return kButtons[type][def];
}

bool RuleMatches(const testing::Session::Rule& r, const Info& info) {
  if (r.dialogId != -1 && r.dialogId != info.templateId) return false;
  if (!r.caption.empty() && r.caption != info.caption) return false;
  if (!r.textContains.empty() && info.text.find(r.textContains) == std::string::npos) return false;
  if (r.messageBoxOnly && info.kind != Kind::MessageBox) return false;
  return true;
}

}  // namespace

bool Idle(const Info& info) {
  sched::State* s = S();
  if (!s) return false;
  auto& applied = s->rulesApplied[info.window];
  bool firstLook = applied.empty();
  if (firstLook) {
    s->modalsSeen.push_back(testing::Session::ModalSeen{
        KindName(info.kind), info.templateId, info.caption, info.text, info.style, false});
  }
  // A rule acts once per appearance of a window; a window still waiting
  // after its rules ran looks for the next one that matches.
  for (size_t i = 0; i < s->rules.size(); ++i) {
    sched::ModalRuleState& rs = s->rules[i];
    if (applied.count(i) || !RuleMatches(rs.rule, info)) continue;
    if (rs.rule.times > 0 && rs.used >= rs.rule.times) continue;
    ++rs.used;
    applied.insert(i);
    if (firstLook && !s->modalsSeen.empty()) s->modalsSeen.back().answered = true;
    // Copy: an action may run a nested modal that changes the rules.
    std::vector<Action> actions = rs.rule.actions;
    for (const Action& a : actions) Perform(info, a);
    sched::NoteActivity();
    return true;
  }
  if (s->defaultModalPolicy) {
    if (applied.count(SIZE_MAX)) return false;
    applied.insert(SIZE_MAX);
    if (firstLook && !s->modalsSeen.empty()) s->modalsSeen.back().answered = true;
    if (info.kind == Kind::MessageBox) {
      std::fprintf(stderr, "%s: %s\n", info.caption.c_str(), info.text.c_str());
      res::PressDialogButton(info.window, DefaultButton(info.style));
    } else {
      std::fprintf(stderr, "%s\n", Describe(info).c_str());
      res::PressDialogButton(info.window, IDCANCEL);
    }
    sched::NoteActivity();
    return true;
  }
  sched::RecordFailure("unanswered " + Describe(info));
  s->rulesApplied.erase(info.window);
  return false;
}

}  // namespace win16::modal
