// PLACEHOLDER: the built-in numbers of the families not built yet. Each
// raises 349 "Unable to complete operation", trappable. A family's work
// removes its list here and fills its own routines into the table.
#include "../runtime.h"
#include "placeholders.h"

namespace {

void PendingBuiltin(RunContext* c) { RaiseRuntimeError(c, 349, 349); }

// Keystroke and mouse playback.
const uint16_t kPlayback[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 134, 146, 195, 196};
// Control automation.
const uint16_t kControls[] = {27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,
                              41,  42,  43,  76,  168, 169, 183, 184, 185, 186, 187, 188, 189, 190,
                              191, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209,
                              210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223};
// Window automation.
const uint16_t kWindows[] = {2,   3,   4,   5,   6,   7,   8,   19,  20,  21,  22,  23,
                             24,  46,  47,  57,  62,  75,  108, 109, 132, 133, 135, 136,
                             137, 178, 179, 259, 260, 283, 284, 285, 286, 287, 288};
// Menu automation.
const uint16_t kMenus[] = {25, 165, 167, 192, 193};
// Viewport window.
const uint16_t kViewport[] = {103, 164, 257, 258};
// DDE client.
const uint16_t kDdeClient[] = {60, 125, 126, 127, 128, 129, 176};
// Message window and thermometer.
const uint16_t kMessageWindow[] = {81, 82, 253, 254};
// Standard dialogs.
const uint16_t kDialogs[] = {0, 44, 45, 50, 51, 52, 53, 100, 101, 131, 145};

template <size_t N>
void Fill(BUILTINPROC* table, const uint16_t (&numbers)[N]) {
  for (uint16_t n : numbers) table[n] = PendingBuiltin;
}

}  // namespace

void FillPendingBuiltins(BUILTINPROC* table) {
  Fill(table, kPlayback);
  Fill(table, kControls);
  Fill(table, kWindows);
  Fill(table, kMenus);
  Fill(table, kViewport);
  Fill(table, kDdeClient);
  Fill(table, kMessageWindow);
  Fill(table, kDialogs);
}
