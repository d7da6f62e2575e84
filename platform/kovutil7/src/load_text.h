// A string of a module's table as a std::string (empty when it is missing).
#pragma once

#include <string>

#include "windows.h"

inline std::string LoadInstanceText(HINSTANCE instance, WORD id) {
  char buffer[512];
  int n = LoadString(instance, id, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? size_t(n) : 0);
}
