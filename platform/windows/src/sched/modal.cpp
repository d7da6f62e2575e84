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

}  // namespace

std::string Describe(const Info& info) {
  std::string d = std::string(KindName(info.kind)) +
                  " template=" + std::to_string(info.templateId) + " caption=\"" + info.caption +
                  "\"";
  if (!info.text.empty()) d += " text=\"" + info.text + "\"";
  if (info.window) {
    for (HWND page : ShownPages(info.window)) {
      int id = -1;
      res::DialogTemplateOf(page, &id);
      d += " page=" + std::to_string(id);
    }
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

namespace {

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

// A rule's dialogId names the modal window's template or that of a page
// shown inside it. *through gets the window it matched by: 0 for the modal
// window itself, else the page.
bool RuleMatches(const testing::Session::Rule& r, const Info& info,
                 const std::vector<std::pair<HWND, int>>& pages,
                 const std::set<std::pair<size_t, HWND>>& applied, size_t index, HWND* through) {
  if (!r.caption.empty() && r.caption != info.caption) return false;
  if (!r.textContains.empty() && info.text.find(r.textContains) == std::string::npos) return false;
  if (r.messageBoxOnly && info.kind != Kind::MessageBox) return false;
  if (r.dialogId == -1 || r.dialogId == info.templateId) {
    *through = 0;
    if (!applied.count({index, 0})) return true;
  }
  for (const auto& [page, id] : pages) {
    if (id != r.dialogId || applied.count({index, page})) continue;
    *through = page;
    return true;
  }
  return false;
}

// Markers in a window's applied set beside the rules' own entries.
constexpr size_t kSeen = SIZE_MAX - 1;
constexpr size_t kDefaultPolicy = SIZE_MAX;

}  // namespace

bool Idle(const Info& base) {
  sched::State* s = S();
  if (!s) return false;
  Info info = base;
  // A dialog's text is what its static controls say.
  if (info.kind == Kind::Dialog && info.text.empty()) info.text = StaticTexts(info.window);
  std::vector<std::pair<HWND, int>> pages;
  for (HWND page : ShownPages(info.window)) {
    int id = -1;
    res::DialogTemplateOf(page, &id);
    pages.emplace_back(page, id);
  }
  auto& applied = s->rulesApplied[info.window];
  bool firstLook = applied.empty();
  if (firstLook) {
    applied.insert({kSeen, 0});
    s->modalsSeen.push_back(testing::Session::ModalSeen{
        KindName(info.kind), info.templateId, info.caption, info.text, info.style, false});
  }
  // A rule acts once per appearance of a window, or of a page inside it; a
  // window still waiting after its rules ran looks for the next one that
  // matches, and a page shown later is looked at again.
  for (size_t i = 0; i < s->rules.size(); ++i) {
    sched::ModalRuleState& rs = s->rules[i];
    HWND through = 0;
    if (!RuleMatches(rs.rule, info, pages, applied, i, &through)) continue;
    if (rs.rule.times > 0 && rs.used >= rs.rule.times) continue;
    ++rs.used;
    applied.insert({i, through});
    if (firstLook && !s->modalsSeen.empty()) s->modalsSeen.back().answered = true;
    // Copy: an action may run a nested modal that changes the rules.
    std::vector<Action> actions = rs.rule.actions;
    for (const Action& a : actions) Perform(info, a);
    sched::NoteActivity();
    return true;
  }
  if (s->defaultModalPolicy) {
    if (applied.count({kDefaultPolicy, 0})) return false;
    applied.insert({kDefaultPolicy, 0});
    if (firstLook && !s->modalsSeen.empty()) s->modalsSeen.back().answered = true;
    if (info.kind == Kind::MessageBox) {
      std::fprintf(stderr, "%s: %s\n", info.caption.c_str(), info.text.c_str());
      res::PressDialogButton(info.window, DefaultButton(info.style));
    } else {
      std::fprintf(stderr, "%s\n", Describe(info).c_str());
      // Cancel, as Escape would; a dialog without a Cancel button takes its
      // default button, as Enter would, so a one-button box never waits.
      int button = IDCANCEL;
      if (!::GetDlgItem(info.window, IDCANCEL)) {
        LRESULT def = SendMessage(info.window, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID) button = LOWORD(def);
      }
      res::PressDialogButton(info.window, button);
    }
    sched::NoteActivity();
    return true;
  }
  sched::RecordFailure("unanswered " + Describe(info));
  s->rulesApplied.erase(info.window);
  return false;
}

}  // namespace win16::modal
