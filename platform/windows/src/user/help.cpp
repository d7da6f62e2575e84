// WinHelp: the session has no help viewer, so each call is an event in the
// harness log (the file, the command and its data) and succeeds.
#include <cstring>
#include <string>

#include "user/internal.h"
#include "win16/testing.h"

namespace win16::user {
namespace {

// Key strings are bounded: Windows help keys are short.
constexpr size_t kMaxKey = 255;

const char* CommandName(UINT command) {
  switch (command) {
    case HELP_CONTEXT:
      return "HELP_CONTEXT";
    case HELP_QUIT:
      return "HELP_QUIT";
    case HELP_CONTENTS:
      return "HELP_CONTENTS";
    case HELP_HELPONHELP:
      return "HELP_HELPONHELP";
    case HELP_SETCONTENTS:
      return "HELP_SETCONTENTS";
    case HELP_CONTEXTPOPUP:
      return "HELP_CONTEXTPOPUP";
    case HELP_FORCEFILE:
      return "HELP_FORCEFILE";
    case HELP_KEY:
      return "HELP_KEY";
    case HELP_COMMAND:
      return "HELP_COMMAND";
    case HELP_PARTIALKEY:
      return "HELP_PARTIALKEY";
  }
  return nullptr;
}

bool TakesString(UINT command) {
  return command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND;
}

}  // namespace
}  // namespace win16::user

BOOL WinHelp(HWND, LPCSTR file, UINT command, LPARAM data) {
  std::string detail = file ? std::string(file, strnlen(file, 260)) : "-";
  const char* name = win16::user::CommandName(command);
  detail += " " + (name ? std::string(name) : std::to_string(command)) + " ";
  if (win16::user::TakesString(command)) {
    const char* key = reinterpret_cast<const char*>(data);
    detail += "\"" + (key ? std::string(key, strnlen(key, win16::user::kMaxKey)) : "") + "\"";
  } else {
    detail += std::to_string(DWORD(data));
  }
  win16::testing::LogEvent("winhelp", detail);
  return TRUE;
}
