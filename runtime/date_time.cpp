// Date and time: serials and calendar parts, the built-ins that build and
// take apart serials, and Now from the DOS clock.
#include <cmath>
#include <cstring>
#include <string>

#include "runtime.h"

namespace {

const uint8_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const uint16_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Serial 0 is this many days after 1 January of year 1 (counted from 0).
constexpr int64_t kEpochDays = 693593;
constexpr int64_t kFirstDay = -kEpochDays;  // 1 January 1

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

// Days of a date from serial 0; the month must be 1-12, the day may lie
// outside its month (day 0 is the day before the 1st).
int64_t DayNumber(int64_t year, int month, int64_t day) {
  int64_t y = year - 1;
  int64_t days = 365 * y + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400) +
                 kDaysBefore[month - 1] + day - (kEpochDays + 1);
  if (month > 2 && IsLeapYear(year)) ++days;
  return days;
}

const int64_t kLastDay = DayNumber(65535, 12, 31);

// Brings a month into 1-12, carrying whole years.
void NormaliseMonth(int64_t* year, int64_t* month) {
  if (*month <= 0) {
    *year += *month / 12 - 1;
    *month = 12 - (-*month) % 12;
  } else if (*month > 12) {
    *year += (*month - 1) / 12;
    *month = (*month - 1) % 12 + 1;
  }
}

int16_t ArgInt(RunContext* c, int16_t n) { return int16_t(GetArgWord(c, n) & 0xFFFF); }

void SetResultDouble(RunContext* c, double v) { SetArgDouble(c, 0, &v); }

// ---- built-ins ------------------------------------------------------------------

void Now(RunContext* c) {
  DOSDATE date{};
  DOSTIME time{};
  DosGetDate(&date);
  DosGetTime(&time);
  DATEPARTS p{};
  p.year = uint16_t(date.year);
  p.month = date.month;
  p.day = date.day;
  p.hour = time.hour;
  p.minute = time.minute;
  p.second = time.second;
  SetResultDouble(c, DateToSerial(&p));
}

void DateSerial(RunContext* c) {
  int64_t year = ArgInt(c, 1);
  int64_t month = ArgInt(c, 2);
  int64_t day = ArgInt(c, 3);
  if (year >= 0 && year <= 99) year += 1900;
  // Each step moves the day one month nearer to its month, so a 16-bit day
  // takes at most about 1,100 steps.
  for (;;) {
    NormaliseMonth(&year, &month);
    int length = DaysInMonth(year, int(month));
    if (day > length) {
      day -= length;
      ++month;
    } else if (day <= 0) {
      --month;
      NormaliseMonth(&year, &month);
      day += DaysInMonth(year, int(month));
    } else {
      break;
    }
  }
  SetResultDouble(c, double(DayNumber(year, int(month), day)));
}

// Brings `value` into 0-59 and answers the whole units it carried.
int64_t CarrySixty(int64_t* value) {
  int64_t carry = 0;
  if (*value < 0)
    carry = (*value + 1) / 60 - 1;
  else if (*value >= 60)
    carry = *value / 60;
  *value -= 60 * carry;
  return carry;
}

void TimeSerial(RunContext* c) {
  int64_t hour = ArgInt(c, 1);
  int64_t minute = ArgInt(c, 2);
  int64_t second = ArgInt(c, 3);
  minute += CarrySixty(&second);
  hour += CarrySixty(&minute);
  // No carry into days: the result stays below 1.
  hour = ((hour % 24) + 24) % 24;
  SetResultDouble(c, double(hour * 3600 + minute * 60 + second) / 86400.0);
}

// The parts of the serial at parameter 1, or the script's error.
DATEPARTS PartsOfArg(RunContext* c) {
  double serial;
  GetArgDouble(c, 1, &serial);
  DATEPARTS p;
  int error = SerialToDateParts(serial, &p);
  if (error != 0) RaiseRuntimeError(c, int16_t(error), int16_t(error));
  return p;
}

void HourOf(RunContext* c) { SetArgWord(c, 0, PartsOfArg(c).hour); }
void MinuteOf(RunContext* c) { SetArgWord(c, 0, PartsOfArg(c).minute); }
void SecondOf(RunContext* c) { SetArgWord(c, 0, PartsOfArg(c).second); }
void DayOf(RunContext* c) { SetArgWord(c, 0, PartsOfArg(c).day); }
void MonthOf(RunContext* c) { SetArgWord(c, 0, PartsOfArg(c).month); }
void YearOf(RunContext* c) { SetArgWord(c, 0, PartsOfArg(c).year); }
void WeekdayOf(RunContext* c) { SetArgWord(c, 0, PartsOfArg(c).dayOfWeek); }

void ParseArgText(RunContext* c, bool timeOnly) {
  // A copy, so that no lock outlives a raise.
  WORD handle = GetArgString(c, 1);
  const char* chars = LockStringValue(c, handle);
  std::string text(chars, StringValueLength(chars));
  UnlockStringValue(c, handle);
  double serial = 0;
  int error = ParseDateText(text.data(), text.size(), timeOnly, &serial);
  if (error != 0) RaiseRuntimeError(c, int16_t(error), int16_t(error));
  SetResultDouble(c, serial);
}

void DateValue(RunContext* c) { ParseArgText(c, false); }
void TimeValue(RunContext* c) { ParseArgText(c, true); }

}  // namespace

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int64_t year, int month) {
  return month == 2 && IsLeapYear(year) ? 29 : kDaysInMonth[month - 1];
}

double DateToSerial(const DATEPARTS* parts) {
  int64_t year = parts->year;
  int64_t month = parts->month;
  NormaliseMonth(&year, &month);
  double days = double(DayNumber(year, int(month), parts->day));
  return days + double(parts->hour * 3600 + parts->minute * 60 + parts->second) / 86400.0;
}

int SerialToDateParts(double serial, DATEPARTS* parts) {
  std::memset(parts, 0, sizeof(*parts));
  if (std::isnan(serial)) return 354;
  // Inside the years 1 to 65535, so that every conversion below is exact.
  if (!(serial >= double(kFirstDay) && serial < double(kLastDay + 1))) return 201;
  double whole = std::floor(serial);
  int64_t d = int64_t(whole);
  // Half a second rounds to even, as the floating-point unit does.
  auto s = int32_t(std::nearbyint((serial - whole) * 86400.0));
  if (s >= 86400) {
    ++d;
    s = 0;
    if (d > kLastDay) return 201;
  }
  parts->hour = uint8_t(s / 3600);
  parts->minute = uint8_t(s % 3600 / 60);
  parts->second = uint8_t(s % 60);
  parts->dayOfWeek = uint8_t(d >= 0 ? (d + 6) % 7 + 1 : 7 - (-d) % 7);

  int64_t n = d + kEpochDays;
  int64_t cycles = n / 146097;
  n %= 146097;
  int64_t centuries = n / 36524;
  if (centuries == 4) centuries = 3;  // the cycle's last day
  n -= centuries * 36524;
  int64_t quads = n / 1461;
  n %= 1461;
  int64_t years = n / 365;
  if (years == 4) years = 3;  // the leap year's last day
  n -= years * 365;
  int64_t year = cycles * 400 + centuries * 100 + quads * 4 + years + 1;
  int month = 1;
  while (month < 12 && n >= DaysInMonth(year, month)) {
    n -= DaysInMonth(year, month);
    ++month;
  }
  parts->year = uint16_t(year);
  parts->month = uint8_t(month);
  parts->day = uint8_t(n + 1);
  return 0;
}

void FillDateTimeBuiltins(BUILTINPROC* table) {
  table[265] = Now;
  table[266] = DateSerial;
  table[267] = TimeSerial;
  table[268] = HourOf;
  table[269] = MinuteOf;
  table[270] = SecondOf;
  table[271] = DayOf;
  table[272] = MonthOf;
  table[273] = YearOf;
  table[274] = WeekdayOf;
  table[275] = DateValue;
  table[276] = TimeValue;
}
