// Placeholder for the engine's default handling of the viewer commands
// 1003-1028 that a loaded display module leaves alone (answers 0).
// Minimum: does nothing.
#include "engine.h"

namespace vwr {
void DefaultCommand(HWND, UINT, WPARAM, LPARAM) {}
}  // namespace vwr
