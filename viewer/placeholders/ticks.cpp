// Placeholder for the background ticks: VWRM_TICKQUERY, VWRM_TICKREGISTER
// and VWRM_TICKUNREGISTER. Minimum: every one answers 0 and registers
// nothing.
#include "engine.h"

namespace vwr {
LRESULT TickMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
}  // namespace vwr
