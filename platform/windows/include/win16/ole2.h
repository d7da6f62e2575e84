// STORAGE.DLL and COMPOBJ.DLL: the session's stand-ins for the OLE 2
// structured-storage and component-object libraries. Both are separate
// module files of the system directory, so that a session without them can
// be tested; callers load them by name and find the calls through
// GetProcAddress. STORAGE.DLL imports COMPOBJ.DLL.
//
// Interfaces are C++ objects whose methods come in the OLE 2 order. A
// status (HRESULT) with its top bit set is a failure. Names are ANSI.
//
// Compound files are session files in a container of our own (not the
// OLE 2 binary format). All numbers little-endian:
//
//   header, 16 bytes:  char[8] "W16STG01", DWORD entry count (at most
//                      4096), DWORD 0
//   entries, 52 bytes each (a tree, the root storage being implicit):
//     BYTE  type        1 storage, 2 stream
//     BYTE  0
//     WORD  parent      0xFFFF for an element of the root, else the index
//                       of an earlier entry that is a storage
//     char  name[32]    NUL-terminated, 1..31 characters, none of
//                       \ / : ! (a control character may lead, as in
//                       "\1Ole10Native"), unique (without regard to
//                       case) within its parent
//     DWORD offset      a stream's data: offset from the start of the file
//     DWORD size        and size (0 and 0 for a storage)
//     FILETIME mtime    the time of the element's last change
//   then the streams' data.
//
// Every file is taken as hostile: a wrong signature is not a compound
// file, and a count, a parent, a name or a data range that does not hold
// makes the file corrupt; nothing outside the file is read. Files up to
// 16 MB. A root storage reads the whole file when it opens and keeps the
// file open (with the share mode asked for) until its last interface, or
// that of any element opened from it, is released; each change (a write,
// a new element) rewrites the file at once (direct mode).
#pragma once

#include "win16/types.h"

#ifndef OLE2_API
#define OLE2_API extern "C" __attribute__((visibility("default")))
#endif

typedef LONG HRESULT;
typedef LONG SCODE;
typedef uint32_t ULONG;

#define SUCCEEDED(hr) ((HRESULT)(hr) >= 0)
#define FAILED(hr) ((HRESULT)(hr) < 0)

#define S_OK ((HRESULT)0x00000000L)
#define S_FALSE ((HRESULT)0x00000001L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#define STG_E_FILENOTFOUND ((HRESULT)0x80030002L)
#define STG_E_PATHNOTFOUND ((HRESULT)0x80030003L)
#define STG_E_ACCESSDENIED ((HRESULT)0x80030005L)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009L)
#define STG_E_NOMOREFILES ((HRESULT)0x80030012L)
#define STG_E_WRITEFAULT ((HRESULT)0x8003001DL)
#define STG_E_READFAULT ((HRESULT)0x8003001EL)
#define STG_E_SHAREVIOLATION ((HRESULT)0x80030020L)
#define STG_E_FILEALREADYEXISTS ((HRESULT)0x80030050L)
#define STG_E_INVALIDPARAMETER ((HRESULT)0x80030057L)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)
#define STG_E_INVALIDNAME ((HRESULT)0x800300FCL)
#define STG_E_INVALIDFLAG ((HRESULT)0x800300FFL)
#define STG_E_DOCFILECORRUPT ((HRESULT)0x80030109L)

// Modes: access in the low bits, a share mode, creation.
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_DENY_NONE 0x00000040L
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_DIRECT 0x00000000L
#define STGM_CREATE 0x00001000L

#define STGTY_STORAGE 1
#define STGTY_STREAM 2
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1
#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
#define MEMCTX_TASK 1

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFIID;

// The interfaces' identifiers: {n, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}.
constexpr IID OleIid(DWORD n) { return IID{n, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}; }
#define IID_IUnknown OleIid(0x00000000)
#define IID_IMalloc OleIid(0x00000002)
#define IID_IStorage OleIid(0x0000000B)
#define IID_IStream OleIid(0x0000000C)
#define IID_IEnumSTATSTG OleIid(0x0000000D)
inline bool IsEqualIID(REFIID a, REFIID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// Element information. The name is allocated with the task allocator
// (CoGetMalloc) unless STATFLAG_NONAME is asked for; the caller frees it.
// The times are FILETIMEs (win16/types.h), the form KOVKRNL7's
// KovKrnlSplitDateTime takes.
struct STATSTG {
  LPSTR pwcsName;
  DWORD type;       // STGTY_*
  uint64_t cbSize;  // a stream's size (0 for a storage)
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;  // the mode the element was opened with
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

struct IUnknown {
  // IID_IUnknown and the object's own interface give the object (with a
  // reference); any other E_NOINTERFACE.
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

// The task allocator.
struct IMalloc : IUnknown {
  virtual void* Alloc(ULONG size) = 0;  // null when it cannot (16 MB at most)
  virtual void* Realloc(void* block, ULONG size) = 0;
  virtual void Free(void* block) = 0;  // a block it did not give is ignored
  virtual ULONG GetSize(void* block) = 0;
  virtual int DidAlloc(void* block) = 0;  // 1 yes, 0 no
  virtual void HeapMinimize() = 0;
};

struct IStream : IUnknown {
  // Read and Write move at most `count` bytes at the position and report
  // the count moved (the pointer may be null). Reading past the end gives
  // fewer bytes; writing past it fills the gap with zeros.
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* done) = 0;
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* done) = 0;
  // A signed 64-bit displacement from the start, the position or the end
  // (STREAM_SEEK_*); STG_E_INVALIDFUNCTION for another origin or a position
  // before the start (the position stays).
  virtual HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition) = 0;
  virtual HRESULT SetSize(uint64_t size) = 0;
  virtual HRESULT CopyTo(IStream* to, uint64_t count, uint64_t* read, uint64_t* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(uint64_t offset, uint64_t count, DWORD type) = 0;
  virtual HRESULT UnlockRegion(uint64_t offset, uint64_t count, DWORD type) = 0;
  virtual HRESULT Stat(STATSTG* out, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** out) = 0;
};

struct IEnumSTATSTG : IUnknown {
  // S_OK when `count` elements were given, S_FALSE when fewer were left.
  virtual HRESULT Next(ULONG count, STATSTG* out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumSTATSTG** out) = 0;
};

typedef LPSTR* SNB;

// Elements opened or created inside a storage need STGM_SHARE_EXCLUSIVE
// (else STG_E_INVALIDFLAG), are opened at most once at a time
// (STG_E_ACCESSDENIED), and never with more access than their root
// (STG_E_ACCESSDENIED). Unknown names give STG_E_FILENOTFOUND.
struct IStorage : IUnknown {
  virtual HRESULT CreateStream(LPCSTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                               IStream** out) = 0;
  virtual HRESULT OpenStream(LPCSTR name, void* reserved1, DWORD mode, DWORD reserved2,
                             IStream** out) = 0;
  virtual HRESULT CreateStorage(LPCSTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                IStorage** out) = 0;
  virtual HRESULT OpenStorage(LPCSTR name, IStorage* priority, DWORD mode, SNB exclude,
                              DWORD reserved, IStorage** out) = 0;
  virtual HRESULT CopyTo(DWORD excludeCount, const IID* exclude, SNB excludeNames,
                         IStorage* to) = 0;
  virtual HRESULT MoveElementTo(LPCSTR name, IStorage* to, LPCSTR newName, DWORD flags) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  // Its elements in file order, as they are when it is called.
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                               IEnumSTATSTG** out) = 0;
  virtual HRESULT DestroyElement(LPCSTR name) = 0;
  virtual HRESULT RenameElement(LPCSTR oldName, LPCSTR newName) = 0;
  virtual HRESULT SetElementTimes(LPCSTR name, const FILETIME* created, const FILETIME* accessed,
                                  const FILETIME* modified) = 0;
  virtual HRESULT SetClass(const CLSID& clsid) = 0;
  virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
  // The root's time is that of the file's last write.
  virtual HRESULT Stat(STATSTG* out, DWORD flags) = 0;
};
// Methods this stand-in does not carry (CopyTo, MoveElementTo, Revert,
// DestroyElement, RenameElement, SetElementTimes, SetClass, SetStateBits,
// LockRegion, UnlockRegion, Clone, SetSize beyond 16 MB) answer E_NOTIMPL
// or STG_E_INVALIDFUNCTION; Commit succeeds (every change is written
// already).

// ---- STORAGE.DLL ----------------------------------------------------------
// Opens a compound file (ANSI session path). `mode`: STGM_READ, STGM_WRITE
// or STGM_READWRITE with a share mode, which the file is opened with (a
// file that another handle of the session holds against it gives
// STG_E_SHAREVIOLATION); STGM_CREATE is refused (STG_E_INVALIDFLAG).
// `priority`, `exclude` and `reserved` must be 0. STG_E_FILENOTFOUND,
// STG_E_PATHNOTFOUND, STG_E_FILEALREADYEXISTS for a file that is no
// compound file, STG_E_DOCFILECORRUPT for a damaged one.
OLE2_API HRESULT StgOpenStorage(LPCSTR name, IStorage* priority, DWORD mode, SNB exclude,
                                DWORD reserved, IStorage** out);
// Creates a compound file with an empty root; an existing file is
// replaced only with STGM_CREATE (else STG_E_FILEALREADYEXISTS).
OLE2_API HRESULT StgCreateDocfile(LPCSTR name, DWORD mode, DWORD reserved, IStorage** out);

// ---- COMPOBJ.DLL ----------------------------------------------------------
// One task allocator per task, alive from the task's first CoInitialize to
// its last CoUninitialize (and while a caller still holds it); blocks left
// in it are freed then, or once the task has ended. CoInitialize answers
// S_OK the first time, S_FALSE after; `malloc` must be null.
OLE2_API HRESULT CoInitialize(IMalloc* malloc);
OLE2_API void CoUninitialize();
// The calling task's allocator (MEMCTX_TASK), with a reference the caller
// releases; CO_E_NOTINITIALIZED before CoInitialize, E_INVALIDARG for
// another context.
OLE2_API HRESULT CoGetMalloc(DWORD context, IMalloc** out);

typedef HRESULT (*STGOPENSTORAGEPROC)(LPCSTR, IStorage*, DWORD, SNB, DWORD, IStorage**);
typedef HRESULT (*STGCREATEDOCFILEPROC)(LPCSTR, DWORD, DWORD, IStorage**);
typedef HRESULT (*COINITIALIZEPROC)(IMalloc*);
typedef void (*COUNINITIALIZEPROC)();
typedef HRESULT (*COGETMALLOCPROC)(DWORD, IMalloc**);
