// The EDIT control class: single-line and multi-line edits. A multi-line
// edit without ES_AUTOHSCROLL (or WS_HSCROLL) wraps its lines at word
// boundaries to its client width, as Windows 3.1 does; every line message
// (EM_GETLINECOUNT, EM_LINEINDEX, EM_LINELENGTH, EM_GETLINE, ...), the caret,
// the mouse and painting count those wrapped lines.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "res/controls_internal.h"
#include "windows.h"

namespace win16::res::ctl {
namespace {

// One shown line: its first character in the text and its length, without
// the CR LF that ends a hard line. A wrapped line keeps the blanks it broke
// after.
struct EditLine {
  // An offset into EditState::text, so it goes stale once the text changes. Callers take lines
  // from Lines() each time instead of storing them.
  size_t start = 0;
  size_t len = 0;
};

// The lines of a text as they were laid out last, and what they depend on.
struct EditLayout {
  std::vector<EditLine> lines;
  // Text, font and width form the cache key. Lines() compares them with the current values, so
  // code that changes the text or the font needs no call to drop the layout.
  std::string text;
  HFONT font = 0;
  int width = -1;  // the width wrapped to; -1 for none
  // Needed for a new, empty single-line edit: its text, font and width equal the defaults here,
  // and without this flag it would match the key and get no line at all.
  bool valid = false;
};

// What is kept per window. WM_CREATE stores a new one and WM_NCDESTROY erases it; the functions
// here reach it through g_edits[h], which adds a default entry when the window has none.
struct EditState {
  std::string text;
  // The selection lies between these two offsets in either order: the anchor stays where it began,
  // the caret is the end that moves. Equal values mean no selection. Code that needs text order
  // takes the min and max.
  size_t anchor = 0, caret = 0;
  // The most characters EditReplace lets the text grow to. WM_SETTEXT does not check it, so the
  // text can be longer.
  size_t limit = 30000;
  bool modified = false;
  bool focus = false;
  HFONT font = 0;
  char password = '*';
  size_t firstLine = 0;  // multi-line: first visible line
  size_t scrollX = 0;    // single-line: first visible char
  // Set through MarkComboEdit; WM_KEYDOWN then hands up, down and F4 to the parent window.
  bool inCombo = false;
  // True from button down to button up; mouse moves extend the selection only in that time.
  bool tracking = false;
  EditLayout layout;
};
// A std::map keeps references to its elements valid while others come and go, so a function may
// hold an EditState& across calls that add windows. Only erasing that same entry ends the
// reference.
std::map<HWND, EditState> g_edits;

bool Multi(HWND h) { return Style(h) & ES_MULTILINE; }
bool Wraps(HWND h) { return Multi(h) && !(Style(h) & (ES_AUTOHSCROLL | WS_HSCROLL)); }

// The room a line has: the client width less the one-pixel margins.
int TextWidth(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  // Never negative, because Lines() takes a negative width to mean no wrapping.
  return std::max(0, rc.right - rc.left - 2);
}

// A single-line edit keeps its text up to the first line end.
void CutAtLineEnd(std::string* t) {
  // Either character alone is enough: "ab\ncd" is cut to "ab".
  size_t cut = t->find_first_of("\r\n");
  if (cut != std::string::npos) t->resize(cut);
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Breaks the hard line [start, end) into lines no wider than `width`: after
// the last blank that keeps the line in, or inside a word that alone is too
// wide (at least one character a line). Blanks never push a line over.
void WrapLine(const std::string& t, size_t start, size_t end, int width, const int16_t* widths,
              std::vector<EditLine>* out) {
  size_t pos = start;
  for (;;) {
    // With characters 10 wide and a width of 50, "aaa bbb" runs over at i = 5 while lastBreak is
    // 4, which gives the lines {0, 4} and {4, 3}.
    size_t i = pos, lastBreak = 0;
    int w = 0;
    bool over = false;
    while (i < end) {
      char c = t[i];
      int cw = widths[uint8_t(c)];
      if (Blank(c)) {
        // The width of a blank counts but is not tested here. Blanks may hang past the edge, and
        // it is the next word that then finds no room.
        w += cw;
        ++i;
        // Only the last blank of a run, with a word after it, is a place to break. The whole run
        // stays on the line it ends and the next line starts with the word.
        if (i < end && !Blank(t[i])) lastBreak = i;
        continue;
      }
      // The test i > pos takes the first character even when it is wider than the line. Each pass
      // thus moves pos forward and the outer loop ends, also for a width of 0.
      if (w + cw > width && i > pos) {
        over = true;
        break;
      }
      w += cw;
      ++i;
    }
    if (!over) {
      out->push_back(EditLine{pos, end - pos});
      return;
    }
    // Without a usable blank the word itself is cut, at the character that did not fit.
    size_t cut = lastBreak > pos ? lastBreak : i;
    out->push_back(EditLine{pos, cut - pos});
    pos = cut;
  }
}

// The text's lines: hard lines end at CR LF; a wrapping edit breaks them
// further to its width in its font.
const std::vector<EditLine>& Lines(HWND h, EditState& s) {
  int width = Wraps(h) ? TextWidth(h) : -1;
  EditLayout& l = s.layout;
  // The reference returned points into the cache. It holds until a call finds the key changed and
  // lays the text out again, so don't keep it across a change of text, font or size.
  if (l.valid && l.width == width && l.font == s.font && l.text == s.text) return l.lines;
  l.lines.clear();
  int16_t widths[256] = {};
  if (width >= 0) {
    // One call fetches the widths of all 256 byte values, so WrapLine can add them up without
    // measuring strings.
    FontDC m(h, s.font);
    GetCharWidth(m.dc, 0, 255, widths);
  }
  const std::string& t = s.text;
  size_t start = 0;
  for (;;) {
    // Only the pair CR LF ends a hard line; a lone CR or LF stays inside it. A single-line edit is
    // always one line.
    size_t end = Multi(h) ? t.find("\r\n", start) : std::string::npos;
    if (end == std::string::npos) end = t.size();
    if (width >= 0 && end > start)
      WrapLine(t, start, end, width, widths, &l.lines);
    else
      l.lines.push_back(EditLine{start, end - start});
    // A text that ends in CR LF goes round once more and gets an empty last line: "ab\r\n" gives
    // {0, 2} and {4, 0}. An empty text gives one empty line, so the list is never empty and
    // callers can index it.
    if (end == t.size()) break;
    start = end + 2;
  }
  l.text = t;
  l.font = s.font;
  l.width = width;
  l.valid = true;
  return l.lines;
}

// The line that holds `pos`; a position where a wrapped line ends belongs
// to the next line, where the caret shows.
size_t LineOf(const std::vector<EditLine>& lines, size_t pos) {
  auto it = std::upper_bound(lines.begin(), lines.end(), pos,
                             [](size_t p, const EditLine& l) { return p < l.start; });
  return it == lines.begin() ? 0 : size_t(it - lines.begin()) - 1;
}

std::string LineText(const EditState& s, const EditLine& l) {
  return s.text.substr(l.start, l.len);
}

// Puts one password character for each text character, so an offset in the shown string is also an
// offset in the text. Caret, mouse and painting depend on that. A multi-line edit shows its text
// as it is.
std::string Shown(HWND h, const EditState& s, const std::string& t) {
  if ((Style(h) & ES_PASSWORD) && !Multi(h)) return std::string(t.size(), s.password);
  return t;
}

// EditReplace calls this once text and selection are both updated, so a parent that reads them
// from a notification gets the new state. DefWindowProc is called directly because EditProc's own
// WM_SETTEXT would reset selection and scrolling.
void EditChanged(HWND h) {
  EditState& s = g_edits[h];
  s.modified = true;
  // The window's own text follows, for readers that do not send WM_GETTEXT.
  DefWindowProc(h, WM_SETTEXT, 0, LPARAM(s.text.c_str()));
  Notify(h, EN_UPDATE);
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, EN_CHANGE);
}

void EditCaret(HWND h);

// Replaces the selection by `ins` (already filtered); false when the limit
// or the control's width (single-line without ES_AUTOHSCROLL) refuses it.
bool EditReplace(HWND h, std::string ins) {
  EditState& s = g_edits[h];
  DWORD st = Style(h);
  // [a, b) is the part to replace, in text order. With a == b this is a plain insertion.
  size_t a = std::min(s.anchor, s.caret), b = std::max(s.anchor, s.caret);
  if (st & ES_UPPERCASE) AnsiUpperBuff(ins.data(), UINT(ins.size()));
  if (st & ES_LOWERCASE) AnsiLowerBuff(ins.data(), UINT(ins.size()));
  // Text meant for DOS keeps only what the OEM set can hold.
  if ((st & ES_OEMCONVERT) && !ins.empty()) {
    AnsiToOemBuff(ins.data(), ins.data(), UINT(ins.size()));
    OemToAnsiBuff(ins.data(), ins.data(), UINT(ins.size()));
  }
  if (!Multi(h)) CutAtLineEnd(&ins);
  // The selected characters leave, so they make room: with a limit of 10, 8 characters and 3 of
  // them selected, 5 remain and 5 may come in. The comparison comes first because the unsigned
  // subtraction would wrap when the text is already longer than the limit.
  size_t room = s.limit > s.text.size() - (b - a) ? s.limit - (s.text.size() - (b - a)) : 0;
  bool full = false;
  if (ins.size() > room) {
    ins.resize(room);
    full = true;
  }
  if (!Multi(h) && !(st & ES_AUTOHSCROLL) && !ins.empty()) {
    FontDC m(h, s.font);
    std::string next = s.text.substr(0, a) + ins + s.text.substr(b);
    // Drops characters from the end of the insertion until the whole line fits. It measures the
    // shown text, so a password edit is judged by its password characters. The loop also stops
    // when nothing is left to insert.
    while (!ins.empty() && m.Width(Shown(h, s, next)) > TextWidth(h)) {
      ins.pop_back();
      next = s.text.substr(0, a) + ins + s.text.substr(b);
      full = true;
    }
  }
  // Sent before the text changes, and also when part of the insertion still goes in.
  if (full) Notify(h, EN_MAXTEXT);
  // Nothing goes in and nothing comes out, so neither the modified flag nor EN_CHANGE is due. With
  // a selection the code goes on, and the selection is deleted even if the insertion was cut to
  // nothing.
  if (ins.empty() && a == b) return !full;
  s.text = s.text.substr(0, a) + ins + s.text.substr(b);
  s.anchor = s.caret = a + ins.size();
  EditChanged(h);
  EditCaret(h);
  return !full;
}

// CR LF counts as one step, so the caret does not stop between the two: in "a\r\nb" position 3
// goes back to 1.
size_t PrevPos(const std::string& t, size_t p) {
  if (p >= 2 && t[p - 2] == '\r' && t[p - 1] == '\n') return p - 2;
  return p ? p - 1 : 0;
}
// The counterpart of PrevPos: in "a\r\nb" position 1 goes on to 3. It stops at the end of the
// text.
size_t NextPos(const std::string& t, size_t p) {
  if (p + 1 < t.size() && t[p] == '\r' && t[p + 1] == '\n') return p + 2;
  return std::min(t.size(), p + 1);
}

int LineHeight(HWND h) {
  FontDC m(h, g_edits[h].font);
  return m.Height();
}

// Keeps the caret visible and places the system caret.
void EditCaret(HWND h) {
  EditState& s = g_edits[h];
  FontDC m(h, s.font);
  RECT rc;
  GetClientRect(h, &rc);
  int lh = m.Height();
  int x = 0, y = 0;
  if (Multi(h)) {
    const auto& lines = Lines(h, s);
    size_t line = LineOf(lines, s.caret);
    // Counts whole lines only, and at least one, so a line cut off at the bottom does not pass for
    // visible.
    int visible = std::max(1, (rc.bottom - rc.top) / lh);
    if (line < s.firstLine) s.firstLine = line;
    if (line >= s.firstLine + size_t(visible)) s.firstLine = line - size_t(visible) + 1;
    x = 1 + m.Width(s.text.substr(lines[line].start, s.caret - lines[line].start));
    y = int(line - s.firstLine) * lh;
  } else {
    if (s.caret < s.scrollX) s.scrollX = s.caret;
    std::string shown = Shown(h, s, s.text);
    // Moves the first visible character right, one at a time, until the stretch up to the caret
    // fits between the margins.
    while (s.scrollX < s.caret &&
           m.Width(shown.substr(s.scrollX, s.caret - s.scrollX)) > rc.right - rc.left - 2)
      ++s.scrollX;
    x = 1 + m.Width(shown.substr(s.scrollX, s.caret - s.scrollX));
  }
  // The scroll position is updated in any case, but the system caret is shared by all windows, so
  // only the edit with the focus may move it.
  if (s.focus) SetCaretPos(x, y);
}

size_t EditPosFromPoint(HWND h, int x, int y) {
  EditState& s = g_edits[h];
  FontDC m(h, s.font);
  size_t start = 0, len = 0;
  std::string line;
  if (Multi(h)) {
    const auto& lines = Lines(h, s);
    // While the mouse is captured y may be above or below the window. Above counts as the first
    // visible line; below the text, the next line limits it to the last one.
    size_t l = s.firstLine + size_t(std::max(0, y) / std::max(1, m.Height()));
    l = std::min(l, lines.size() - 1);
    start = lines[l].start;
    len = lines[l].len;
    line = LineText(s, lines[l]);
    // A click past a wrapped line's end lands before its last blank, so
    // the caret stays on that line.
    if (l + 1 < lines.size() && lines[l + 1].start == start + len && len > 0) --len;
  } else {
    start = s.scrollX;
    line = Shown(h, s, s.text).substr(s.scrollX);
    len = line.size();
  }
  size_t best = 0;
  // Looks for the gap between characters that is nearest to x. With gaps at 1, 11 and 21, x = 14
  // gives the second and x = 17 the third; a tie goes to the left one.
  for (size_t k = 0; k <= len; ++k) {
    int w = 1 + m.Width(line.substr(0, k));
    if (w <= x) best = k;
    if (w > x) {
      int prev = 1 + m.Width(line.substr(0, best));
      if (x - prev > w - x) best = k;
      break;
    }
  }
  return start + best;
}

void PaintEdit(HWND h, HDC hdc) {
  EditState& s = g_edits[h];
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH br = CtlColor(h, hdc, CTLCOLOR_EDIT);
  // Fills the whole client area, as WM_ERASEBKGND leaves the background to this function.
  FillRect(hdc, &rc, br);
  SelectFont(hdc, s.font);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  int lh = tm.tmHeight > 0 ? tm.tmHeight : 16;
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  size_t a = std::min(s.anchor, s.caret), b = std::max(s.anchor, s.caret);
  bool showSel = a != b && (s.focus || (Style(h) & ES_NOHIDESEL));
  // Draws one character at a time, so each can be tested against the selection by its offset in
  // the text and x is the sum of the widths so far.
  auto drawRun = [&](int y, const std::string& shown, size_t start, size_t from) {
    // shown = visible text of a line starting at text offset `start`,
    // drawn from character `from` of it.
    int x = 1;
    for (size_t k = from; k < shown.size(); ++k) {
      std::string ch(1, shown[k]);
      int w = int(LOWORD(GetTextExtent(hdc, ch.c_str(), 1)));
      bool sel = showSel && start + k >= a && start + k < b;
      if (sel) {
        RECT r = {int16_t(x), int16_t(y), int16_t(x + w), int16_t(y + lh)};
        FillRect(hdc, &r, HBRUSH(COLOR_HIGHLIGHT + 1));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      }
      // A tab leaves a gap of its measured width, which still gets the highlight when selected.
      if (shown[k] != '\t') TextOut(hdc, x, y, ch.c_str(), 1);
      if (sel) SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      x += w;
      if (x > rc.right) break;
    }
  };
  if (Multi(h)) {
    const auto& lines = Lines(h, s);
    for (size_t l = s.firstLine; l < lines.size(); ++l) {
      int y = int(l - s.firstLine) * lh;
      if (y > rc.bottom) break;
      drawRun(y, LineText(s, lines[l]), lines[l].start, 0);
    }
  } else {
    // Passes the full string and a first character instead of a cut string, so that offsets still
    // match the selection when the edit is scrolled.
    drawRun(0, Shown(h, s, s.text), 0, s.scrollX);
  }
}

void EditKey(HWND h, WPARAM vk) {
  EditState& s = g_edits[h];
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const auto& lines = Lines(h, s);
  size_t line = LineOf(lines, s.caret);
  size_t p = s.caret;
  switch (vk) {
    case VK_LEFT:
      // Without Shift a selection collapses to its near edge, and the caret takes no further step.
      if (!shift && s.anchor != s.caret)
        p = std::min(s.anchor, s.caret);
      else
        p = PrevPos(s.text, p);
      break;
    case VK_RIGHT:
      if (!shift && s.anchor != s.caret)
        p = std::max(s.anchor, s.caret);
      else
        p = NextPos(s.text, p);
      break;
    case VK_HOME:
      p = (ctrl || !Multi(h)) ? 0 : lines[line].start;
      break;
    case VK_END:
      p = (ctrl || !Multi(h)) ? s.text.size() : lines[line].start + lines[line].len;
      break;
    case VK_UP:
    case VK_DOWN: {
      if (!Multi(h)) {
        // Single-line: up/down act as left/right.
        p = vk == VK_UP ? PrevPos(s.text, p) : NextPos(s.text, p);
        break;
      }
      // The column is a count of characters, not pixels. Going from column 10 to a line of 4
      // characters lands at its end.
      size_t col = p - lines[line].start;
      // Leaves p as it is but still reaches the code after the switch, so without Shift the
      // selection is dropped.
      if (vk == VK_UP && line == 0) break;
      if (vk == VK_DOWN && line + 1 >= lines.size()) break;
      size_t nl = vk == VK_UP ? line - 1 : line + 1;
      p = lines[nl].start + std::min(col, lines[nl].len);
      break;
    }
    case VK_DELETE:
      if (Style(h) & ES_READONLY) {
        MessageBeep(0);
        return;
      }
      // With no selection, the next character is selected first and then removed like one, so a CR
      // LF goes as a whole. At the end of the text nothing gets selected and nothing happens.
      if (s.anchor == s.caret) s.caret = NextPos(s.text, s.caret);
      if (s.anchor != s.caret) EditReplace(h, "");
      return;
    default:
      return;
  }
  s.caret = p;
  // With Shift the anchor stays, which extends the selection to the new caret.
  if (!shift) s.anchor = p;
  EditCaret(h);
  InvalidateRect(h, nullptr, TRUE);
}

void EditChar(HWND h, WPARAM ch) {
  EditState& s = g_edits[h];
  // Drops control combinations ahead of the read-only test, so they don't beep. Enter and
  // backspace pass, as they are handled below.
  if (GetKeyState(VK_CONTROL) < 0 && ch < 32 && ch != '\r' && ch != '\b') return;
  if (Style(h) & ES_READONLY) {
    MessageBeep(0);
    return;
  }
  if (ch == '\b') {
    // Backspace moves the anchor back over the previous character and then deletes that selection;
    // at the start of the text nothing happens.
    if (s.anchor == s.caret) s.anchor = PrevPos(s.text, s.caret);
    if (s.anchor != s.caret) EditReplace(h, "");
    return;
  }
  if (ch == '\r' || ch == '\n') {
    // Inserts the pair because Lines() ends a line at nothing else.
    if (Multi(h)) EditReplace(h, "\r\n");
    return;
  }
  if (ch == '\t' && !Multi(h)) return;
  if (ch < 32 && ch != '\t') return;
  EditReplace(h, std::string(1, char(ch)));
}

// The line messages; a single-line edit is one line.
LRESULT LineMessage(HWND h, EditState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto& lines = Lines(h, s);
  // A position past the end counts as the end of the text and so gives the last line.
  auto lineAt = [&](WPARAM pos) { return LineOf(lines, std::min<size_t>(pos, s.text.size())); };
  switch (msg) {
    case EM_GETLINECOUNT:
      return LRESULT(lines.size());
    case EM_LINEINDEX: {
      size_t line = wParam == 0xFFFF ? LineOf(lines, s.caret) : wParam;
      return line < lines.size() ? LRESULT(lines[line].start) : -1;
    }
    case EM_LINEFROMCHAR:
      return LRESULT(lineAt(wParam == 0xFFFF ? std::min(s.anchor, s.caret) : wParam));
    case EM_LINELENGTH: {
      if (!Multi(h)) return LRESULT(s.text.size());
      if (wParam == 0xFFFF) {
        // Unselected characters on the lines of the selection.
        size_t a = std::min(s.anchor, s.caret), b = std::max(s.anchor, s.caret);
        const EditLine& la = lines[LineOf(lines, a)];
        const EditLine& lb = lines[LineOf(lines, b)];
        // For "hello\r\nworld" with 2 to 9 selected this is 2 for "he" plus 12 - 9 = 3 for "rld",
        // so 5.
        return LRESULT((a - la.start) + (lb.start + lb.len - b));
      }
      return LRESULT(lines[lineAt(wParam)].len);
    }
    case EM_GETLINE: {
      char* buf = reinterpret_cast<char*>(lParam);
      if (!buf) return 0;
      WORD max;
      // The caller puts the buffer's size in its first two bytes. It must be read before the text
      // is copied over it, and memcpy does so at any alignment.
      std::memcpy(&max, buf, 2);
      size_t line = Multi(h) ? wParam : 0;
      if (line >= lines.size()) return 0;
      size_t n = std::min<size_t>(lines[line].len, max);
      std::memcpy(buf, s.text.data() + lines[line].start, n);
      // No NUL is added; the caller has to use the count.
      return LRESULT(n);
    }
    case EM_LINESCROLL: {
      if (!Multi(h)) return FALSE;
      long n = long(s.firstLine) + int16_t(LOWORD(lParam));
      long maxLine = long(lines.size()) - 1;
      // The offset is signed, so the sum can fall below zero; it is held between the first and the
      // last line. The caret stays where it is.
      s.firstLine = size_t(std::clamp(n, 0L, std::max(0L, maxLine)));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
  }
  return 0;
}

}  // namespace

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      EditState s;
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName) s.text.assign(cs->lpszName, strnlen(cs->lpszName, 65535));
      if (!(Style(h) & ES_MULTILINE)) CutAtLineEnd(&s.text);
      g_edits[h] = s;
      return 0;
    }
    case WM_NCDESTROY:
      g_edits.erase(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(h) && (Style(h) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      EditState& s = g_edits[h];
      s.text = TextArg(lParam);
      if (!Multi(h)) CutAtLineEnd(&s.text);
      // Old offsets could lie past the end of the new text, so they are reset before the
      // notifications let the parent look at the control.
      s.anchor = s.caret = 0;
      s.scrollX = s.firstLine = 0;
      DefWindowProc(h, msg, wParam, LPARAM(s.text.c_str()));
      Notify(h, EN_UPDATE);
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_CHANGE);
      EditCaret(h);
      return TRUE;
    }
    case WM_GETTEXT:
      return CopyText(g_edits[h].text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return LRESULT(g_edits[h].text.size());
    case WM_CHAR:
      EditChar(h, wParam);
      return 0;
    case WM_KEYDOWN:
      if (g_edits[h].inCombo && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4)) {
        SendMessage(GetParent(h), WM_KEYDOWN, wParam, lParam);
        return 0;
      }
      if (Multi(h) && !(Style(h) & ES_WANTRETURN) && wParam == VK_ESCAPE) {
        // Posted, not sent, so this handler has returned before the parent acts on it.
        PostMessage(GetParent(h), WM_CLOSE, 0, 0);
        return 0;
      }
      EditKey(h, wParam);
      return 0;
    case EM_GETSEL: {
      EditState& s = g_edits[h];
      return MAKELRESULT(std::min(s.anchor, s.caret), std::max(s.anchor, s.caret));
    }
    case EM_SETSEL: {
      EditState& s = g_edits[h];
      WORD a = LOWORD(lParam), b = HIWORD(lParam);
      // A start of 0xFFFF removes the selection at the caret. An end of 0xFFFF means the end of
      // the text, so 0 and 0xFFFF select everything.
      if (a == 0xFFFF) {
        s.anchor = s.caret;
      } else {
        size_t len = s.text.size();
        size_t start = std::min<size_t>(a, len);
        size_t end = b == 0xFFFF ? len : std::min<size_t>(b, len);
        s.anchor = start;
        s.caret = end;
      }
      EditCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_REPLACESEL:
      EditReplace(h, TextArg(lParam));
      return 0;
    case EM_LIMITTEXT: {
      // Zero asks for the largest limit. Text that is already longer is not cut.
      size_t lim = wParam ? wParam : 65535;
      g_edits[h].limit = lim;
      return 0;
    }
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR:
    case EM_LINELENGTH:
    case EM_GETLINE:
    case EM_LINESCROLL:
      return LineMessage(h, g_edits[h], msg, wParam, lParam);
    case EM_GETMODIFY:
      return g_edits[h].modified;
    case EM_SETMODIFY:
      g_edits[h].modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      DWORD st = Style(h);
      // Read-only is kept in the window style alone, and the key handlers and WM_CLEAR read it
      // there each time.
      SetWindowLong(h, GWL_STYLE, LPARAM(wParam ? (st | ES_READONLY) : (st & ~ES_READONLY)));
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      g_edits[h].password = char(wParam ? wParam : '*');
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return uint8_t(g_edits[h].password);
    case EM_GETFIRSTVISIBLELINE:
      return Multi(h) ? LRESULT(g_edits[h].firstLine) : 0;
    case EM_GETRECT:
      if (lParam) GetClientRect(h, reinterpret_cast<RECT*>(lParam));
      return 0;
    case EM_CANUNDO:
    case EM_UNDO:
      return FALSE;
    case EM_EMPTYUNDOBUFFER:
    case EM_FMTLINES:
    case EM_SETTABSTOPS:
      return TRUE;
    case WM_CLEAR:
      if (!(Style(h) & ES_READONLY)) EditReplace(h, "");
      return 0;
    case WM_SETFOCUS: {
      EditState& s = g_edits[h];
      // The flag and the caret must both exist before EditCaret, which places the system caret
      // only for an edit with the focus.
      s.focus = true;
      CreateCaret(h, 0, 1, LineHeight(h));
      EditCaret(h);
      ShowCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      g_edits[h].focus = false;
      DestroyCaret();
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Comes first because SetFocus sends WM_SETFOCUS at once, and that creates the caret placed
      // below.
      if (GetFocus() != h) SetFocus(h);
      EditState& s = g_edits[h];
      // The casts keep the sign, as a captured mouse can be left of or above the window.
      size_t p = EditPosFromPoint(h, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      s.caret = p;
      if (!(wParam & MK_SHIFT)) s.anchor = p;
      s.tracking = true;
      SetCapture(h);
      EditCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      EditState& s = g_edits[h];
      if (!s.tracking) return 0;
      s.caret = EditPosFromPoint(h, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      EditCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONUP:
      if (g_edits[h].tracking) {
        g_edits[h].tracking = false;
        // Releases the capture only if this window still holds it.
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    case WM_SIZE:
      // New width, new lines: the caret's line stays in view.
      if (Wraps(h)) {
        EditCaret(h);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_SETFONT:
      return StoreFont(h, &g_edits[h].font, wParam, lParam);
    case WM_GETFONT:
      return g_edits[h].font;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintWith(h, PaintEdit);
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

// Call this once the window exists: WM_CREATE stores a new EditState, which would clear the flag.
void MarkComboEdit(HWND edit) { g_edits[edit].inCombo = true; }

}  // namespace win16::res::ctl
