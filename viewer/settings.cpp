// The viewer settings record in the kernel library's configuration store.
#include <cstddef>

#include "engine.h"
#include "kovkrnl7.h"

namespace vwr {
namespace {

// Which bytes and bits of the record a selection flag names: a whole
// field (mask 0) or bits of one byte.
struct Selection {
  WORD flag;
  size_t offset, length;
  BYTE mask;
};
constexpr Selection kSelections[] = {
    {VWRCFG_FONT1, offsetof(VWRCONFIGRECORD, font1), sizeof(LOGFONT), 0},
    {VWRCFG_VALUE1, offsetof(VWRCONFIGRECORD, value1), 4, 0},
    {VWRCFG_DRAFT, offsetof(VWRCONFIGRECORD, flagsA), 1, VWRCFGA_DRAFT},
    {VWRCFG_COLUMNSELECT, offsetof(VWRCONFIGRECORD, flagsA), 1, VWRCFGA_COLUMNSELECT},
    {VWRCFG_OPTION1013, offsetof(VWRCONFIGRECORD, flagsB), 1, VWRCFGB_OPTION1013},
    {VWRCFG_FONT2, offsetof(VWRCONFIGRECORD, font2), sizeof(LOGFONT), 0},
    {VWRCFG_VALUE2, offsetof(VWRCONFIGRECORD, value2), 4, 0},
    {VWRCFG_FONT3, offsetof(VWRCONFIGRECORD, font3), sizeof(LOGFONT), 0},
    {VWRCFG_VALUE3, offsetof(VWRCONFIGRECORD, value3), 4, 0},
    {VWRCFG_CHOICE2, offsetof(VWRCONFIGRECORD, flagsA), 1, VWRCFGA_CHOICE2},
    {VWRCFG_SWITCH1, offsetof(VWRCONFIGRECORD, flagsB), 1, VWRCFGB_NOSWITCH1},
    {VWRCFG_SWITCH2, offsetof(VWRCONFIGRECORD, flagsB), 1, VWRCFGB_NOSWITCH2},
    {VWRCFG_CHOICE1, offsetof(VWRCONFIGRECORD, flagsA), 1, VWRCFGA_CHOICE1},
    {VWRCFG_BBIT3, offsetof(VWRCONFIGRECORD, flagsB), 1, VWRCFGB_BIT3},
    {VWRCFG_VALUES, offsetof(VWRCONFIGRECORD, values), 8, 0},
    {VWRCFG_BBIT4, offsetof(VWRCONFIGRECORD, flagsB), 1, VWRCFGB_BIT4},
};

}  // namespace

WORD ReadSettings(VWRCONFIGRECORD* out) {
  VWRCONFIGRECORD stored{};
  KOVCONFIGBLOCK block{VWRCONFIG_BLOCK, 0, VWRCONFIG_SIZE, &stored, 0};
  WORD result = KovKrnlConfigBlockRead(&block);
  // Only a whole record of this version counts; anything else reads as the
  // all-zero default, so an old record is never taken for a new one.
  if (result != 0 || stored.size != VWRCONFIG_SIZE || stored.version != VWRCONFIG_VERSION)
    stored = VWRCONFIGRECORD{};
  *out = stored;
  return result;
}

}  // namespace vwr

using namespace vwr;

KOVVWR7_API WORD VWRCONFIGGET(LPVOID buffer, WORD size) {
  if (!buffer) return 0;
  std::memset(buffer, 0, size);
  VWRCONFIGRECORD settings;
  WORD result = ReadSettings(&settings);
  std::memcpy(buffer, &settings, std::min<size_t>(size, sizeof settings));
  return result;
}

KOVVWR7_API WORD VWRCONFIGSET(const VWRCONFIGRECORD* record, DWORD flags) {
  if (!record) return 0;
  VWRCONFIGRECORD settings;
  ReadSettings(&settings);
  settings.size = VWRCONFIG_SIZE;
  settings.version = VWRCONFIG_VERSION;
  std::memcpy(settings.signature, VWRCONFIG_SIGNATURE, sizeof settings.signature);
  auto* to = reinterpret_cast<BYTE*>(&settings);
  const auto* from = reinterpret_cast<const BYTE*>(record);
  for (const Selection& s : kSelections) {
    if (!(LOWORD(flags) & s.flag)) continue;
    if (s.mask)
      to[s.offset] = BYTE((to[s.offset] & ~s.mask) | (from[s.offset] & s.mask));
    else
      std::memcpy(to + s.offset, from + s.offset, s.length);
  }
  KOVCONFIGBLOCK block{VWRCONFIG_BLOCK, 0, VWRCONFIG_SIZE, &settings, 0};
  return KovKrnlConfigBlockWrite(&block);
}
