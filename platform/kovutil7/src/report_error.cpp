// The error service: a coded message from the caller's string table, shown
// under the caption of its severity.
#include <string>

#include "kovutil7.h"
#include "load_text.h"

namespace {

constexpr size_t kMaxText = 1023;

struct Severity {
  WORD captionId;
  const char* caption;  // when the caller's table has no caption string
  UINT icon;
};

// By the code's two top bits: plain, warning, fatal, error.
const Severity kSeverities[4] = {
    {513, "Error", MB_ICONHAND},
    {514, "Warning", MB_ICONEXCLAMATION},
    {512, "Fatal Error", MB_ICONHAND},
    {513, "Error", MB_ICONHAND},
};

}  // namespace

KOVUTIL7_API int16_t KovUtilReportError(HINSTANCE instance, HWND owner, WORD code, WORD, WORD, WORD,
                                        WORD, int16_t, LPCSTR insert0, LPCSTR insert1,
                                        LPCSTR insert2) {
  const LPCSTR inserts[3] = {insert0, insert1, insert2};
  std::string format = LoadInstanceText(instance, WORD(code & 0x3FFF));
  std::string text;
  if (format.empty()) {
    char number[40];
    wsprintf(number, "Error %04X.", code);
    text = number;
  }
  for (size_t i = 0; i < format.size() && text.size() < kMaxText; ++i) {
    char next = i + 1 < format.size() ? format[i + 1] : '\0';
    if (format[i] == '%' && next >= '0' && next <= '2') {
      // Inserted texts are not scanned again.
      if (LPCSTR insert = inserts[next - '0']) text += insert;
      ++i;
    } else {
      text += format[i];
    }
  }
  if (text.size() > kMaxText) text.resize(kMaxText);
  const Severity& severity = kSeverities[code >> 14];
  std::string caption = LoadInstanceText(instance, severity.captionId);
  if (caption.empty()) caption = severity.caption;
  if (!IsWindow(owner)) owner = 0;
  return int16_t(MessageBox(owner, text.c_str(), caption.c_str(), MB_OK | severity.icon));
}
