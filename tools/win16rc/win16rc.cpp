// win16rc: compiles a resource script into the Windows 3.x binary resource
// forms and writes them, wrapped in the resource index, as a C++ source
// that defines win16_resources / win16_resources_size. See README.md.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "format.h"
#include "win16/resources.h"
#include "win16/types.h"

namespace {

using win16::resfmt::BuildEntry;
using win16::resfmt::Put16;
using win16::resfmt::Put32;
using win16::resfmt::Ref;
using Bytes = std::vector<uint8_t>;

// ---- constants the scripts may name -------------------------------------
#define C(n) \
  { #n, uint32_t(uintptr_t(n)) }
const std::map<std::string, uint32_t> kConstants = {
    C(WS_OVERLAPPED),
    C(WS_POPUP),
    C(WS_CHILD),
    C(WS_MINIMIZE),
    C(WS_VISIBLE),
    C(WS_DISABLED),
    C(WS_CLIPSIBLINGS),
    C(WS_CLIPCHILDREN),
    C(WS_MAXIMIZE),
    C(WS_CAPTION),
    C(WS_BORDER),
    C(WS_DLGFRAME),
    C(WS_VSCROLL),
    C(WS_HSCROLL),
    C(WS_SYSMENU),
    C(WS_THICKFRAME),
    C(WS_GROUP),
    C(WS_TABSTOP),
    C(WS_MINIMIZEBOX),
    C(WS_MAXIMIZEBOX),
    C(WS_OVERLAPPEDWINDOW),
    C(WS_POPUPWINDOW),
    C(WS_CHILDWINDOW),
    C(WS_SIZEBOX),
    C(WS_ICONIC),
    C(WS_TILED),
    C(WS_EX_DLGMODALFRAME),
    C(WS_EX_NOPARENTNOTIFY),
    C(WS_EX_TOPMOST),
    C(WS_EX_ACCEPTFILES),
    C(WS_EX_TRANSPARENT),
    C(DS_ABSALIGN),
    C(DS_SYSMODAL),
    C(DS_LOCALEDIT),
    C(DS_SETFONT),
    C(DS_MODALFRAME),
    C(DS_NOIDLEMSG),
    C(BS_PUSHBUTTON),
    C(BS_DEFPUSHBUTTON),
    C(BS_CHECKBOX),
    C(BS_AUTOCHECKBOX),
    C(BS_RADIOBUTTON),
    C(BS_3STATE),
    C(BS_AUTO3STATE),
    C(BS_GROUPBOX),
    C(BS_USERBUTTON),
    C(BS_AUTORADIOBUTTON),
    C(BS_OWNERDRAW),
    C(BS_LEFTTEXT),
    C(ES_LEFT),
    C(ES_CENTER),
    C(ES_RIGHT),
    C(ES_MULTILINE),
    C(ES_UPPERCASE),
    C(ES_LOWERCASE),
    C(ES_PASSWORD),
    C(ES_AUTOVSCROLL),
    C(ES_AUTOHSCROLL),
    C(ES_NOHIDESEL),
    C(ES_OEMCONVERT),
    C(ES_READONLY),
    C(ES_WANTRETURN),
    C(SS_LEFT),
    C(SS_CENTER),
    C(SS_RIGHT),
    C(SS_ICON),
    C(SS_BLACKRECT),
    C(SS_GRAYRECT),
    C(SS_WHITERECT),
    C(SS_BLACKFRAME),
    C(SS_GRAYFRAME),
    C(SS_WHITEFRAME),
    C(SS_USERITEM),
    C(SS_SIMPLE),
    C(SS_LEFTNOWORDWRAP),
    C(SS_NOPREFIX),
    C(LBS_NOTIFY),
    C(LBS_SORT),
    C(LBS_NOREDRAW),
    C(LBS_MULTIPLESEL),
    C(LBS_OWNERDRAWFIXED),
    C(LBS_OWNERDRAWVARIABLE),
    C(LBS_HASSTRINGS),
    C(LBS_USETABSTOPS),
    C(LBS_NOINTEGRALHEIGHT),
    C(LBS_MULTICOLUMN),
    C(LBS_WANTKEYBOARDINPUT),
    C(LBS_EXTENDEDSEL),
    C(LBS_DISABLENOSCROLL),
    C(LBS_STANDARD),
    C(CBS_SIMPLE),
    C(CBS_DROPDOWN),
    C(CBS_DROPDOWNLIST),
    C(CBS_OWNERDRAWFIXED),
    C(CBS_OWNERDRAWVARIABLE),
    C(CBS_AUTOHSCROLL),
    C(CBS_OEMCONVERT),
    C(CBS_SORT),
    C(CBS_HASSTRINGS),
    C(CBS_NOINTEGRALHEIGHT),
    C(CBS_DISABLENOSCROLL),
    C(SBS_HORZ),
    C(SBS_VERT),
    C(SBS_TOPALIGN),
    C(SBS_LEFTALIGN),
    C(SBS_BOTTOMALIGN),
    C(SBS_RIGHTALIGN),
    C(SBS_SIZEBOX),
    C(IDOK),
    C(IDCANCEL),
    C(IDABORT),
    C(IDRETRY),
    C(IDIGNORE),
    C(IDYES),
    C(IDNO),
    C(VK_BACK),
    C(VK_TAB),
    C(VK_CLEAR),
    C(VK_RETURN),
    C(VK_SHIFT),
    C(VK_CONTROL),
    C(VK_MENU),
    C(VK_PAUSE),
    C(VK_CAPITAL),
    C(VK_ESCAPE),
    C(VK_SPACE),
    C(VK_PRIOR),
    C(VK_NEXT),
    C(VK_END),
    C(VK_HOME),
    C(VK_LEFT),
    C(VK_UP),
    C(VK_RIGHT),
    C(VK_DOWN),
    C(VK_SELECT),
    C(VK_PRINT),
    C(VK_EXECUTE),
    C(VK_SNAPSHOT),
    C(VK_INSERT),
    C(VK_DELETE),
    C(VK_HELP),
    C(VK_NUMPAD0),
    C(VK_NUMPAD1),
    C(VK_NUMPAD2),
    C(VK_NUMPAD3),
    C(VK_NUMPAD4),
    C(VK_NUMPAD5),
    C(VK_NUMPAD6),
    C(VK_NUMPAD7),
    C(VK_NUMPAD8),
    C(VK_NUMPAD9),
    C(VK_MULTIPLY),
    C(VK_ADD),
    C(VK_SEPARATOR),
    C(VK_SUBTRACT),
    C(VK_DECIMAL),
    C(VK_DIVIDE),
    C(VK_F1),
    C(VK_F2),
    C(VK_F3),
    C(VK_F4),
    C(VK_F5),
    C(VK_F6),
    C(VK_F7),
    C(VK_F8),
    C(VK_F9),
    C(VK_F10),
    C(VK_F11),
    C(VK_F12),
    C(VK_F13),
    C(VK_F14),
    C(VK_F15),
    C(VK_F16),
    C(VK_NUMLOCK),
    C(VK_SCROLL),
    C(VS_FF_DEBUG),
    C(VS_FF_PRERELEASE),
    C(VS_FF_PATCHED),
    C(VS_FF_PRIVATEBUILD),
    C(VS_FF_INFOINFERRED),
    C(VS_FF_SPECIALBUILD),
    C(VS_FFI_FILEFLAGSMASK),
    C(VOS_DOS_WINDOWS16),
    C(VFT_UNKNOWN),
    C(VFT_APP),
    C(VFT_DLL),
};
#undef C

// ---- diagnostics ---------------------------------------------------------
std::string g_file;
int g_errors = 0;

void Error(int line, const std::string& msg) {
  std::fprintf(stderr, "%s:%d: error: %s\n", g_file.c_str(), line, msg.c_str());
  ++g_errors;
}

// ---- text ---------------------------------------------------------------
// UTF-8 to Windows-1252; false when a character has no 1252 form.
bool Utf8To1252(const std::string& in, std::string* out) {
  static const uint16_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  out->clear();
  for (size_t i = 0; i < in.size();) {
    uint8_t c = uint8_t(in[i]);
    uint32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      n = 4;
    } else {
      return false;
    }
    if (i + n > in.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      uint8_t d = uint8_t(in[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    i += n;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out->push_back(char(cp));
      continue;
    }
    int found = -1;
    for (int k = 0; k < 32; ++k)
      if (k80[k] && k80[k] == cp) found = 0x80 + k;
    if (found < 0) return false;
    out->push_back(char(found));
  }
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// ---- lexer ----------------------------------------------------------------
enum class Tok { End, Ident, Number, String, Punct };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier (as written), string (1252), punctuation
  uint32_t value = 0;
  int line = 0;
};

struct Source {
  std::map<std::string, std::string> defines;  // NAME -> replacement text
};

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  *out = ss.str();
  return true;
}

std::string DirOf(const std::string& path) {
  size_t p = path.find_last_of('/');
  return p == std::string::npos ? std::string(".") : path.substr(0, p);
}

// Relative paths only, and no way out of the script's folder.
bool SafeRelative(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  std::string part;
  std::stringstream ss(name);
  while (std::getline(ss, part, '/'))
    if (part == "..") return false;
  return name.find('\\') == std::string::npos && name.find(':') == std::string::npos;
}

// The value of a hex digit (the caller has checked it is one).
int HexDigit(char h) { return h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10; }

// The character a simple string escape stands for (\n \t \r \a \0 \" \\);
// -1 for any other.
int SimpleEscape(char e) {
  static const char kFrom[] = {'n', 't', 'r', 'a', '0', '"', '\\'};
  static const char kTo[] = {'\n', '\t', '\r', '\a', '\0', '"', '\\'};
  for (size_t k = 0; k < sizeof kFrom; ++k)
    if (kFrom[k] == e) return uint8_t(kTo[k]);
  return -1;
}

class Lexer {
 public:
  Lexer(const std::string& text, Source* src, const std::string& dir) : src_(src), dir_(dir) {
    Tokenize(text, 1, false, 0);
  }
  std::vector<Token> tokens;

 private:
  Source* src_;
  std::string dir_;

  void Tokenize(const std::string& t, int line, bool definesOnly, int depth) {
    size_t i = 0;
    bool lineStart = true;
    while (i < t.size()) {
      char c = t[i];
      if (c == '\n') {
        ++line;
        ++i;
        lineStart = true;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
        while (i < t.size() && t[i] != '\n') ++i;
        continue;
      }
      if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
        i += 2;
        while (i + 1 < t.size() && !(t[i] == '*' && t[i + 1] == '/')) {
          if (t[i] == '\n') ++line;
          ++i;
        }
        i += 2;
        continue;
      }
      if (c == '#' && lineStart) {
        size_t e = t.find('\n', i);
        if (e == std::string::npos) e = t.size();
        Directive(t.substr(i + 1, e - i - 1), line, depth);
        i = e;
        continue;
      }
      lineStart = false;
      if (definesOnly) {  // included headers contribute only their #defines
        while (i < t.size() && t[i] != '\n') ++i;
        continue;
      }
      Token tok;
      tok.line = line;
      if (c == '"') {
        std::string raw;
        ++i;
        bool closed = false;
        while (i < t.size()) {
          char d = t[i];
          if (d == '\n') break;
          if (d == '"') {
            if (i + 1 < t.size() && t[i + 1] == '"') {  // "" inside a string
              raw.push_back('"');
              i += 2;
              continue;
            }
            closed = true;
            ++i;
            break;
          }
          if (d == '\\' && i + 1 < t.size()) {
            char e = t[i + 1];
            i += 2;
            if (e == 'x') {
              int v = 0, n = 0;
              while (n < 2 && i < t.size() && isxdigit(uint8_t(t[i]))) {
                v = v * 16 + HexDigit(t[i++]);
                ++n;
              }
              if (n == 0) Error(line, "\\x needs hex digits");
              raw.push_back(char(v));
              hexBytes_.insert(raw.size() - 1);
            } else if (int v = SimpleEscape(e); v >= 0) {
              raw.push_back(char(v));
            } else {
              Error(line, std::string("unknown escape \\") + e);
            }
            continue;
          }
          raw.push_back(d);
          ++i;
        }
        if (!closed) Error(line, "unterminated string");
        tok.kind = Tok::String;
        tok.text = Convert(raw, line);
        tokens.push_back(tok);
        continue;
      }
      if (isdigit(uint8_t(c))) {
        size_t s = i;
        uint64_t v = 0;
        if (c == '0' && i + 1 < t.size() && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
          i += 2;
          while (i < t.size() && isxdigit(uint8_t(t[i]))) {
            v = v * 16 + uint64_t(HexDigit(t[i++]));
            if (v > 0xFFFFFFFFull) break;
          }
        } else {
          while (i < t.size() && isdigit(uint8_t(t[i]))) {
            v = v * 10 + uint64_t(t[i++] - '0');
            if (v > 0xFFFFFFFFull) break;
          }
        }
        while (i < t.size() && (t[i] == 'L' || t[i] == 'l' || t[i] == 'U' || t[i] == 'u')) ++i;
        if (v > 0xFFFFFFFFull || (i < t.size() && (isalnum(uint8_t(t[i])) || t[i] == '_')))
          Error(line, "bad number " + t.substr(s, i - s));
        tok.kind = Tok::Number;
        tok.value = uint32_t(v);
        tokens.push_back(tok);
        continue;
      }
      if (isalpha(uint8_t(c)) || c == '_') {
        size_t s = i;
        while (i < t.size() && (isalnum(uint8_t(t[i])) || t[i] == '_')) ++i;
        std::string word = t.substr(s, i - s);
        auto d = src_->defines.find(word);
        if (d != src_->defines.end() && depth < 16) {
          Lexer sub(*this, d->second, line, depth + 1);
          for (Token& st : sub.tokens) tokens.push_back(st);
          continue;
        }
        tok.kind = Tok::Ident;
        tok.text = word;
        tokens.push_back(tok);
        continue;
      }
      if (std::strchr("{},|()+-~", c)) {
        tok.kind = Tok::Punct;
        tok.text = std::string(1, c);
        tokens.push_back(tok);
        ++i;
        continue;
      }
      Error(line, std::string("unexpected character '") + c + "'");
      ++i;
    }
  }

  // Expands a define body in the defining context.
  Lexer(const Lexer& outer, const std::string& body, int line, int depth)
      : src_(outer.src_), dir_(outer.dir_) {
    Tokenize(body, line, false, depth);
    for (Token& t : tokens) t.line = line;
  }

  std::set<size_t> hexBytes_;

  std::string Convert(const std::string& raw, int line) {
    // \xNN bytes are taken as they are; the rest is UTF-8.
    std::string out, run;
    for (size_t k = 0; k < raw.size(); ++k) {
      if (hexBytes_.count(k)) {
        std::string conv;
        if (!Utf8To1252(run, &conv)) Error(line, "text has characters outside Windows-1252");
        out += conv;
        run.clear();
        out.push_back(raw[k]);
      } else {
        run.push_back(raw[k]);
      }
    }
    std::string conv;
    if (!Utf8To1252(run, &conv)) Error(line, "text has characters outside Windows-1252");
    out += conv;
    hexBytes_.clear();
    return out;
  }

  void Directive(const std::string& d, int line, int depth) {
    std::istringstream ss(d);
    std::string word;
    ss >> word;
    if (word == "define") {
      std::string name;
      ss >> name;
      std::string rest;
      std::getline(ss, rest);
      size_t cm = rest.find("//");
      if (cm != std::string::npos) rest.resize(cm);
      if (name.empty() || name.find('(') != std::string::npos) {
        Error(line, "bad #define");
        return;
      }
      src_->defines[name] = rest;
    } else if (word == "include") {
      std::string rest;
      std::getline(ss, rest);
      size_t a = rest.find_first_of("\"<"), b = rest.find_last_of("\">");
      if (a == std::string::npos || b <= a) {
        Error(line, "bad #include");
        return;
      }
      std::string name = rest.substr(a + 1, b - a - 1);
      if (name == "windows.h" || name.rfind("win16/", 0) == 0) return;  // constants are built in
      std::string text;
      if (!SafeRelative(name) || depth > 8 || !ReadFile(dir_ + "/" + name, &text)) {
        Error(line, "cannot include " + name);
        return;
      }
      Tokenize(text, 1, true, depth + 1);
    }
    // Other directives (#pragma, #ifndef guards ...) are ignored.
  }
};

// ---- parser -----------------------------------------------------------------
class Parser {
 public:
  Parser(std::vector<Token> toks, std::string dir) : t_(std::move(toks)), dir_(std::move(dir)) {}
  std::vector<BuildEntry> entries;
  std::map<uint16_t, std::map<uint16_t, std::string>> strings;  // block -> index -> text

  void Run() {
    while (!AtEnd()) {
      size_t before = p_;
      Statement();
      if (p_ == before) Next();  // always progress after an error
    }
    for (auto& [block, texts] : strings) {
      Bytes b;
      for (uint16_t k = 0; k < 16; ++k) {
        auto it = texts.find(k);
        std::string s = it == texts.end() ? std::string() : it->second;
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
      }
      Add(6, IdRef(block), b);
    }
  }

 private:
  std::vector<Token> t_;
  size_t p_ = 0;
  std::string dir_;
  uint16_t nextIconId_ = 1;
  uint16_t nextCursorId_ = 1;

  bool AtEnd() const { return p_ >= t_.size(); }
  const Token& Peek(size_t k = 0) const {
    static Token end;
    return p_ + k < t_.size() ? t_[p_ + k] : end;
  }
  int Line() const { return AtEnd() ? (t_.empty() ? 0 : t_.back().line) : Peek().line; }
  Token Next() { return AtEnd() ? Token() : t_[p_++]; }
  bool IsWord(const char* w, size_t k = 0) const {
    return Peek(k).kind == Tok::Ident && Upper(Peek(k).text) == w;
  }
  bool IsPunct(const char* s) const { return Peek().kind == Tok::Punct && Peek().text == s; }
  bool Accept(const char* s) {
    if (IsPunct(s)) {
      ++p_;
      return true;
    }
    return false;
  }
  void Comma() { Accept(","); }
  void Expect(const char* s) {
    if (!Accept(s)) Error(Line(), std::string("expected '") + s + "'");
  }
  bool Open() {
    if (Accept("{")) return true;
    if (IsWord("BEGIN")) {
      ++p_;
      return true;
    }
    Error(Line(), "expected '{'");
    return false;
  }
  bool Close() {
    if (Accept("}")) return true;
    if (IsWord("END")) {
      ++p_;
      return true;
    }
    return false;
  }

  static Ref IdRef(uint16_t id) { return Ref{true, id, {}}; }

  void Add(uint16_t type, const Ref& name, const Bytes& data) { AddTyped(IdRef(type), name, data); }
  void AddTyped(const Ref& type, const Ref& name, const Bytes& data) {
    for (const BuildEntry& e : entries)
      if (e.type.isId == type.isId && e.type.id == type.id && e.type.name == type.name &&
          e.name.isId == name.isId && e.name.id == name.id && e.name.name == name.name) {
        Error(Line(), "duplicate resource");
        return;
      }
    entries.push_back(BuildEntry{type, name, data});
  }

  // Expressions: terms joined by | + -, unary ~ - and NOT (clears bits).
  std::optional<uint32_t> Term() {
    if (Accept("(")) {
      auto v = Expr(0);
      Expect(")");
      return v;
    }
    if (Accept("~")) {
      auto v = Term();
      return v ? std::optional<uint32_t>(~*v) : std::nullopt;
    }
    if (Accept("-")) {
      auto v = Term();
      return v ? std::optional<uint32_t>(uint32_t(0) - *v) : std::nullopt;
    }
    if (Peek().kind == Tok::Number) return Next().value;
    if (Peek().kind == Tok::Ident) {
      auto it = kConstants.find(Peek().text);
      if (it != kConstants.end()) {
        ++p_;
        return it->second;
      }
    }
    return std::nullopt;
  }

  std::optional<uint32_t> Expr(uint32_t initial, bool required = true) {
    uint32_t v = initial;
    bool any = false;
    char op = '|';
    for (;;) {
      bool negate = false;
      if (IsWord("NOT")) {
        ++p_;
        negate = true;
      }
      auto term = Term();
      if (!term) {
        if (required || any || negate) Error(Line(), "expected a number or constant");
        return any ? std::optional<uint32_t>(v) : std::nullopt;
      }
      if (negate)
        v &= ~*term;
      else if (op == '+')
        v += *term;
      else if (op == '-')
        v -= *term;
      else
        v |= *term;
      any = true;
      if (Accept("|"))
        op = '|';
      else if (Accept("+"))
        op = '+';
      else if (Accept("-"))
        op = '-';
      else
        break;
    }
    return v;
  }

  uint32_t Number() {
    auto v = Expr(0);
    return v ? *v : 0;
  }
  uint16_t Word() {
    uint32_t v = Number();
    if (v > 0xFFFF && v < 0xFFFF8000u) Error(Line(), "value does not fit 16 bits");
    return uint16_t(v);
  }

  // A resource name: number, identifier (upper-cased) or string.
  Ref Name() {
    Ref r;
    if (Peek().kind == Tok::Number || IsPunct("(")) {
      uint32_t v = Number();
      if (v > 0xFFFF) Error(Line(), "resource id does not fit 16 bits");
      r.id = uint16_t(v);
      return r;
    }
    if (Peek().kind == Tok::Ident || Peek().kind == Tok::String) {
      auto it = kConstants.find(Peek().text);
      if (Peek().kind == Tok::Ident && it != kConstants.end()) {
        ++p_;
        r.id = uint16_t(it->second);
        return r;
      }
      r.isId = false;
      r.name = Upper(Next().text);
      if (r.name.empty() || r.name.size() > win16::resfmt::kMaxName)
        Error(Line(), "bad resource name");
      return r;
    }
    Error(Line(), "expected a resource name");
    return r;
  }

  std::string String() {
    if (Peek().kind != Tok::String) {
      Error(Line(), "expected a string");
      return {};
    }
    return Next().text;
  }

  static void PutText(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
  }

  // Memory options of classic scripts (ignored).
  void SkipMemoryOptions() {
    while (IsWord("DISCARDABLE") || IsWord("MOVEABLE") || IsWord("FIXED") || IsWord("PURE") ||
           IsWord("IMPURE") || IsWord("PRELOAD") || IsWord("LOADONCALL"))
      ++p_;
  }

  void Statement() {
    if (IsWord("STRINGTABLE")) {
      ++p_;
      StringTable();
      return;
    }
    static const char* kKinds[] = {"MENU",   "ACCELERATORS", "DIALOG",      "ICON",
                                   "CURSOR", "BITMAP",       "VERSIONINFO", "RCDATA"};
    // "KIND name ..." or the classic "name KIND ...".
    for (const char* k : kKinds) {
      if (IsWord(k) && Peek(1).kind != Tok::End && !(Peek(1).kind == Tok::Punct)) {
        // "name KIND" when the next-next is a kind word ("MENU MENU" is odd but legal)
        bool classic = false;
        for (const char* k2 : kKinds)
          if (IsWord(k2, 1)) classic = true;
        if (!classic) {
          ++p_;
          Ref name = Name();
          Resource(k, name);
          return;
        }
      }
    }
    int line = Line();
    Ref name = Name();
    for (const char* k : kKinds)
      if (IsWord(k)) {
        ++p_;
        Resource(k, name);
        return;
      }
    // A user-defined type: "name TYPE "file"" or "name TYPE { data }".
    if (Peek().kind == Tok::Ident || Peek().kind == Tok::Number) {
      Ref type = Name();
      SkipMemoryOptions();
      if (type.isId && type.id == 0) Error(line, "resource type 0");
      Bytes b;
      if (Peek().kind == Tok::String) {
        std::string f;
        if (!LoadRelative(&f)) return;
        b.assign(f.begin(), f.end());
      } else if (!DataBody(&b)) {
        return;
      }
      AddTyped(type, name, b);
      return;
    }
    Error(line, "expected a resource statement");
  }

  void Resource(const std::string& kind, const Ref& name) {
    SkipMemoryOptions();
    if (kind == "MENU") Menu(name);
    if (kind == "ACCELERATORS") Accelerators(name);
    if (kind == "DIALOG") Dialog(name);
    if (kind == "ICON" || kind == "CURSOR") IconOrCursor(name, kind == "CURSOR");
    if (kind == "BITMAP") Bitmap(name);
    if (kind == "VERSIONINFO") Version(name);
    if (kind == "RCDATA") RcData(name);
  }

  void StringTable() {
    SkipMemoryOptions();
    if (!Open()) return;
    while (!AtEnd() && !Close()) {
      size_t before = p_;
      uint32_t id = Number();
      Comma();
      std::string s = String();
      if (id > 0xFFFF) Error(Line(), "string id does not fit 16 bits");
      if (s.size() > 255) Error(Line(), "string longer than 255 characters");
      uint16_t block = uint16_t(((id & 0xFFFF) >> 4) + 1), idx = uint16_t(id & 15);
      if (strings[block].count(idx)) Error(Line(), "duplicate string id " + std::to_string(id));
      strings[block][idx] = s;
      if (p_ == before) ++p_;
    }
  }

  // ---- menus
  void MenuItems(Bytes& b) {
    if (!Open()) return;
    size_t lastFlags = std::string::npos;
    while (!AtEnd() && !Close()) {
      size_t before = p_;
      if (IsWord("POPUP")) {
        ++p_;
        std::string text = String();
        uint16_t flags = uint16_t(MF_POPUP | Options());
        lastFlags = b.size();
        Put16(b, flags);
        PutText(b, text);
        MenuItems(b);
      } else if (IsWord("MENUITEM")) {
        ++p_;
        lastFlags = b.size();
        if (IsWord("SEPARATOR")) {
          ++p_;
          Put16(b, 0);
          Put16(b, 0);
          PutText(b, "");
        } else {
          std::string text = String();
          Comma();
          uint16_t id = Word();
          uint16_t flags = Options();
          Put16(b, flags);
          Put16(b, id);
          PutText(b, text);
        }
      } else {
        Error(Line(), "expected POPUP or MENUITEM");
      }
      if (p_ == before) ++p_;
    }
    if (lastFlags == std::string::npos) {
      Error(Line(), "empty menu");
      return;
    }
    b[lastFlags] |= MF_END;
  }
  uint16_t Options() {
    uint16_t f = 0;
    for (;;) {
      Comma();
      if (IsWord("GRAYED"))
        f |= MF_GRAYED;
      else if (IsWord("INACTIVE"))
        f |= MF_DISABLED;
      else if (IsWord("CHECKED"))
        f |= MF_CHECKED;
      else if (IsWord("MENUBARBREAK"))
        f |= MF_MENUBARBREAK;
      else if (IsWord("MENUBREAK"))
        f |= MF_MENUBREAK;
      else if (IsWord("HELP"))
        f |= MF_HELP;
      else
        return f;
      ++p_;
    }
  }
  void Menu(const Ref& name) {
    Bytes b;
    Put16(b, 0);
    Put16(b, 0);
    MenuItems(b);
    Add(4, name, b);
  }

  // ---- accelerators
  void Accelerators(const Ref& name) {
    Bytes b;
    if (!Open()) return;
    size_t last = std::string::npos;
    while (!AtEnd() && !Close()) {
      size_t before = p_;
      int line = Line();
      uint16_t key = 0;
      bool isString = false;
      bool control = false;
      if (Peek().kind == Tok::String) {
        std::string s = Next().text;
        isString = true;
        if (s.size() == 2 && s[0] == '^') {
          char c = char(s[1] & ~0x20);
          if (c < 'A' || c > 'Z') Error(line, "bad control key " + s);
          key = uint16_t(c - 'A' + 1);
          control = true;
        } else if (s.size() == 1) {
          key = uint8_t(s[0]);
        } else {
          Error(line, "accelerator key must be one character or ^X");
        }
      } else {
        key = Word();
      }
      Comma();
      uint16_t cmd = Word();
      uint8_t flags = 0;
      bool ascii = false;
      for (;;) {
        Comma();
        if (IsWord("VIRTKEY"))
          flags |= FVIRTKEY;
        else if (IsWord("ASCII"))
          ascii = true;
        else if (IsWord("SHIFT"))
          flags |= FSHIFT;
        else if (IsWord("CONTROL"))
          flags |= FCONTROL;
        else if (IsWord("ALT"))
          flags |= FALT;
        else if (IsWord("NOINVERT"))
          flags |= FNOINVERT;
        else
          break;
        ++p_;
      }
      if (ascii && (flags & FVIRTKEY)) Error(line, "ASCII and VIRTKEY together");
      if ((flags & FVIRTKEY) && isString) {
        if (control) Error(line, "^X with VIRTKEY");
        if (key >= 'a' && key <= 'z') key = uint16_t(key - 'a' + 'A');
      }
      if (!(flags & FVIRTKEY) && (flags & (FSHIFT | FCONTROL)))
        Error(line, "SHIFT/CONTROL need VIRTKEY");
      last = b.size();
      b.push_back(flags);
      Put16(b, key);
      Put16(b, cmd);
      if (p_ == before) ++p_;
    }
    if (last == std::string::npos) {
      Error(Line(), "empty accelerator table");
      return;
    }
    b[last] |= FLASTENTRY;
    Add(9, name, b);
  }

  // ---- dialogs
  struct Item {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    uint32_t style = 0;
    uint8_t classByte = 0;  // 0 = named class
    std::string className;
    bool textIsId = false;
    uint16_t textId = 0;
    std::string text;
  };

  static uint8_t ClassByte(const std::string& c) {
    std::string u = Upper(c);
    for (size_t k = 0; k < std::size(win16::resfmt::kPredefinedClasses); ++k)
      if (u == win16::resfmt::kPredefinedClasses[k])
        return uint8_t(win16::resfmt::kClassByteBase + k);
    return 0;
  }

  void Rect(Item& it, bool sizeOptional = false) {
    it.x = int16_t(Word());
    Comma();
    it.y = int16_t(Word());
    if (sizeOptional && !IsPunct(",")) return;
    Comma();
    it.cx = int16_t(Word());
    Comma();
    it.cy = int16_t(Word());
  }

  // A control text written as a resource name (an icon's, say).
  void NameText(Item& it) {
    Ref r = Name();
    it.textIsId = r.isId;
    it.textId = r.id;
    it.text = r.name;
  }

  static void PutRect(Bytes& b, const Item& it) {
    Put16(b, uint16_t(it.x));
    Put16(b, uint16_t(it.y));
    Put16(b, uint16_t(it.cx));
    Put16(b, uint16_t(it.cy));
  }

  // The written style is OR-ed onto the default; a control type written in
  // it (BS_, SS_, CBS_ type field) replaces the default's type.
  void OptionalStyle(Item& it) {
    if (!Accept(",")) return;
    uint32_t mask = it.classByte == 0x85                             ? 0x3u
                    : (it.classByte == 0x80 || it.classByte == 0x82) ? 0xFu
                                                                     : 0u;
    size_t start = p_;
    int errors = g_errors;
    auto own = Expr(0);
    p_ = start;
    g_errors = errors;
    auto v = Expr(it.style);
    if (!v) return;
    it.style = *v;
    if (own && (*own & mask)) it.style = (it.style & ~mask) | (*own & mask);
  }

  bool DialogAttribute(uint32_t* style, std::string* caption, bool* haveCaption, uint16_t* points,
                       std::string* face, Ref* menu, bool* haveMenu, std::string* cls) {
    if (IsWord("STYLE")) {
      ++p_;
      *style = Number();
    } else if (IsWord("CAPTION")) {
      ++p_;
      *caption = String();
      *haveCaption = true;
    } else if (IsWord("FONT")) {
      ++p_;
      *points = Word();
      Comma();
      *face = String();
    } else if (IsWord("MENU")) {
      ++p_;
      *menu = Name();
      *haveMenu = true;
    } else if (IsWord("CLASS")) {
      ++p_;
      *cls = String();
    } else {
      return false;
    }
    Comma();
    return true;
  }

  bool Control(Item& it) {
    const uint32_t base = WS_CHILD | WS_VISIBLE;
    struct Short {
      const char* word;
      uint8_t cls;
      uint32_t style;
      bool hasText;
    };
    static const Short kShort[] = {
        {"DEFPUSHBUTTON", 0x80, BS_DEFPUSHBUTTON | WS_TABSTOP, true},
        {"PUSHBUTTON", 0x80, BS_PUSHBUTTON | WS_TABSTOP, true},
        {"CHECKBOX", 0x80, BS_CHECKBOX | WS_TABSTOP, true},
        {"AUTOCHECKBOX", 0x80, BS_AUTOCHECKBOX | WS_TABSTOP, true},
        {"RADIOBUTTON", 0x80, BS_RADIOBUTTON, true},
        {"AUTORADIOBUTTON", 0x80, BS_AUTORADIOBUTTON, true},
        {"STATE3", 0x80, BS_3STATE | WS_TABSTOP, true},
        {"AUTO3STATE", 0x80, BS_AUTO3STATE | WS_TABSTOP, true},
        {"GROUPBOX", 0x80, BS_GROUPBOX, true},
        {"LTEXT", 0x82, SS_LEFT | WS_GROUP, true},
        {"RTEXT", 0x82, SS_RIGHT | WS_GROUP, true},
        {"CTEXT", 0x82, SS_CENTER | WS_GROUP, true},
        {"EDITTEXT", 0x81, ES_LEFT | WS_BORDER | WS_TABSTOP, false},
        {"LISTBOX", 0x83, LBS_NOTIFY | WS_BORDER, false},
        {"COMBOBOX", 0x85, CBS_SIMPLE | WS_TABSTOP, false},
        {"SCROLLBAR", 0x84, SBS_HORZ, false},
    };
    if (IsWord("CONTROL")) {
      ++p_;
      if (Peek().kind == Tok::String) {
        it.text = Next().text;
      } else {
        NameText(it);
      }
      Comma();
      it.id = Word();
      Comma();
      std::string cls;
      if (Peek().kind == Tok::String || Peek().kind == Tok::Ident)
        cls = Next().text;
      else
        Error(Line(), "expected a class name");
      it.classByte = ClassByte(cls);
      it.className = cls;
      Comma();
      auto v = Expr(base);
      it.style = v ? *v : base;
      Comma();
      Rect(it);
      return true;
    }
    if (IsWord("ICON")) {
      ++p_;
      NameText(it);
      Comma();
      it.id = Word();
      Comma();
      it.classByte = 0x82;
      it.style = base | SS_ICON;
      Rect(it, true);
      OptionalStyle(it);
      return true;
    }
    for (const Short& s : kShort) {
      if (!IsWord(s.word)) continue;
      ++p_;
      if (s.hasText) {
        it.text = String();
        Comma();
      }
      it.id = Word();
      Comma();
      it.classByte = s.cls;
      it.style = base | s.style;
      Rect(it);
      OptionalStyle(it);
      return true;
    }
    return false;
  }

  void Dialog(const Ref& name) {
    Item frame;
    Rect(frame);
    uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    bool haveCaption = false, haveMenu = false;
    std::string caption, face, cls;
    uint16_t points = 0;
    Ref menu;
    while (
        DialogAttribute(&style, &caption, &haveCaption, &points, &face, &menu, &haveMenu, &cls)) {
    }
    if (!Open()) return;
    std::vector<Item> items;
    while (!AtEnd() && !Close()) {
      size_t before = p_;
      if (DialogAttribute(&style, &caption, &haveCaption, &points, &face, &menu, &haveMenu, &cls))
        continue;
      Item it;
      if (Control(it))
        items.push_back(it);
      else
        Error(Line(), "expected a control");
      if (p_ == before) ++p_;
    }
    if (haveCaption) style |= WS_CAPTION;
    if (!face.empty()) style |= DS_SETFONT;
    if (items.size() > 255) Error(Line(), "more than 255 controls");
    Bytes b;
    Put32(b, style);
    b.push_back(uint8_t(items.size()));
    PutRect(b, frame);
    if (!haveMenu) {
      b.push_back(0);
    } else if (menu.isId) {
      b.push_back(0xFF);
      Put16(b, menu.id);
    } else {
      PutText(b, menu.name);
    }
    PutText(b, cls);
    PutText(b, caption);
    if (style & DS_SETFONT) {
      Put16(b, points);
      PutText(b, face);
    }
    for (const Item& it : items) {
      PutRect(b, it);
      Put16(b, it.id);
      Put32(b, it.style);
      if (it.classByte)
        b.push_back(it.classByte);
      else
        PutText(b, it.className);
      if (it.textIsId) {
        b.push_back(0xFF);
        Put16(b, it.textId);
      } else {
        PutText(b, it.text);
      }
      b.push_back(0);  // no creation data
    }
    Add(5, name, b);
  }

  // ---- files
  bool LoadRelative(std::string* data) {
    int line = Line();
    std::string file = String();
    if (!SafeRelative(file)) {
      Error(line, "file name must be relative to the script: " + file);
      return false;
    }
    if (!ReadFile(dir_ + "/" + file, data)) {
      Error(line, "cannot read " + file);
      return false;
    }
    return true;
  }

  void IconOrCursor(const Ref& name, bool cursor) {
    int line = Line();
    std::string f;
    if (!LoadRelative(&f)) return;
    const uint8_t* d = reinterpret_cast<const uint8_t*>(f.data());
    size_t n = f.size();
    using win16::resfmt::Get16;
    using win16::resfmt::Get32;
    if (n < 6 || Get16(d) != 0 || Get16(d + 2) != (cursor ? 2 : 1) || Get16(d + 4) == 0) {
      Error(line, cursor ? "not a cursor file" : "not an icon file");
      return;
    }
    uint16_t count = Get16(d + 4);
    if (6 + size_t(count) * 16 > n) {
      Error(line, "truncated icon directory");
      return;
    }
    Bytes group;
    Put16(group, 0);
    Put16(group, cursor ? 2 : 1);
    Put16(group, count);
    for (uint16_t i = 0; i < count; ++i) {
      const uint8_t* e = d + 6 + i * 16;
      uint32_t bytes = Get32(e + 8), off = Get32(e + 12);
      if (off > n || bytes > n - off || bytes < 40) {
        Error(line, "icon image outside the file");
        return;
      }
      uint16_t bitCount = Get16(d + off + 14);
      uint16_t id = cursor ? nextCursorId_++ : nextIconId_++;
      Bytes image;
      if (cursor) {
        Put16(image, Get16(e + 4));  // hotspot
        Put16(image, Get16(e + 6));
      }
      image.insert(image.end(), d + off, d + off + bytes);
      if (cursor) {
        Put16(group, e[0] ? e[0] : 256);
        Put16(group, uint16_t((e[1] ? e[1] : 256) * 2));
        Put16(group, 1);
        Put16(group, bitCount);
      } else {
        group.push_back(e[0]);
        group.push_back(e[1]);
        group.push_back(e[2]);
        group.push_back(0);
        Put16(group, 1);
        Put16(group, bitCount);
      }
      Put32(group, uint32_t(image.size()));
      Put16(group, id);
      Add(cursor ? 1 : 3, IdRef(id), image);
    }
    Add(cursor ? 12 : 14, name, group);
  }

  void Bitmap(const Ref& name) {
    int line = Line();
    std::string f;
    if (!LoadRelative(&f)) return;
    if (f.size() < 14 + 40 || f[0] != 'B' || f[1] != 'M') {
      Error(line, "not a bitmap file");
      return;
    }
    Add(2, name, Bytes(f.begin() + 14, f.end()));
  }

  // { WORDs and raw strings } or a file, for RCDATA and user-defined types.
  bool DataBody(Bytes* b) {
    if (!Open()) return false;
    while (!AtEnd() && !Close()) {
      size_t before = p_;
      if (Peek().kind == Tok::String) {
        std::string s = Next().text;
        b->insert(b->end(), s.begin(), s.end());
      } else {
        Put16(*b, Word());
      }
      Comma();
      if (p_ == before) ++p_;
    }
    return true;
  }
  void RcData(const Ref& name) {
    Bytes b;
    if (Peek().kind == Tok::String) {
      std::string f;
      if (!LoadRelative(&f)) return;
      b.assign(f.begin(), f.end());
    } else if (!DataBody(&b)) {
      return;
    }
    Add(10, name, b);
  }

  // ---- version information
  struct VBlock {
    std::string key;
    Bytes value;
    bool text = false;
    std::vector<VBlock> children;
  };

  static void Pad4(Bytes& b) {
    while (b.size() % 4) b.push_back(0);
  }
  static Bytes Serialize(const VBlock& v) {
    Bytes b;
    Put16(b, 0);
    Put16(b, uint16_t(v.value.size()));
    PutText(b, v.key);
    Pad4(b);
    b.insert(b.end(), v.value.begin(), v.value.end());
    Pad4(b);
    for (const VBlock& c : v.children) {
      Bytes cb = Serialize(c);
      b.insert(b.end(), cb.begin(), cb.end());
      Pad4(b);
    }
    // The length counts the block with its padding.
    size_t len = b.size();
    b[0] = uint8_t(len);
    b[1] = uint8_t(len >> 8);
    return b;
  }

  void VersionBody(VBlock& into, bool top, VBlock* defaultStrings) {
    if (!Open()) return;
    while (!AtEnd() && !Close()) {
      size_t before = p_;
      if (IsWord("BLOCK")) {
        ++p_;
        VBlock c;
        c.key = String();
        VersionBody(c, false, nullptr);
        into.children.push_back(c);
      } else if (IsWord("VALUE")) {
        ++p_;
        VBlock c;
        c.key = String();
        Comma();
        if (Peek().kind == Tok::String) {
          std::string s = Next().text;
          c.value.assign(s.begin(), s.end());
          c.value.push_back(0);
          c.text = true;
        } else {
          do {
            Put16(c.value, Word());
          } while (Accept(","));
        }
        if (top && c.text && defaultStrings)
          defaultStrings->children.push_back(c);
        else
          into.children.push_back(c);
      } else {
        Error(Line(), "expected BLOCK or VALUE");
      }
      if (p_ == before) ++p_;
    }
  }

  void Version(const Ref& name) {
    VS_FIXEDFILEINFO fi{};
    fi.dwSignature = VS_FFI_SIGNATURE;
    fi.dwStrucVersion = VS_FFI_STRUCVERSION;
    fi.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
    fi.dwFileOS = VOS_DOS_WINDOWS16;
    fi.dwFileType = VFT_APP;
    auto quad = [&](DWORD* ms, DWORD* ls) {
      uint16_t v[4] = {0, 0, 0, 0};
      for (int i = 0; i < 4; ++i) {
        v[i] = Word();
        if (!Accept(",")) break;
      }
      *ms = DWORD(v[0]) << 16 | v[1];
      *ls = DWORD(v[2]) << 16 | v[3];
    };
    // The single-number fields of the fixed header, by keyword.
    auto NumberField = [&](decltype(fi)& f) -> DWORD* {
      struct Keyword {
        const char* word;
        DWORD* field;
      } const keywords[] = {{"FILEFLAGSMASK", &f.dwFileFlagsMask},
                            {"FILEFLAGS", &f.dwFileFlags},
                            {"FILEOS", &f.dwFileOS},
                            {"FILETYPE", &f.dwFileType},
                            {"FILESUBTYPE", &f.dwFileSubtype}};
      for (const Keyword& k : keywords)
        if (IsWord(k.word)) return k.field;
      return static_cast<DWORD*>(nullptr);
    };
    for (;;) {
      if (IsWord("FILEVERSION")) {
        ++p_;
        quad(&fi.dwFileVersionMS, &fi.dwFileVersionLS);
      } else if (IsWord("PRODUCTVERSION")) {
        ++p_;
        quad(&fi.dwProductVersionMS, &fi.dwProductVersionLS);
      } else if (DWORD* field = NumberField(fi)) {
        ++p_;
        *field = Number();
      } else {
        break;
      }
    }
    VBlock root;
    root.key = "VS_VERSION_INFO";
    root.value.resize(sizeof fi);
    std::memcpy(root.value.data(), &fi, sizeof fi);
    VBlock lang;
    lang.key = "040904E4";
    VersionBody(root, true, &lang);
    bool haveStrings = false, haveVar = false;
    for (const VBlock& c : root.children) {
      haveStrings |= c.key == "StringFileInfo";
      haveVar |= c.key == "VarFileInfo";
    }
    if (!lang.children.empty()) {
      if (haveStrings) Error(Line(), "VALUE strings beside a StringFileInfo block");
      VBlock sfi;
      sfi.key = "StringFileInfo";
      sfi.children.push_back(lang);
      root.children.insert(root.children.begin(), sfi);
    }
    if (!haveVar) {
      VBlock var, tr;
      var.key = "VarFileInfo";
      tr.key = "Translation";
      Put16(tr.value, 0x0409);
      Put16(tr.value, 1252);
      var.children.push_back(tr);
      root.children.push_back(var);
    }
    Add(16, name, Serialize(root));
  }
};

int Usage() {
  std::fprintf(stderr, "usage: win16rc script.rc -o out.cpp\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string in, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc)
      out = argv[++i];
    else if (in.empty() && !a.empty() && a[0] != '-')
      in = a;
    else
      return Usage();
  }
  if (in.empty() || out.empty()) return Usage();
  g_file = in;
  std::string text;
  if (!ReadFile(in, &text)) {
    std::fprintf(stderr, "win16rc: cannot read %s\n", in.c_str());
    return 1;
  }
  Source src;
  Lexer lex(text, &src, DirOf(in));
  Parser parser(lex.tokens, DirOf(in));
  parser.Run();
  if (g_errors) return 1;
  Bytes blob = win16::resfmt::BuildIndex(parser.entries);
  std::ostringstream o;
  o << "// Generated by win16rc from " << in << "; do not edit.\n";
  o << "extern \"C\" __attribute__((visibility(\"default\"), used, section(\".win16res\"))) "
       "const unsigned char win16_resources[] = {";
  for (size_t i = 0; i < blob.size(); ++i) {
    if (i % 16 == 0) o << "\n ";
    o << ' ' << unsigned(blob[i]) << ',';
  }
  o << "\n};\n";
  o << "extern \"C\" __attribute__((visibility(\"default\"))) const unsigned int "
       "win16_resources_size = "
    << blob.size() << ";\n";
  std::string tmp = out + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f << o.str();
    if (!f) {
      std::fprintf(stderr, "win16rc: cannot write %s\n", out.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "win16rc: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
