// Date and time texts: the [intl] settings of win.ini, the hidden window
// that hears of their changes, the month names, and the parser that turns
// "Jan 5, 1993 1:05 PM" into a serial.
#include <cstring>
#include <iterator>
#include <utility>

#include "runtime.h"

namespace {

// Texts of [intl] hold at most 4 characters.
constexpr int kIntlText = 5;

struct IntlSettings {
  bool loaded = false;
  UINT dateOrder = 0;   // iDate: 0 month-day-year, 1 day-month-year, 2 year-month-day
  UINT timeFormat = 0;  // iTime: read, not used
  char dateSeparator[kIntlText] = "/";
  char timeSeparator[kIntlText] = ":";
  char am[kIntlText] = "AM";
  char pm[kIntlText] = "PM";
};
IntlSettings g_intl;
HWND g_notifyWindow = 0;

// Words longer than this are error tokens, so a longer name never matches.
constexpr int kWordMax = 19;
constexpr int kMonthNames = 24;
char g_monthNames[kMonthNames][kWordMax + 1];
bool g_monthsCopied = false;

// The MONTHS resource, copied once per library load: NUL-terminated names
// up to an empty one, read no further than the resource's size.
void CopyMonthNames() {
  if (g_monthsCopied) return;
  g_monthsCopied = true;
  std::memset(g_monthNames, 0, sizeof(g_monthNames));
  HINSTANCE instance = Library().instance;
  HRSRC found = FindResource(instance, "MONTHS", RT_RCDATA);
  if (found == 0) return;
  DWORD size = SizeofResource(instance, found);
  HGLOBAL loaded = LoadResource(instance, found);
  const auto* bytes = static_cast<const char*>(LockResource(loaded));
  if (bytes == nullptr) return;
  DWORD at = 0;
  for (int i = 0; i < kMonthNames && at < size; ++i) {
    DWORD length = 0;
    while (at + length < size && bytes[at + length] != 0) ++length;
    if (length == 0) break;
    if (length <= DWORD(kWordMax)) std::memcpy(g_monthNames[i], bytes + at, length);
    at += length + 1;
  }
  FreeResource(loaded);
}

void ReadIntlText(const char* key, const char* fallback, char* out) {
  GetProfileString("intl", key, fallback, out, kIntlText);
}

void LoadIntlSettings() {
  g_intl.dateOrder = GetProfileInt("intl", "iDate", 0);
  // An order outside the three is the default one.
  if (g_intl.dateOrder > 2) g_intl.dateOrder = 0;
  g_intl.timeFormat = GetProfileInt("intl", "iTime", 0);
  ReadIntlText("sDate", "/", g_intl.dateSeparator);
  ReadIntlText("sTime", ":", g_intl.timeSeparator);
  ReadIntlText("s1159", "AM", g_intl.am);
  ReadIntlText("s2359", "PM", g_intl.pm);
  g_intl.loaded = true;
}

bool NotifyWindowAlive() {
  if (g_notifyWindow == 0 || !IsWindow(g_notifyWindow)) return false;
  // Handles are reused: the one we made may since have died.
  char name[32];
  return GetClassName(g_notifyWindow, name, sizeof(name)) > 0 &&
         lstrcmpi(name, "TRZ_Notification") == 0;
}

// The settings as they stand: read at the first parse and after the
// notification window has heard of a change. The window belongs to the
// task that made it; when that task has ended, changes since went unheard,
// so a new window means reading again, and without one every parse reads.
const IntlSettings& CurrentIntlSettings() {
  bool fresh = false;
  if (!NotifyWindowAlive()) {
    g_notifyWindow = CreateWindow("TRZ_Notification", "", WS_POPUP, 0, 0, 0, 0, 0, 0,
                                  Library().instance, nullptr);
    fresh = true;
  }
  if (fresh || !g_intl.loaded || Library().intlChanged) {
    Library().intlChanged = false;
    LoadIntlSettings();
  }
  return g_intl;
}

// ---- tokens ---------------------------------------------------------------------

enum class Tok { End, Number, DateSep, TimeSep, Am, Pm, Month, Error };

struct Token {
  Tok kind = Tok::End;
  uint32_t value = 0;  // a number, or a month 1-12
};

class Lexer {
 public:
  Lexer(const char* text, size_t length, const IntlSettings& intl)
      : p_(text), end_(text + length), intl_(intl) {}

  Token Next() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
    if (p_ == end_) return {Tok::End, 0};
    char ch = *p_;
    if (ch >= '0' && ch <= '9') return Number();
    if (IsOneOf(ch, intl_.dateSeparator[0], "/-,")) return Single(Tok::DateSep);
    if (IsOneOf(ch, intl_.timeSeparator[0], ":.")) return Single(Tok::TimeSep);
    if (IsCharAlpha(ch)) return Word();
    return Single(Tok::Error);
  }

 private:
  static bool IsOneOf(char ch, char setting, const char* fixed) {
    // strchr finds the terminator too: a NUL in the text is no separator.
    return ch != 0 && (ch == setting || std::strchr(fixed, ch) != nullptr);
  }

  Token Single(Tok kind) {
    ++p_;
    return {kind, 0};
  }

  Token Number() {
    uint32_t value = 0;
    int digits = 0;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      if (++digits > 9) return {Tok::Error, 0};
      value = value * 10 + uint32_t(*p_ - '0');
      ++p_;
    }
    return {Tok::Number, value};
  }

  Token Word() {
    char word[kWordMax + 1];
    int length = 0;
    while (p_ < end_ && IsCharAlphaNumeric(*p_)) {
      if (length == kWordMax) return {Tok::Error, 0};
      word[length++] = *p_++;
    }
    word[length] = 0;
    if (lstrcmpi(word, intl_.am) == 0) return {Tok::Am, 0};
    if (lstrcmpi(word, intl_.pm) == 0) return {Tok::Pm, 0};
    for (int i = 0; i < kMonthNames; ++i)
      if (g_monthNames[i][0] != 0 && lstrcmpi(word, g_monthNames[i]) == 0)
        return {Tok::Month, uint32_t(i / 2 + 1)};
    return {Tok::Error, 0};
  }

  const char* p_;
  const char* end_;
  const IntlSettings& intl_;
};

// ---- the state machine --------------------------------------------------------------

enum Class { kDatePart = 0, kTimePart = 1, kEndClass = 2, kHalfClass = 3 };
constexpr int8_t kReject = -1;
constexpr int8_t kAccept = 99;

// Rows: state; columns: date part, time part, end, AM/PM.
const int8_t kNextState[15][4] = {
    {1, 7, kReject, kReject},
    {2, kReject, kAccept, kReject},
    {3, 4, kAccept, kReject},
    {kReject, 4, kAccept, kReject},
    {kReject, 5, kReject, 13},
    {kReject, 6, kAccept, 13},
    {kReject, kReject, kAccept, 13},
    {kReject, 8, kReject, 14},
    {10, 9, kAccept, 14},
    {10, kReject, kAccept, 14},
    {11, kReject, kReject, kReject},
    {12, kReject, kAccept, kReject},
    {kReject, kReject, kAccept, kReject},
    {kReject, kReject, kAccept, kReject},
    {10, kReject, kAccept, kReject},
};

// A date pattern of three kind letters ('0' a missing part) and the swaps
// that put its parts in the order day, month, year.
struct DateOrder {
  const char* pattern;
  uint8_t flags;
};

const DateOrder kMonthDayYear[] = {{"MN0", 1}, {"MNN", 1}, {"MNY", 1}, {"MY0", 5},
                                   {"NM0", 0}, {"NMN", 0}, {"NMY", 0}, {"NN0", 1},
                                   {"NNN", 1}, {"NNY", 1}, {"NY0", 5}, {"YM0", 4}};
const DateOrder kDayMonthYear[] = {{"MN0", 1}, {"MNN", 1}, {"MNY", 1}, {"MY0", 5},
                                   {"NM0", 0}, {"NMN", 0}, {"NMY", 0}, {"NN0", 0},
                                   {"NNN", 0}, {"NNY", 0}, {"YM0", 4}, {"YN0", 4}};
const DateOrder kYearMonthDay[] = {{"MN0", 1}, {"MNN", 1}, {"MNY", 1}, {"MY0", 5}, {"NM0", 4},
                                   {"NMN", 4}, {"NN0", 1}, {"NNN", 4}, {"NY0", 5}, {"YM0", 4},
                                   {"YMN", 4}, {"YN0", 4}, {"YNN", 4}};

struct Part {
  char kind = '0';
  uint32_t value = 0;
};

struct Parsed {
  Part date[3];
  int dateCount = 0;
  uint32_t time[3] = {};
  int timeCount = 0;
  Tok half = Tok::End;  // Am, Pm or neither
};

int ReadTokens(Lexer& lexer, Parsed* out) {
  int state = 0;
  int numberClass = kDatePart;  // the first number without a follower is a date part
  Token token = lexer.Next();
  for (;;) {
    Token next;
    int cls;
    switch (token.kind) {
      case Tok::End:
        cls = kEndClass;
        break;
      case Tok::Am:
      case Tok::Pm:
        out->half = token.kind;
        cls = kHalfClass;
        next = lexer.Next();
        break;
      case Tok::Month:
        cls = kDatePart;
        next = lexer.Next();
        if (next.kind == Tok::DateSep) next = lexer.Next();
        break;
      case Tok::Number:
        next = lexer.Next();
        if (next.kind == Tok::DateSep) {
          cls = kDatePart;
          next = lexer.Next();
        } else if (next.kind == Tok::TimeSep) {
          cls = kTimePart;
          next = lexer.Next();
        } else if (next.kind == Tok::Am || next.kind == Tok::Pm) {
          cls = kTimePart;
        } else {
          cls = numberClass;
        }
        numberClass = cls;
        break;
      default:  // an error token, or a separator with nothing before it
        return 307;
    }
    if (cls == kDatePart) {
      if (out->dateCount == 3) return 307;
      Part& part = out->date[out->dateCount++];
      part.value = token.value;
      part.kind = token.kind == Tok::Month ? 'M' : token.value > 31 ? 'Y' : 'N';
    } else if (cls == kTimePart) {
      if (out->timeCount == 3) return 307;
      out->time[out->timeCount++] = token.value;
    }
    int8_t to = kNextState[state][cls];
    if (to == kReject) return 307;
    if (to == kAccept) return 0;
    state = to;
    token = next;
  }
}

// Puts the date parts in the order day, month, year and checks the date.
int ResolveDate(const Parsed& in, UINT dateOrder, DATEPARTS* parts) {
  char pattern[4] = {'0', '0', '0', 0};
  for (int i = 0; i < in.dateCount; ++i) pattern[i] = in.date[i].kind;
  const DateOrder* table = kMonthDayYear;
  size_t count = std::size(kMonthDayYear);
  if (dateOrder == 1) {
    table = kDayMonthYear;
    count = std::size(kDayMonthYear);
  } else if (dateOrder == 2) {
    table = kYearMonthDay;
    count = std::size(kYearMonthDay);
  }
  const DateOrder* order = nullptr;
  for (size_t i = 0; i < count; ++i)
    if (std::strcmp(table[i].pattern, pattern) == 0) order = &table[i];
  if (order == nullptr) return 307;

  Part p[3] = {in.date[0], in.date[1], in.date[2]};
  if (order->flags & 1) std::swap(p[0], p[1]);
  if (order->flags & 2) std::swap(p[1], p[2]);
  if (order->flags & 4) std::swap(p[0], p[2]);

  DOSDATE today{};
  if (p[1].kind == '0' || p[2].kind == '0') DosGetDate(&today);
  uint32_t day = p[0].kind == '0' ? 1 : p[0].value;
  uint32_t month = p[1].kind == '0' ? today.month : p[1].value;
  uint32_t year = p[2].kind == '0' ? today.year : p[2].value;
  if (year < 100) year += 1900;
  // The year must fit its 16 bits rather than wrap into another date.
  if (month < 1 || month > 12 || year > 0xFFFF) return 310;
  if (day > uint32_t(DaysInMonth(year, int(month)))) return 310;
  parts->day = uint8_t(day);  // 0 is the last day of the month before
  parts->month = uint8_t(month);
  parts->year = uint16_t(year);
  return 0;
}

int ResolveTime(const Parsed& in, DATEPARTS* parts) {
  uint32_t hour = in.time[0];
  uint32_t minute = in.timeCount > 1 ? in.time[1] : 0;
  uint32_t second = in.timeCount > 2 ? in.time[2] : 0;
  if (minute > 59 || second > 59) return 307;
  if (in.half == Tok::End) {
    if (hour > 23) return 307;
  } else {
    if (hour < 1 || hour > 12) return 307;
    if (in.half == Tok::Am && hour == 12) hour = 0;
    if (in.half == Tok::Pm && hour != 12) hour += 12;
  }
  parts->hour = uint8_t(hour);
  parts->minute = uint8_t(minute);
  parts->second = uint8_t(second);
  return 0;
}

}  // namespace

int ParseDateText(const char* text, size_t length, bool timeOnly, double* serial) {
  CopyMonthNames();
  const IntlSettings& intl = CurrentIntlSettings();
  Lexer lexer(text, length, intl);
  Parsed parsed;
  int error = ReadTokens(lexer, &parsed);
  if (error != 0) return error;
  DATEPARTS parts{};
  // A text without a date part has no pattern to look up: its date stays
  // 30 December 1899.
  if (parsed.dateCount > 0) error = ResolveDate(parsed, intl.dateOrder, &parts);
  if (error == 0) error = ResolveTime(parsed, &parts);
  if (error != 0) return error;
  if (timeOnly || parsed.dateCount == 0) {
    parts.year = 1899;
    parts.month = 12;
    parts.day = 30;
  }
  if (!timeOnly) parts.hour = parts.minute = parts.second = 0;
  *serial = DateToSerial(&parts);
  return 0;
}
