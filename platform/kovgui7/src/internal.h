// What the units of the KOVGUI7 stand-in share.
#pragma once

#include <string>

#include "kovgui7.h"

namespace kovgui {

// The library's own instance: from LibMain, else the loaded module's.
HINSTANCE Instance();
void SetInstance(HINSTANCE instance);

// Window procedures of the control classes (one file each).
LRESULT ButtonBarProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TunnelButtonProc(HWND tunnel, UINT msg, WPARAM wParam, LPARAM lParam);

// A string of `instance` (empty when missing), at most 255 characters.
std::string LoadText(HINSTANCE instance, UINT id);
// A caller's text, read up to its NUL or 255 characters (null gives "").
std::string BoundedText(const char* text);

// Builds a Win 3.x dialog template in memory (win16/resources.h layout):
// the dialog, then its items.
class TemplateWriter {
 public:
  TemplateWriter(DWORD style, int16_t cx, int16_t cy, const std::string& caption, const char* face,
                 WORD points);
  // `klass` is a predefined class byte (0x80 BUTTON ... 0x85 COMBOBOX).
  void Item(BYTE klass, WORD id, DWORD style, int16_t x, int16_t y, int16_t cx, int16_t cy,
            const std::string& text);
  const BYTE* Data() const { return bytes_.data(); }
  size_t Size() const { return bytes_.size(); }

 private:
  void Word(WORD w);
  void Dword(DWORD d);
  void Text(const std::string& s);
  std::basic_string<BYTE> bytes_;
};

}  // namespace kovgui
