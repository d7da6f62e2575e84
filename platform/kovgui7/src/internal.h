// What the units of the KOVGUI7 stand-in share.
#pragma once

#include <string>

#include "kovgui7.h"

namespace kovgui {

// The library's own instance: the loaded module's, else the one LibMain got.
HINSTANCE Instance();
void SetInstance(HINSTANCE instance);

// Window procedures of the control classes (one file each).
LRESULT ButtonBarProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TunnelButtonProc(HWND tunnel, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TrayWindowProc(HWND tray, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StatusBarProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TableWindowProc(HWND table, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SpinButtonProc(HWND spin, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ColorBoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam);

// Loads the rows of a filtered view (key texts between `low` and `high`
// of the queue table `table`) into a new TABDATA2 source of `view`; the
// source's handle, 0 when nothing could be read.
WORD LoadFilteredSource(HWND view, LPCSTR path, LPCSTR table, LPCSTR low, LPCSTR high);
// Reloads such a source under its handle (TABDATA2 posts 2025 again).
void RefreshFilteredSource(HWND view, WORD source);

// A string of `instance` (empty when missing), at most 255 characters.
std::string LoadText(HINSTANCE instance, UINT id);
// A caller's text, read up to its NUL or 255 characters (null gives "").
std::string BoundedText(const char* text);

}  // namespace kovgui
