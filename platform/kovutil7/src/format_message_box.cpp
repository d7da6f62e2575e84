// The message box whose text is built from a format string resource.
#include <cstdarg>
#include <string>
#include <vector>

#include "kovutil7.h"
#include "load_text.h"

namespace {

constexpr size_t kMaxText = 1023;

// One insert the format asks for: a string id ("%r") or a text ("%s").
struct Insert {
  bool stringId;
  int number;  // 1..9 for "%sN", 0 for an unnumbered one
};

// The inserts of `format` in order of appearance; false for a format that
// mixes numbered and unnumbered ones.
bool ScanInserts(const std::string& format, std::vector<Insert>* inserts) {
  bool numbered = false, unnumbered = false;
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    char kind = format[i + 1];
    if (kind == '%') {
      ++i;
    } else if (kind == 'r') {
      inserts->push_back({true, 0});
      unnumbered = true;
      ++i;
    } else if (kind == 's') {
      char digit = i + 2 < format.size() ? format[i + 2] : '\0';
      int number = digit >= '1' && digit <= '9' ? digit - '0' : 0;
      inserts->push_back({false, number});
      (number ? numbered : unnumbered) = true;
      i += number ? 2 : 1;
    }
  }
  return !(numbered && unnumbered);
}

}  // namespace

KOVUTIL7_API int16_t KovUtilFormatMessageBox(HINSTANCE instance, HWND owner, WORD formatId,
                                             WORD captionId, UINT style, ...) {
  std::string format = LoadInstanceText(instance, formatId);
  std::vector<Insert> inserts;
  if (format.empty() || !ScanInserts(format, &inserts)) return 0;

  // Read the arguments once, in order: unnumbered inserts take them as they
  // come, numbered ones are texts up to the highest number.
  std::vector<std::string> values;
  int highest = 0;
  for (const Insert& in : inserts) highest = in.number > highest ? in.number : highest;
  va_list args;
  va_start(args, style);
  if (highest > 0) {
    for (int n = 0; n < highest; ++n) {
      const char* text = va_arg(args, const char*);
      values.push_back(text ? text : "");
    }
  } else {
    for (const Insert& in : inserts) {
      if (in.stringId) {
        values.push_back(LoadInstanceText(instance, WORD(va_arg(args, int))));
      } else {
        const char* text = va_arg(args, const char*);
        values.push_back(text ? text : "");
      }
    }
  }
  va_end(args);

  std::string text;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      text += format[i];
      continue;
    }
    char kind = format[i + 1];
    if (kind == '%') {
      text += '%';
      ++i;
    } else if (kind == 'r' || kind == 's') {
      char digit = i + 2 < format.size() ? format[i + 2] : '\0';
      bool numbered = kind == 's' && digit >= '1' && digit <= '9';
      text += numbered ? values[size_t(digit - '1')] : values[next++];
      i += numbered ? 2 : 1;
    } else {
      text += format[i];
    }
  }
  if (text.size() > kMaxText) text.resize(kMaxText);
  std::string caption = LoadInstanceText(instance, captionId);
  return KovUtilShowMessageBox(owner, text.c_str(), caption.empty() ? "Error" : caption.c_str(),
                               style, 0, 0, 0, 0);
}
