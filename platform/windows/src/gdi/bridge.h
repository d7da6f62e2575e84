// Window and menu facts the drawing area reads from the other areas.
#pragma once

#include <string>
#include <vector>

#include "gdi/gdi_internal.h"

namespace win16::gdi {

bool WindowExists(HWND hwnd);
bool WindowScreenRect(HWND hwnd, RECT* r);
bool ClientScreenRect(HWND hwnd, RECT* r);
void WindowVisibleRects(HWND hwnd, bool clientOnly, std::vector<RECT>* out);
uint32_t WindowStyle(HWND hwnd);
uint32_t WindowExStyle(HWND hwnd);
std::string WindowTitle(HWND hwnd);
bool WindowIconic(HWND hwnd);
bool WindowScroll(HWND hwnd, int bar, int* minPos, int* maxPos, int* pos);
HWND ActiveWindow();

bool HasMenu(HWND hwnd);

}  // namespace win16::gdi
