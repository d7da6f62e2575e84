// MMSYSTEM.DLL: media command strings, recorded and answered from the
// session's reply table; the session has no device that plays anything.
#include "win16/mmsystem.h"

#include <cstring>
#include <string>

#include "win16/module.h"
#include "win16/testing.h"

namespace {

// Longest command taken; a longer one is recorded and answered cut here.
constexpr size_t kMaxCommand = 1024;

struct ErrorText {
  DWORD error;
  const char* text;
};

// Searched from the top by mciGetErrorString; a code without a row here is reported as unknown.
const ErrorText kErrorTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "The device identifier is not valid."},
    {MCIERR_UNRECOGNIZED_KEYWORD, "The command holds a keyword the device does not know."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The device does not know this command."},
    {MCIERR_HARDWARE, "The device reports a hardware problem."},
    {MCIERR_INVALID_DEVICE_NAME, "There is no device of this name, or it is not open."},
    {MCIERR_OUT_OF_MEMORY, "There is not enough memory for this command."},
    {MCIERR_DEVICE_OPEN, "The device name is already in use by this program."},
    {MCIERR_CANNOT_LOAD_DRIVER, "The device driver cannot be loaded."},
    {MCIERR_MISSING_COMMAND_STRING, "No command was given."},
    {MCIERR_FILE_NOT_FOUND, "The file cannot be found."},
};

// Copies at most size - 1 characters and then a terminator: a text of 5 letters in a buffer of 4
// leaves 3 letters. A null or zero-sized buffer is not touched.
void CopyText(const std::string& text, LPSTR out, UINT size) {
  if (!out || size == 0) return;
  size_t n = text.size() < size_t(size) - 1 ? text.size() : size_t(size) - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

MMSYSTEM_API DWORD mciSendString(LPCSTR command, LPSTR reply, UINT size, HWND) {
  // strnlen stops at the limit, so no byte past it is read. A null command becomes an empty one,
  // which is still logged.
  std::string text = command ? std::string(command, strnlen(command, kMaxCommand)) : std::string();
  win16::testing::LogEvent("mci", text);
  std::string answer;
  // Blanks and tabs alone count as no command; the reply table is then not asked and the answer
  // stays empty.
  DWORD error = text.find_first_not_of(" \t") == std::string::npos
                    ? DWORD(MCIERR_MISSING_COMMAND_STRING)
                    : win16::MciReplyOf(text, &answer);
  // Copied on errors too, so the caller's buffer holds a terminated string whatever the result.
  CopyText(answer, reply, size);
  return error;
}

MMSYSTEM_API BOOL mciGetErrorString(DWORD error, LPSTR text, UINT size) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.error == error) {
      CopyText(e.text, text, size);
      return TRUE;
    }
  }
  // An unknown code empties the buffer, so no earlier text is taken for the answer.
  CopyText("", text, size);
  return FALSE;
}

extern "C" int WEP(int) { return 1; }

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "WEP", WEP, "nn")
WIN16_EXPORT(0, "mciSendString", mciSendString, "dssww")
WIN16_EXPORT(0, "mciGetErrorString", mciGetErrorString, "idsw")
WIN16_EXPORTS_END
