// Shared pieces of the res area: resource lookup in a module's blob, the
// dialog template parser, and small text helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format.h"
#include "windows.h"

namespace win16::res {

// A resource found in a module's blob (pointer into read-only data).
struct Found {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};
// Finds (type, name) in the instance's resources; names follow the Windows
// rules (MAKEINTRESOURCE, "#123", case-insensitive strings).
bool FindInModule(HINSTANCE instance, LPCSTR type, LPCSTR name, Found* out);
// Same on an explicit blob (tests feed hostile bytes through it).
bool FindInBlob(const uint8_t* blob, size_t size, LPCSTR type, LPCSTR name, Found* out);

// The ANSI upper case of one character (the code-page tables of files).
inline char UpperAnsi(char c) {
  AnsiUpperBuff(&c, 1);
  return c;
}
// The upper-cased character after the first single '&' of a label ("&&" is
// a literal '&'); 0 for none.
char MnemonicOf(const std::string& s);

// A parsed dialog template.
struct DialogItem {
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
  uint32_t style = 0;
  std::string className;  // "BUTTON", "EDIT", ... for the predefined bytes
  std::string text;
  bool textIsId = false;
  uint16_t textId = 0;
  std::vector<uint8_t> extra;
};
struct DialogTemplate {
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  bool menuIsId = false;
  uint16_t menuId = 0;
  std::string menuName;  // empty and !menuIsId = none
  std::string className;
  std::string caption;
  uint16_t pointSize = 0;
  std::string faceName;
  std::vector<DialogItem> items;
};
// Parses the Win 3.x form; false when the bytes are malformed or run past
// `size`.
bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out);

// The template id of a resource name (-1 when it is a string).
int ResourceIdOf(LPCSTR name);

}  // namespace win16::res
