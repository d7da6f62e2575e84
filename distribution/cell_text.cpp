// Cell texts by kind, for the module's tables and for outside report and
// export code.
#include <cstring>

#include "kovnet7.h"
#include "qfd.h"

namespace {

// Log event codes 1-14 and their strings; 7 has none.
constexpr WORD kEventTexts[] = {0,    3073, 3068, 3069, 3070, 3071, 3072, 0,
                                3063, 3064, 3065, 3066, 3067, 3074, 3075};
constexpr WORD kSeverityTexts[] = {0, 0, 3076, 3077, 3078};

WORD BackupText(BYTE flags) {
  WORD id = 0;  // each hit replaces the one before, in this order
  if (flags & 0x02) id = 3059;
  if (flags & 0x08) id = 3060;
  if (flags & 0x04) id = 3061;
  if (flags & 0x10) id = 3062;
  return id;
}

WORD StateText(BYTE state) {
  if (state == 0) return 3103;
  if (state & 0x02) return 3104;
  if (state & 0x01) return 3105;
  return 0;
}

}  // namespace

QFD_EXPORT WORD QFD_FORMATDATA(WORD kind, LPCVOID value, LPSTR out, WORD size) {
  if (!out || size == 0) return 0xFFFF;
  out[0] = '\0';
  if (kind < 1 || kind > 8) {
    lstrcpyn(out, "?", size);
    return 0;
  }
  if (!value) return 0;
  const BYTE* bytes = static_cast<const BYTE*>(value);
  WORD id = 0;
  switch (kind) {
    case 1: {
      DWORD held;
      memcpy(&held, bytes, sizeof held);
      id = (HIWORD(held) & JOBHOLD_ONHOLD) ? 3089 : 3091;
      break;
    }
    case 2:
      QFD_JOBPRIORITYTOSTRING(bytes[0], size, out);
      return 0;
    case 3:
      QFD_JOBFREQUENCYTOSTRING(bytes[0], size, out);
      return 0;
    case 4:
      id = bytes[0] < sizeof kEventTexts / sizeof kEventTexts[0] ? kEventTexts[bytes[0]] : 0;
      break;
    case 5:
      id = StateText(bytes[0]);
      break;
    case 6:
      id = bytes[0] < sizeof kSeverityTexts / sizeof kSeverityTexts[0] ? kSeverityTexts[bytes[0]]
                                                                       : 0;
      break;
    case 7:
      id = BackupText(bytes[0]);
      break;
    case 8:
      KovNetFormatAddress(0, bytes, 1, out, size, QCON_NETADDRESSFORMAT());
      return 0;
    default:
      return 0;
  }
  if (id) QFD_LOADSTRING(id, out, size);
  return 0;
}

// The field record of outside report code: a far pointer to the value at
// 16 and one to the 16-bit kind at 20 (native: two pointers in order).
struct QFD_FIELDRECORD {
  BYTE reserved0[16];
  LPCVOID value;
  const WORD* kind;
};

QFD_EXPORT int16_t QFD_QEFDBFORMATDATA(DWORD, LPCVOID field, LPSTR out, WORD size, WORD) {
  auto* record = static_cast<const QFD_FIELDRECORD*>(field);
  if (!record || !record->kind) {
    if (out && size) out[0] = '\0';
    return 0;
  }
  QFD_FORMATDATA(*record->kind, record->value, out, size);
  return 0;
}
