// MMSYSTEM.DLL, the media library: a separate module file of the system
// directory (so that a session without it can be tested), loaded by name
// and called through GetProcAddress, as callers of Windows 3.1 do.
//
// The session has no sound or video device. mciSendString records each
// command string as an event "mci" and answers it from a small table of
// replies that tests set (win16::SetMciReply below); a command the table
// does not hold succeeds with an empty reply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win16/types.h"

#ifndef MMSYSTEM_API
#define MMSYSTEM_API extern "C" __attribute__((visibility("default")))
#endif

// MCI error codes (0 is success).
#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_CANNOT_LOAD_DRIVER (MCIERR_BASE + 10)
#define MCIERR_MISSING_COMMAND_STRING (MCIERR_BASE + 11)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)

// Sends a command string. The reply (cut to size - 1 characters and
// terminated) goes to `reply` when it is not null and size is not 0; the
// result is the command's MCI error code, 0 on success. An empty or null
// command is MCIERR_MISSING_COMMAND_STRING. `callback` is not used: no
// command of the session notifies.
MMSYSTEM_API DWORD mciSendString(LPCSTR command, LPSTR reply, UINT size, HWND callback);
// The text of an MCI error code, cut to size - 1 characters and terminated;
// FALSE (and an empty text) for a code the library does not know or 0.
MMSYSTEM_API BOOL mciGetErrorString(DWORD error, LPSTR text, UINT size);

typedef DWORD (*MCISENDSTRINGPROC)(LPCSTR command, LPSTR reply, UINT size, HWND callback);
typedef BOOL (*MCIGETERRORSTRINGPROC)(DWORD error, LPSTR text, UINT size);

namespace win16 {

// The answer mciSendString gives to a command string (compared without
// regard to case or leading and trailing blanks) from now on in this
// session: the reply text and the error code.
void SetMciReply(std::string_view command, std::string_view reply, uint32_t error);
// The table's answer for a command: its error code, and its reply in
// *reply; a command it does not hold answers 0 and "". Read by MMSYSTEM.DLL.
uint32_t MciReplyOf(std::string_view command, std::string* reply);

}  // namespace win16
