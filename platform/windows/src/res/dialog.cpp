// Dialog boxes: the template parser, the "#32770" class, modal and
// modeless dialogs, dialog keyboard handling, the Dlg* helpers and
// message boxes.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "internal/hooks.h"
#include "internal/unwind_steps.h"
#include "res/res_internal.h"
#include "windows.h"

namespace win16::res {

// ---- template parser --------------------------------------------------------
namespace {

// A cursor over n bytes that doesn't read past the end. A read that would overrun clears ok and
// returns zero or an empty string without moving pos. Nothing here sets ok back to true, so the
// parser can read a run of fields and test ok once.
struct Reader {
  const uint8_t* d;
  size_t n;
  size_t pos = 0;
  bool ok = true;
  uint8_t Byte() {
    if (pos + 1 > n) return ok = false, 0;
    return d[pos++];
  }
  uint16_t Word() {
    if (pos + 2 > n) return ok = false, 0;
    uint16_t v = resfmt::Get16(d + pos);
    pos += 2;
    return v;
  }
  uint32_t Dword() {
    if (pos + 4 > n) return ok = false, 0;
    uint32_t v = resfmt::Get32(d + pos);
    pos += 4;
    return v;
  }
  std::string Text() {
    if (pos >= n) return ok = false, std::string();
    // The terminator has to lie inside the data: with "OK" and its zero left, len is 2 and pos
    // moves by 3. If the bytes run out first, len reaches the end and the read fails.
    size_t len = strnlen(reinterpret_cast<const char*>(d + pos), n - pos);
    if (pos + len >= n) return ok = false, std::string();
    std::string s(reinterpret_cast<const char*>(d + pos), len);
    pos += len + 1;
    return s;
  }
  // 0 = none, 0xFF + WORD = id, else text.
  void NameOrId(bool* isId, uint16_t* id, std::string* text) {
    if (pos >= n) {
      ok = false;
      return;
    }
    // The 0xFF marker is stepped over before the id is read. A zero byte needs no case of its own:
    // Text() returns an empty string for it and moves past that one byte.
    if (d[pos] == 0xFF) {
      ++pos;
      *isId = true;
      *id = Word();
      return;
    }
    *isId = false;
    *text = Text();
  }
};

}  // namespace

// Reads the template strictly in stored order, since the position of each field depends on the
// length of those before it. False means null data, a numbered dialog class, an unknown or empty
// control class, or data that ends too soon; *out may then be partly filled.
bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out) {
  if (!data) return false;
  Reader r{data, size};
  *out = DialogTemplate();
  out->style = r.Dword();
  size_t count = r.Byte();
  // Positions and sizes are signed words, so 0xFFF6 becomes -10.
  out->x = int16_t(r.Word());
  out->y = int16_t(r.Word());
  out->cx = int16_t(r.Word());
  out->cy = int16_t(r.Word());
  r.NameOrId(&out->menuIsId, &out->menuId, &out->menuName);
  bool clsId = false;
  uint16_t clsNum = 0;
  r.NameOrId(&clsId, &clsNum, &out->className);
  if (clsId) return false;
  out->caption = r.Text();
  // The font fields are present only with DS_SETFONT. Reading them without the style would take
  // the first item's bytes for a point size.
  if (out->style & DS_SETFONT) {
    out->pointSize = r.Word();
    out->faceName = r.Text();
  }
  // The test of r.ok keeps a header that was cut short from being followed by a run of empty
  // items.
  for (size_t i = 0; i < count && r.ok; ++i) {
    DialogItem it;
    it.x = int16_t(r.Word());
    it.y = int16_t(r.Word());
    it.cx = int16_t(r.Word());
    it.cy = int16_t(r.Word());
    it.id = r.Word();
    it.style = r.Dword();
    // The class byte is looked at before it is consumed: with the base bit set it is an index into
    // the predefined classes, otherwise it is already the first letter of a class name that Text()
    // must see.
    if (r.pos < r.n && (r.d[r.pos] & resfmt::kClassByteBase)) {
      size_t c = size_t(r.Byte() - resfmt::kClassByteBase);
      if (c >= std::size(resfmt::kPredefinedClasses)) return false;
      it.className = resfmt::kPredefinedClasses[c];
    } else {
      it.className = r.Text();
      // A failed Text() also ends here, since it returns an empty string.
      if (it.className.empty()) return false;
    }
    r.NameOrId(&it.textIsId, &it.textId, &it.text);
    size_t extra = r.Byte();
    // The length is checked before the range is formed, so the copy below stays within the data.
    if (!r.ok || r.pos + extra > r.n) return false;
    it.extra.assign(r.d + r.pos, r.d + r.pos + extra);
    r.pos += extra;
    out->items.push_back(std::move(it));
  }
  // Catches a header that was cut short when the item count is zero and the loop never ran.
  return r.ok;
}

// ---- dialog state -----------------------------------------------------------------
namespace {

// What the dialog code remembers for one window. CreateFromTemplate adds the entry once the window
// exists, and OnDialogDestroyed removes it at WM_NCDESTROY.
struct DlgState {
  HFONT font = 0;
  // True when the font was made from the template; it is then deleted with the dialog. A font that
  // came by WM_SETFONT is left alone.
  bool ownFont = false;
  // Pixel size that 4 horizontal and 8 vertical dialog units stand for.
  int baseX = 8, baseY = 16;
  UINT defId = 0;  // 0 = none set: look for a BS_DEFPUSHBUTTON
  bool modal = false;
  // Set by EndDialog. The window still exists at that point; the modal loop sees the flag and
  // leaves.
  bool ended = false;
  int result = 0;
  HWND owner = 0;
  HWND focus = 0;  // saved focus while inactive
  // Stays -1 for dialogs made from a template in memory and for message boxes.
  int templateId = -1;
};

// Pointers into the map survive the insertion of other dialogs but not the erasure of their own
// entry. Any message sent may destroy the dialog, so look the state up again after a send.
std::map<HWND, DlgState>& States() {
  static std::map<HWND, DlgState> m;
  return m;
}
// Null for a window that is not a dialog and for one already destroyed.
DlgState* State(HWND h) {
  auto it = States().find(h);
  return it == States().end() ? nullptr : &it->second;
}

bool IsDialogWindow(HWND h) { return State(h) != nullptr; }

// Takes the base units from the System font's average width and height, with 8 by 16 when the
// metrics can't be had.
void SystemBaseUnits(int* x, int* y) {
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  bool ok = GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  *x = ok && tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
  *y = ok && tm.tmHeight > 0 ? tm.tmHeight : 16;
}

// For these messages the dialog procedure's return value is itself the answer. For others it only
// says whether the message was handled, and the answer lies in DWL_MSGRESULT.
bool DlgProcResultIsValue(UINT msg) {
  return msg == WM_CTLCOLOR || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM ||
         msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

// Asks the control for its dialog code instead of comparing class names, so a custom control that
// answers like a push button counts as one.
bool IsPushButton(HWND h) {
  LRESULT code = SendMessage(h, WM_GETDLGCODE, 0, 0);
  return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

HWND FindDefaultButton(HWND dlg) {
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return c;
  return 0;
}

bool Usable(HWND c) { return IsWindowVisible(c) && IsWindowEnabled(c); }

void FocusControl(HWND dlg, HWND ctl) {
  if (!ctl) return;
  // A control that takes EM_SETSEL gets its whole text selected, from 0 to 0xFFFF, so that typing
  // replaces it.
  if (SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessage(ctl, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  SetFocus(ctl);
  // The state is fetched after SetFocus because the focus messages may have destroyed the dialog.
  if (DlgState* s = State(dlg)) s->focus = ctl;
}

// The control at a child's level: a combo's edit belongs to the combo.
HWND DirectChild(HWND dlg, HWND h) {
  // Climbs until the parent is the dialog. A null handle, or a window outside the dialog, ends as
  // 0.
  while (h && GetParent(h) != dlg) {
    h = GetParent(h);
    if (!IsWindow(h)) return 0;
  }
  return h;
}

// A snapshot of the direct children in window order, so that callers can step backwards and wrap
// around. It holds at most 1024.
std::vector<HWND> Children(HWND dlg) {
  std::vector<HWND> v;
  for (HWND c = GetWindow(dlg, GW_CHILD); c && v.size() < 1024; c = GetWindow(c, GW_HWNDNEXT))
    v.push_back(c);
  return v;
}

// Holds up to 255 characters; longer text is cut.
std::string WindowTextOf(HWND h) {
  char buf[256];
  int n = GetWindowText(h, buf, sizeof buf);
  return std::string(buf, size_t(std::max(0, n)));
}

// Presses a button as a click would (auto check boxes and radios toggle).
void ClickButton(HWND ctl) {
  LRESULT code = SendMessage(ctl, WM_GETDLGCODE, 0, 0);
  // Controls that report no button code are left alone, so Mnemonic and the arrow keys can call
  // this without a test of their own.
  if (!(code & DLGC_BUTTON) && !(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return;
  // The space key goes down and up through the control's own procedure, so that toggling and
  // notifying the parent stay in one place.
  SendMessage(ctl, WM_KEYDOWN, VK_SPACE, 0);
  SendMessage(ctl, WM_KEYUP, VK_SPACE, 0);
}

// Finds the first child in window order whose marked letter is c and acts on it. True means the
// key was used up.
bool Mnemonic(HWND dlg, char c) {
  c = UpperAnsi(c);
  std::vector<HWND> kids = Children(dlg);
  for (size_t i = 0; i < kids.size(); ++i) {
    HWND k = kids[i];
    // A disabled but visible label gets past this test, so its letter can still lead to the
    // control after it.
    if (!Usable(k) && !IsWindowVisible(k)) continue;
    LRESULT code = SendMessage(k, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_STATIC | DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    // With SS_NOPREFIX an ampersand is plain text and marks no letter.
    if ((code & DLGC_STATIC) && (GetWindowLong(k, GWL_STYLE) & SS_NOPREFIX)) continue;
    if (MnemonicOf(WindowTextOf(k)) != c) continue;
    if (code & DLGC_STATIC) {
      // A label gives focus to the next control that takes it.
      for (size_t j = i + 1; j < kids.size(); ++j)
        if (Usable(kids[j]) && !(SendMessage(kids[j], WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
          FocusControl(dlg, kids[j]);
          return true;
        }
      // The label matched but no usable control follows it; the key still counts as used.
      return true;
    }
    // A disabled button is passed over, so a later control with the same letter can still match.
    if (!IsWindowEnabled(k)) continue;
    FocusControl(dlg, k);
    ClickButton(k);
    return true;
  }
  return false;
}

}  // namespace

// Sends the command straight to the dialog without touching the button. The control need not
// exist: its handle is then 0 in lParam. True means only that the dialog window existed when the
// command was sent.
bool PressDialogButton(HWND dialog, int controlId) {
  if (!IsWindow(dialog)) return false;
  HWND ctl = GetDlgItem(dialog, controlId);
  SendMessage(dialog, WM_COMMAND, WPARAM(controlId), MAKELPARAM(ctl, BN_CLICKED));
  return true;
}

bool DialogTemplateOf(HWND hwnd, int* templateId) {
  DlgState* st = State(hwnd);
  // *templateId is left as it was when the window is not a dialog.
  if (st && templateId) *templateId = st->templateId;
  return st != nullptr;
}

// Selects an item by its full text in a list box or combo box. False means no such control,
// another class, or no matching item.
bool ChooseDialogItem(HWND dialog, int controlId, const std::string& text) {
  HWND ctl = GetDlgItem(dialog, controlId);
  if (!ctl) return false;
  char cls[32] = {0};
  GetClassName(ctl, cls, sizeof cls);
  bool combo = lstrcmpi(cls, "COMBOBOX") == 0;
  bool list = lstrcmpi(cls, "LISTBOX") == 0;
  if (!combo && !list) return false;
  // The start index -1 makes the search cover the whole list from its first item.
  LRESULT idx = SendMessage(ctl, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, WPARAM(-1),
                            LPARAM(text.c_str()));
  if (idx < 0) return false;
  SendMessage(ctl, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(idx), 0);
  // Setting the selection by message does not notify the parent, so the change is reported here as
  // if the user had made it.
  SendMessage(dialog, WM_COMMAND, WPARAM(controlId),
              MAKELPARAM(ctl, combo ? CBN_SELCHANGE : LBN_SELCHANGE));
  return true;
}

// ---- creation ---------------------------------------------------------------------
namespace {

// Builds the window, its state and its controls, then runs WM_INITDIALOG. Returns 0 when the
// dialog, or one of its controls, can't be made, or when the dialog destroyed itself while
// starting.
HWND CreateFromTemplate(HINSTANCE inst, const DialogTemplate& t, HWND owner, DLGPROC proc,
                        LPARAM param, int templateId, bool modal) {
  RegisterSystemClasses();
  DlgState st;
  st.modal = modal;
  st.owner = owner;
  st.templateId = templateId;
  SystemBaseUnits(&st.baseX, &st.baseY);
  if (t.style & DS_SETFONT) {
    HDC dc = GetDC(0);
    int lpy = GetDeviceCaps(dc, LOGPIXELSY);
    if (lpy <= 0) lpy = 96;
    // Points to pixels, rounded to nearest: 8 points at 96 dpi gives (768 + 36) / 72 = 11. The
    // minus sign asks for character height rather than cell height.
    int height = -((t.pointSize * lpy + 36) / 72);
    HFONT f =
        CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, t.faceName.c_str());
    if (f) {
      HGDIOBJ old = SelectObject(dc, f);
      TEXTMETRIC tm{};
      // If the metrics fail, the System font's base units set above stay in force.
      if (GetTextMetrics(dc, &tm) && tm.tmAveCharWidth > 0 && tm.tmHeight > 0) {
        st.baseX = tm.tmAveCharWidth;
        st.baseY = tm.tmHeight;
      }
      // The font is deselected before the DC goes back, since a font still selected in a DC can't
      // be deleted later.
      SelectObject(dc, old);
      st.font = f;
      st.ownFont = true;
    }
    ReleaseDC(0, dc);
  }
  // Dialog units to pixels: with a base of 8 by 16, a 40 by 14 button becomes 80 by 28 pixels.
  auto px = [&](int v) { return v * st.baseX / 4; };
  auto py = [&](int v) { return v * st.baseY / 8; };

  // The window is made hidden so that its controls can be created and WM_INITDIALOG can change
  // them before anything is seen.
  DWORD style = t.style & ~WS_VISIBLE;
  HMENU menu = 0;
  if (t.menuIsId)
    menu = LoadMenu(inst, MAKEINTRESOURCE(t.menuId));
  else if (!t.menuName.empty())
    menu = LoadMenu(inst, t.menuName.c_str());
  DWORD ex = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  RECT rc = {0, 0, int16_t(px(t.cx)), int16_t(py(t.cy))};
  // The template gives the client size; this grows it by the frame, caption and menu. The left and
  // top edges may turn negative, so the size is taken from differences below.
  AdjustWindowRectEx(&rc, style, menu != 0, ex);
  POINT pt = {int16_t(px(t.x)), int16_t(py(t.y))};
  // Child dialogs are placed in the parent's client area, others relative
  // to the owner's unless DS_ABSALIGN.
  if (!(style & WS_CHILD) && !(t.style & DS_ABSALIGN) && owner) ClientToScreen(owner, &pt);
  const char* cls = t.className.empty() ? "#32770" : t.className.c_str();
  HWND dlg = CreateWindowEx(ex, cls, t.caption.c_str(), style, pt.x, pt.y, rc.right - rc.left,
                            rc.bottom - rc.top, owner, menu, inst, nullptr);
  if (!dlg) {
    // Without a window, nothing else will free the menu and font. Once the window exists, both go
    // with it.
    if (menu) DestroyMenu(menu);
    if (st.ownFont) DeleteObject(st.font);
    return 0;
  }
  // The state has to be stored before the messages below, because DefDlgProc calls the dialog
  // procedure only for a window that has one.
  States()[dlg] = st;
  // A dialog that a script error leaves half made goes with it.
  try {
    SetWindowLong(dlg, DWL_DLGPROC, LPARAM(reinterpret_cast<intptr_t>(proc)));
    if (st.font) SendMessage(dlg, WM_SETFONT, WPARAM(st.font), FALSE);
    for (const DialogItem& it : t.items) {
      // A numbered text is passed on as "#" and its decimal id, such as "#101".
      std::string text = it.textIsId ? "#" + std::to_string(it.textId) : it.text;
      HWND c = CreateWindowEx(0, it.className.c_str(), text.c_str(), (it.style | WS_CHILD),
                              px(it.x), py(it.y), px(it.cx), py(it.cy), dlg, HMENU(it.id), inst,
                              it.extra.empty() ? nullptr : const_cast<uint8_t*>(it.extra.data()));
      if (!c) {
        // Destroying the dialog takes the controls already made with it, and the font through
        // OnDialogDestroyed.
        DestroyWindow(dlg);
        return 0;
      }
      if (DlgState* s = State(dlg); s && s->font)
        SendMessage(c, WM_SETFONT, WPARAM(s->font), FALSE);
    }
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    LRESULT focusIt = SendMessage(dlg, WM_INITDIALOG, WPARAM(first), param);
    // The dialog procedure may have destroyed the window during WM_INITDIALOG.
    if (!IsWindow(dlg)) return 0;
    // Zero means that the dialog procedure set the focus itself. Otherwise the first tab stop is
    // looked up again, as controls may have been hidden or disabled meanwhile.
    if (focusIt) {
      first = GetNextDlgTabItem(dlg, 0, FALSE);
      FocusControl(dlg, first);
    }
    // A modeless dialog without WS_VISIBLE stays hidden until its caller shows it; ModalLoop shows
    // a modal one in either case.
    if (t.style & WS_VISIBLE) {
      ShowWindow(dlg, SW_SHOWNORMAL);
      UpdateWindow(dlg);
    }
    return dlg;
  } catch (const RuntimeUnwind&) {
    // The destruction runs as a guarded step, so a second error in it doesn't replace the one
    // rethrown below.
    UnwindSteps steps;
    if (IsWindow(dlg)) steps.Run([&] { DestroyWindow(dlg); });
    throw;
  }
}

HWND CreateIndirect(HINSTANCE inst, const uint8_t* data, size_t size, HWND owner, DLGPROC proc,
                    LPARAM param, int id, bool modal) {
  DialogTemplate t;
  if (!ParseDialogTemplate(data, size, &t)) return 0;
  return CreateFromTemplate(inst, t, owner, proc, param, id, modal);
}

// Climbs from a child window to the window that holds it. Disabling just a child would leave the
// rest of its top-level window open to input during a modal dialog.
HWND TopLevelOf(HWND h) {
  while (h && (GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = GetParent(h);
  return h;
}

// How many idle turns in a row, with no message between them, the modal loop accepts before it
// cancels the dialog.
constexpr int kMaxIdleStreak = 64;

// Gives the owner back what the modal loop took and destroys the dialog;
// every step runs although one raises a script error.
void CloseModal(HWND dlg, HWND owner, bool ownerWasEnabled, UnwindSteps& steps) {
  if (owner && IsWindow(owner)) {
    // The owner is enabled before the dialog is hidden, so the system can activate it instead of
    // some other window.
    if (ownerWasEnabled) steps.Run([&] { EnableWindow(owner, TRUE); });
    if (IsWindow(dlg)) steps.Run([&] { ShowWindow(dlg, SW_HIDE); });
    steps.Run([&] { SetActiveWindow(owner); });
  }
  // Tested again, because the steps above send messages that may already have destroyed the
  // dialog.
  if (IsWindow(dlg)) steps.Run([&] { DestroyWindow(dlg); });
}

int ModalLoop(HWND dlg, HWND owner, const modal::Info& base, int cancelResult);

// The modal loop shared by dialogs and message boxes. A script error that
// unwinds through it still leaves the owner enabled and the dialog gone;
// the first raise goes on.
int RunModal(HWND dlg, HWND owner, const modal::Info& base, int cancelResult) {
  // A window without dialog state has no way to be ended, so the loop is not entered.
  if (!State(dlg)) return -1;
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  // Set beforehand, so a loop that is cut short by an error still leaves the cancel result here.
  int result = cancelResult;
  UnwindSteps steps;
  steps.Run([&] {
    if (owner) EnableWindow(owner, FALSE);
    result = ModalLoop(dlg, owner, base, cancelResult);
  });
  CloseModal(dlg, owner, ownerWasEnabled, steps);
  steps.Finish();
  return result;
}

// Pumps messages until the dialog has ended or is gone. It destroys nothing itself; RunModal does
// the closing afterwards.
int ModalLoop(HWND dlg, HWND owner, const modal::Info& base, int cancelResult) {
  DlgState* st = nullptr;
  ShowWindow(dlg, SW_SHOWNORMAL);
  UpdateWindow(dlg);
  bool noIdleMsg = GetWindowLong(dlg, GWL_STYLE) & DS_NOIDLEMSG;
  int idleStreak = 0;
  for (;;) {
    // Looked up on each turn, since the message just handled may have destroyed the dialog and its
    // state.
    st = State(dlg);
    if (!st || st->ended || !IsWindow(dlg)) break;
    MSG msg;
    if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      idleStreak = 0;
      if (msg.message == WM_QUIT) {
        // The quit message is posted again so that the loop outside this one also sees it and
        // ends.
        PostQuitMessage(int(msg.wParam));
        EndDialog(dlg, cancelResult);
        break;
      }
      // Messages for windows outside the dialog come back FALSE and are dispatched in the usual
      // way, so other windows keep painting.
      if (!IsDialogMessage(dlg, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    // Sent when the queue is empty, unless the dialog has DS_NOIDLEMSG. The owner may act on it,
    // hence the fresh look at the state afterwards.
    if (owner && !noIdleMsg) SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, MAKELPARAM(dlg, 0));
    st = State(dlg);
    if (!st || st->ended) break;
    modal::Info info = base;
    info.window = dlg;
    // A rule that acts without ending the dialog gets asked again; the
    // harness answers each appearance once, so this ends.
    if (!modal::Idle(info) || ++idleStreak > kMaxIdleStreak) {
      st = State(dlg);
      if (st && !st->ended) EndDialog(dlg, cancelResult);
      break;
    }
  }
  st = State(dlg);
  // A dialog destroyed without EndDialog has no result left and counts as cancelled.
  return st ? st->result : cancelResult;
}

// Creates the dialog and runs it until it ends. Returns -1 if the template is bad or the window
// can't be made.
int DialogBoxFrom(HINSTANCE inst, const uint8_t* data, size_t size, HWND owner, DLGPROC proc,
                  LPARAM param, int id, modal::Kind kind = modal::Kind::Dialog,
                  const char* caption = nullptr) {
  owner = TopLevelOf(owner);
  DialogTemplate t;
  if (!ParseDialogTemplate(data, size, &t)) return -1;
  if (caption) t.caption = caption;
  HWND dlg = CreateFromTemplate(inst, t, owner, proc, param, id, true);
  if (!dlg) return -1;
  DlgState* st = State(dlg);
  if (st && st->ended) {  // EndDialog inside WM_INITDIALOG
    int r = st->result;
    // The modal loop never ran, so the owner was not disabled and there is just the window to
    // remove.
    DestroyWindow(dlg);
    return r;
  }
  modal::Info info;
  info.kind = kind;
  info.templateId = id;
  info.caption = t.caption;
  return RunModal(dlg, owner, info, IDCANCEL);
}

void OnDialogDestroyed(HWND hwnd) {
  auto it = States().find(hwnd);
  if (it == States().end()) return;
  // The font is deleted before the erase, which ends the life of the state that holds its handle.
  if (it->second.ownFont && it->second.font) DeleteObject(it->second.font);
  States().erase(it);
}

}  // namespace

int DialogBoxAs(modal::Kind kind, HINSTANCE instance, const uint8_t* data, size_t size, HWND owner,
                DLGPROC proc, LPARAM param, int templateId, const char* caption) {
  return DialogBoxFrom(instance, data, size, owner, proc, param, templateId, kind, caption);
}

}  // namespace win16::res

using namespace win16;
using namespace win16::res;

// Offers each message to the dialog procedure first and supplies the standard behaviour for those
// it leaves unhandled.
LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLong(hDlg, DWL_DLGPROC));
  if (proc && IsDialogWindow(hDlg)) {
    BOOL handled = proc(hDlg, msg, wParam, lParam);
    // The procedure may have destroyed the dialog; its window words must not be read after that.
    if (!IsWindow(hDlg)) return handled;
    if (DlgProcResultIsValue(msg)) {
      // WM_INITDIALOG passes on even a zero, which tells CreateFromTemplate to leave the focus
      // alone. A zero for the other messages goes on to the default handling.
      if (handled || msg == WM_INITDIALOG) return handled;
    } else if (handled) {
      return GetWindowLong(hDlg, DWL_MSGRESULT);
    }
  }
  // Fetched after the dialog procedure has run, as the state may have changed or gone.
  DlgState* st = State(hDlg);
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hDlg, IDCANCEL);
      // Closing acts like the Cancel button: a disabled one blocks it, and a dialog without one
      // still gets IDCANCEL. The command is posted, so it arrives after this message is finished.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
      return 0;
    }
    case WM_GETFONT:
      return st ? st->font : 0;
    case WM_SETFONT:
      // A font made from the template is kept, so its handle isn't lost before it can be deleted.
      if (st && !st->ownFont) st->font = HFONT(wParam);
      return 0;
    case DM_GETDEFID: {
      // The low word is the id and the high word says that there is one, which tells an answer
      // from a plain 0.
      if (st && st->defId) return MAKELRESULT(st->defId, DC_HASDEFID);
      HWND b = FindDefaultButton(hDlg);
      return b ? MAKELRESULT(GetDlgCtrlID(b), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
      if (!st) return FALSE;
      // The old default button goes back to plain style before the new one is marked, so that two
      // are not shown as default.
      HWND old = FindDefaultButton(hDlg);
      if (old && GetDlgCtrlID(old) != int(wParam))
        SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      HWND nw = GetDlgItem(hDlg, wParam);
      if (nw && IsPushButton(nw)) SendMessage(nw, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      // Stored even if no push button has this id; DM_GETDEFID reports it all the same. Zero
      // returns to searching the buttons.
      st->defId = wParam;
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // With lParam set, wParam is the control's handle; otherwise it is a direction flag, nonzero
      // for the previous tab stop.
      HWND target = lParam ? HWND(wParam) : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
      FocusControl(hDlg, target);
      return 0;
    }
    case WM_SETFOCUS: {
      // Returns to the control saved when the dialog was deactivated, or to the first tab stop if
      // that control is gone.
      HWND f =
          st && st->focus && IsWindow(st->focus) ? st->focus : GetNextDlgTabItem(hDlg, 0, FALSE);
      if (f) FocusControl(hDlg, f);
      return 0;
    }
    case WM_ACTIVATE:
      if (st && wParam == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(hDlg, f)) st->focus = f;
      }
      return DefWindowProc(hDlg, msg, wParam, lParam);
    case WM_NCDESTROY:
      // State and font go here, at the last message a window receives, so earlier destruction
      // messages can still use them.
      OnDialogDestroyed(hDlg);
      return DefWindowProc(hDlg, msg, wParam, lParam);
    default:
      return DefWindowProc(hDlg, msg, wParam, lParam);
  }
}

HWND CreateDialog(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParam(hInstance, name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc,
                       LPARAM initParam) {
  Found f;
  if (!FindInModule(hInstance, RT_DIALOG, name, &f)) return 0;
  return CreateIndirect(hInstance, f.data, f.size, owner, proc, initParam, ResourceIdOf(name),
                        false);
}

HWND CreateDialogIndirect(HINSTANCE hInstance, const void* dlgTemplate, HWND owner, DLGPROC proc) {
  return CreateDialogIndirectParam(hInstance, dlgTemplate, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE hInstance, const void* dlgTemplate, HWND owner,
                               DLGPROC proc, LPARAM initParam) {
  // No size comes with the template: one 64 KB segment at most.
  return CreateIndirect(hInstance, static_cast<const uint8_t*>(dlgTemplate), 0xFFFF, owner, proc,
                        initParam, -1, false);
}

int DialogBox(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParam(hInstance, name, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM initParam) {
  Found f;
  if (!FindInModule(hInstance, RT_DIALOG, name, &f)) return -1;
  return DialogBoxFrom(hInstance, f.data, f.size, owner, proc, initParam, ResourceIdOf(name));
}

int DialogBoxIndirect(HINSTANCE hInstance, HGLOBAL dlgTemplate, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(hInstance, dlgTemplate, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE hInstance, HGLOBAL dlgTemplate, HWND owner, DLGPROC proc,
                           LPARAM initParam) {
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(dlgTemplate));
  if (!p) return -1;
  // The template is copied: the block may move or go while the dialog runs.
  std::vector<uint8_t> copy(p, p + GlobalSize(dlgTemplate));
  GlobalUnlock(dlgTemplate);
  return DialogBoxFrom(hInstance, copy.data(), copy.size(), owner, proc, initParam, -1);
}

int DialogBoxIndirectParam(HINSTANCE hInstance, const void* dlgTemplate, HWND owner, DLGPROC proc,
                           LPARAM initParam) {
  return DialogBoxFrom(hInstance, static_cast<const uint8_t*>(dlgTemplate), 0xFFFF, owner, proc,
                       initParam, -1);
}

// Marks the dialog as ended and records the result; it does not destroy the window. It may be
// called inside WM_INITDIALOG, where DialogBoxFrom picks the result up.
void EndDialog(HWND hDlg, int result) {
  DlgState* st = State(hDlg);
  if (!st) return;
  st->ended = true;
  st->result = result;
  if (st->modal) {
    // The owner is enabled while the dialog still exists, so activation can pass to it when the
    // dialog goes.
    if (st->owner && IsWindow(st->owner)) EnableWindow(st->owner, TRUE);
  } else {
    // A modeless dialog is only hidden; destroying it remains with its caller.
    ShowWindow(hDlg, SW_HIDE);
  }
}

void MapDialogRect(HWND hDlg, RECT* rect) {
  if (!rect) return;
  int bx = 8, by = 16;
  if (DlgState* st = State(hDlg)) {
    // The dialog's own font sets the scale. With a base of 8 by 16, left 10 becomes 20 and top 10
    // also becomes 20.
    bx = st->baseX;
    by = st->baseY;
  } else {
    SystemBaseUnits(&bx, &by);
  }
  rect->left = int16_t(rect->left * bx / 4);
  rect->right = int16_t(rect->right * bx / 4);
  rect->top = int16_t(rect->top * by / 8);
  rect->bottom = int16_t(rect->bottom * by / 8);
}

DWORD GetDialogBaseUnits() {
  int x, y;
  SystemBaseUnits(&x, &y);
  // Width in the low word, height in the high word.
  return DWORD(MAKELONG(x, y));
}

HWND GetDlgItem(HWND hDlg, int id) {
  // Ids are compared as 16-bit words, so -1 finds a control with id 0xFFFF. Of several children
  // with the same id, the first in window order is returned.
  for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == int(uint16_t(id))) return c;
  return 0;
}

int GetDlgCtrlID(HWND hwnd) { return IsWindow(hwnd) ? int(GetWindowWord(hwnd, GWW_ID)) : 0; }

void SetDlgItemText(HWND hDlg, int id, LPCSTR text) {
  if (HWND c = GetDlgItem(hDlg, id)) SetWindowText(c, text);
}

int GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int size) {
  HWND c = GetDlgItem(hDlg, id);
  if (!c) {
    // The caller's buffer holds a valid empty string even when the control is missing.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return GetWindowText(c, buffer, size);
}

void SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
  // The signed form reads the value as 16 bits: 65535 is written as "-1", or as "65535" when
  // unsigned.
  std::string s = isSigned ? std::to_string(int16_t(value)) : std::to_string(value);
  SetDlgItemText(hDlg, id, s.c_str());
}

UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned) {
  // Cleared first, so each early return reports failure; a result of 0 alone can't tell an error
  // from a real zero.
  if (translated) *translated = FALSE;
  char buf[64];
  if (!GetDlgItem(hDlg, id)) return 0;
  GetDlgItemText(hDlg, id, buf, sizeof buf);
  const char* p = buf;
  while (*p == ' ') ++p;
  bool neg = false;
  if (isSigned && *p == '-') {
    neg = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // Tested after each digit, which keeps v small enough not to overflow however long the text
    // is.
    if (v > 65535) return 0;
  }
  while (*p == ' ') ++p;
  // Only blanks may follow the number: "42 " is accepted, "42a" is not.
  if (*p) return 0;
  if (neg) v = -v;
  // "40000" fits as an unsigned value but fails as a signed one; "-32768" just fits.
  if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
  if (translated) *translated = TRUE;
  return UINT(v);
}

void CheckDlgButton(HWND hDlg, int id, UINT check) {
  if (HWND c = GetDlgItem(hDlg, id)) SendMessage(c, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
  HWND c = GetDlgItem(hDlg, id);
  return c ? UINT(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

void CheckRadioButton(HWND hDlg, int firstId, int lastId, int checkId) {
  // The range includes both ends. Ids without a control are skipped, and a checkId outside the
  // range clears the whole group.
  for (int id = firstId; id <= lastId; ++id) CheckDlgButton(hDlg, id, id == checkId ? 1 : 0);
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(hDlg, id);
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

// Returns the next visible, enabled child with WS_TABSTOP, wrapping at the ends. If there is none,
// the starting control comes back, or 0 when the search began with none.
HWND GetNextDlgTabItem(HWND hDlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = Children(hDlg);
  if (kids.empty()) return 0;
  int n = int(kids.size());
  ctl = DirectChild(hDlg, ctl);
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (kids[size_t(i)] == ctl) start = i;
  // Without a starting control the search begins just outside the list: forward looks at index 0
  // first, backward at the last index.
  if (start < 0) start = previous ? 0 : n - 1;
  for (int k = 1; k <= n; ++k) {
    // The second modulo mends the negative remainder: with 5 children, one step back from 0 gives
    // -1, then 4. The last step, k equal to n, tries the start itself.
    int i = ((start + (previous ? -k : k)) % n + n) % n;
    HWND c = kids[size_t(i)];
    if (Usable(c) && (GetWindowLong(c, GWL_STYLE) & WS_TABSTOP)) return c;
  }
  return ctl;
}

// Moves within a group, which runs from a child with WS_GROUP up to the next one that has it. With
// group marks at 2 and 5, a start at 3 covers 2 to 4, and one step back from 2 wraps to 4.
HWND GetNextDlgGroupItem(HWND hDlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = Children(hDlg);
  ctl = DirectChild(hDlg, ctl);
  int n = int(kids.size()), at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[size_t(i)] == ctl) at = i;
  if (at < 0) return 0;
  int first = at;
  while (first > 0 && !(GetWindowLong(kids[size_t(first)], GWL_STYLE) & WS_GROUP)) --first;
  int last = at + 1;
  while (last < n && !(GetWindowLong(kids[size_t(last)], GWL_STYLE) & WS_GROUP)) ++last;
  int size = last - first;
  for (int k = 1; k <= size; ++k) {
    int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
    if (Usable(kids[size_t(i)])) return kids[size_t(i)];
  }
  return ctl;
}

// Handles keyboard navigation and dispatches the rest. TRUE means the message is used up and must
// not be dispatched again; FALSE leaves a message for another window to the caller.
BOOL IsDialogMessage(HWND hDlg, MSG* msg) {
  if (!msg || !IsWindow(hDlg)) return FALSE;
  if (msg->hwnd != hDlg && !IsChild(hDlg, msg->hwnd)) return FALSE;
  UINT m = msg->message;
  if (m == WM_SYSKEYDOWN) {
    TranslateMessage(msg);  // Alt+letter becomes a mnemonic WM_SYSCHAR
    DispatchMessage(msg);
    return TRUE;
  }
  if (m == WM_KEYDOWN || m == WM_CHAR || m == WM_SYSCHAR) {
    // The control is asked about this very key, so it can claim keys the dialog would otherwise
    // take. A claimed key breaks out of the switch and is dispatched normally.
    LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, LPARAM(msg));
    if (m == WM_KEYDOWN) {
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          FocusControl(hDlg, GetNextDlgTabItem(hDlg, GetFocus(), GetKeyState(VK_SHIFT) < 0));
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & (DLGC_WANTARROWS | DLGC_WANTMESSAGE)) break;
          bool prev = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(hDlg, GetFocus(), prev);
          if (next) {
            FocusControl(hDlg, next);
            LRESULT nc = SendMessage(next, WM_GETDLGCODE, 0, 0);
            // Moving to an automatic radio button also presses it, so the choice follows the
            // focus.
            if ((nc & DLGC_RADIOBUTTON) &&
                (GetWindowLong(next, GWL_STYLE) & 0x0F) == BS_AUTORADIOBUTTON)
              ClickButton(next);
          }
          return TRUE;
        }
        case VK_RETURN: {
          if (code & DLGC_WANTMESSAGE) break;
          HWND focus = GetFocus();
          HWND btn = 0;
          int id = IDOK;
          // A focused push button takes Enter ahead of the default button. From any other control
          // the default id is used, or IDOK if there is none.
          if (focus && IsChild(hDlg, focus) && IsPushButton(focus)) {
            btn = focus;
            id = GetDlgCtrlID(focus);
          } else {
            LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
            if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
            btn = GetDlgItem(hDlg, id);
          }
          // A disabled button swallows the key. If no control has the id, the command is still
          // sent, with a zero handle.
          if (!btn || IsWindowEnabled(btn))
            SendMessage(hDlg, WM_COMMAND, WPARAM(id), MAKELPARAM(btn, BN_CLICKED));
          return TRUE;
        }
        case VK_ESCAPE: {
          if (code & DLGC_WANTMESSAGE) break;
          HWND cancel = GetDlgItem(hDlg, IDCANCEL);
          if (!cancel || IsWindowEnabled(cancel))
            SendMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
          return TRUE;
        }
        default:
          break;
      }
      TranslateMessage(msg);
      DispatchMessage(msg);
      return TRUE;
    }
    // A bare letter works as a mnemonic only where the focused control doesn't want characters, so
    // typing in an edit field stays text. Alt combinations are tried in either case.
    if (m == WM_SYSCHAR || !(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) {
      if (Mnemonic(hDlg, char(msg->wParam))) return TRUE;
      if (m == WM_SYSCHAR) {
        DispatchMessage(msg);
        return TRUE;
      }
    }
  }
  DispatchMessage(msg);
  return TRUE;
}

// ---- message boxes -------------------------------------------------------------------
namespace {

struct MbButton {
  int id;
  const char* text;
};

// The order here is the order on screen, and the default button flag counts along it. Unlisted
// types get a single OK.
std::vector<MbButton> MbButtons(UINT flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
      return {{IDOK, "OK"}};
  }
}

// Ends the box with the id of the pressed button.
BOOL CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND) {
    int id = int(wParam);
    if (id < IDOK || id > IDNO) return FALSE;
    HWND b = GetDlgItem(hwnd, id);
    if (!b) {
      // Escape in a box without Cancel: only a lone OK takes it.
      if (id == IDCANCEL && GetDlgItem(hwnd, IDOK) && !GetDlgItem(hwnd, IDNO) &&
          !GetDlgItem(hwnd, IDRETRY))
        EndDialog(hwnd, IDOK);
      // An id without a button is used up and the box stays open, as with Escape in a Yes/No box.
      return TRUE;
    }
    EndDialog(hwnd, id);
    return TRUE;
  }
  return FALSE;
}

// Negative values wrap to 16 bits, so -1 is stored as 0xFFFF.
void PutWord(std::vector<uint8_t>& b, int v) { resfmt::Put16(b, uint32_t(uint16_t(v))); }
void PutText(std::vector<uint8_t>& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

}  // namespace

// Lays the box out, writes it as a dialog template in memory and runs it through the same parser
// and modal loop as other dialogs. Returns the id of the button chosen, or 0 if the box can't be
// made.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  // Null text becomes empty and a null caption becomes "Error". Both are cut to a fixed length.
  std::string body = text ? std::string(text, strnlen(text, 4096)) : std::string();
  std::string title = caption ? std::string(caption, strnlen(caption, 256)) : "Error";
  std::vector<MbButton> buttons = MbButtons(flags);
  // The flag's number is an index: MB_DEFBUTTON2 gives 1. An index past the end falls back to the
  // last button.
  size_t def = std::min<size_t>((flags & MB_DEFMASK) >> 8, buttons.size() - 1);

  // Layout in dialog units from the text's extent in the System font.
  int bx, by;
  SystemBaseUnits(&bx, &by);
  // The wrapping width is three quarters of the screen, at most 400 pixels: a 640-pixel screen
  // gives 480, cut to 400.
  RECT tr = {0, 0, int16_t(std::min(400, GetSystemMetrics(SM_CXSCREEN) * 3 / 4)), 0};
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DrawText(dc, body.c_str(), -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  bool icon = (flags & MB_ICONMASK) != 0;
  // Pixels back to dialog units, with a little added because both conversions round down: 100
  // pixels at base 8 gives 52 units, or 104 pixels, so the measured text doesn't wrap again.
  int textW = std::max(8, (tr.right - tr.left) * 4 / bx + 2);
  int textH = std::max(8, (tr.bottom - tr.top) * 8 / by + 1);
  int left = icon ? 34 : 8;
  int btnW = 40, btnH = 14, gap = 6;
  // Three buttons take 3 * 40 + 2 * 6 = 132 units.
  int rowW = int(buttons.size()) * btnW + int(buttons.size() - 1) * gap;
  int cx = std::max(left + textW + 8, rowW + 16);
  int textBottom = std::max(8 + textH, icon ? 30 : 0);
  int cy = textBottom + 8 + btnH + 8;

  std::vector<uint8_t> t;
  resfmt::Put32(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_NOIDLEMSG);
  // The buttons, the text and perhaps the icon; this must match the number of item() calls below,
  // or the parser stops early or runs out of data.
  t.push_back(uint8_t(buttons.size() + 1 + (icon ? 1 : 0)));
  PutWord(t, 0);
  PutWord(t, 0);
  PutWord(t, cx);
  PutWord(t, cy);
  // These two zero bytes mean no menu and the default dialog class.
  t.push_back(0);
  t.push_back(0);
  PutText(t, title);
  // Appends one control in the field order that ParseDialogTemplate reads; the last zero is the
  // length of its extra data.
  auto item = [&](int x, int y, int w, int h, int id, DWORD style, uint8_t cls,
                  const std::string& s) {
    PutWord(t, x);
    PutWord(t, y);
    PutWord(t, w);
    PutWord(t, h);
    PutWord(t, id);
    resfmt::Put32(t, style | WS_CHILD | WS_VISIBLE);
    t.push_back(cls);
    PutText(t, s);
    t.push_back(0);
  };
  if (icon) {
    static const int kIcons[5] = {0, 32513, 32514, 32515, 32516};
    // The icon flag's number picks the entry: 0x30 gives 3, so the text is "#32515". Numbers above
    // 4 use entry 1.
    int k = int((flags & MB_ICONMASK) >> 4);
    item(8, 8, 0, 0, -1, SS_ICON, 0x82, "#" + std::to_string(kIcons[k <= 4 ? k : 1]));
  }
  // SS_NOPREFIX agrees with DT_NOPREFIX in the measurement above, so ampersands are shown as
  // typed.
  item(left, 8, textW, textH, 0xFFFF, SS_LEFT | SS_NOPREFIX, 0x82, body);
  int x = (cx - rowW) / 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    // WS_GROUP on the first button starts a group that holds just the buttons, so the arrow keys
    // move among them.
    DWORD style =
        WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
    item(x, cy - 8 - btnH, btnW, btnH, buttons[i].id, style, 0x80, buttons[i].text);
    x += btnW + gap;
  }

  bool hasCancel = false, hasNo = false, hasOk = false;
  for (const MbButton& b : buttons) {
    hasCancel |= b.id == IDCANCEL;
    hasNo |= b.id == IDNO;
    hasOk |= b.id == IDOK;
  }
  // The result when the loop ends without a choice: Cancel if the box has it, then No, OK and last
  // Abort.
  int cancelLike = hasCancel ? IDCANCEL : hasNo ? IDNO : hasOk ? IDOK : IDABORT;

  owner = TopLevelOf(owner);
  DialogTemplate parsed;
  if (!ParseDialogTemplate(t.data(), t.size(), &parsed)) return 0;
  HWND dlg = CreateFromTemplate(0, parsed, owner, MessageBoxProc, 0, -1, true);
  if (!dlg) return 0;
  // Center on the screen and give the default button the focus (the
  // control that loses it may raise a script error).
  RECT wr;
  GetWindowRect(dlg, &wr);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  try {
    SetWindowPos(dlg, 0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    FocusControl(dlg, GetDlgItem(dlg, buttons[def].id));
  } catch (const RuntimeUnwind&) {
    UnwindSteps steps;
    if (IsWindow(dlg)) steps.Run([&] { DestroyWindow(dlg); });
    throw;
  }
  // Set after the focus has moved, when the dialog may already be gone, hence the lookup.
  if (DlgState* st = State(dlg)) st->defId = UINT(buttons[def].id);
  modal::Info info;
  info.kind = modal::Kind::MessageBox;
  info.caption = title;
  info.text = body;
  info.style = flags;
  return RunModal(dlg, owner, info, cancelLike);
}
