// VER.DLL, the version library: a separate module file of the system
// directory (so that a session without it can be tested), loaded by name
// and called through GetProcAddress, as callers of Windows 3.1 do.
//
// Both calls read the RT_VERSION resource (VS_VERSION_INFO, id 1) of a
// module file of the session from the file's resource section, without
// loading the module. The file name is ANSI and found as OpenFile finds it.
#pragma once

#include "win16/resources.h"
#include "win16/types.h"

#ifndef VER_API
#define VER_API extern "C" __attribute__((visibility("default")))
#endif

// The size of the file's version resource, which GetFileVersionInfo copies
// whole; 0 when the file cannot be read, is no module, or has no resource
// section or no version resource. *handle (may be null) gets 0.
VER_API DWORD GetFileVersionInfoSize(LPCSTR fileName, DWORD* handle);
// Copies the version resource into data[size], at most `size` bytes (a
// smaller buffer gets its first bytes; the block's own length word is not
// trusted). `handle` is ignored. FALSE, with nothing copied, when there is
// no version resource, no buffer, or size 0.
VER_API BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD size, void* data);

typedef DWORD (*GETFILEVERSIONINFOSIZEPROC)(LPCSTR fileName, DWORD* handle);
typedef BOOL (*GETFILEVERSIONINFOPROC)(LPCSTR fileName, DWORD handle, DWORD size, void* data);
