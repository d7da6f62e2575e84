// PLACEHOLDER for the chart window and the charting kit's dialog hook,
// which the chart unit brings; this file goes when it lands.
// Minimum: a chart window behaves as a plain MDI child; the dialog hook
// answers 0 (no dialog kind handled).
#include "console.h"

LRESULT QCHART_MDIWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefMDIChildProc(window, message, wParam, lParam);
}

int16_t CHARTDIALOGCALLBACK(LPVOID, DWORD) { return 0; }
