// File services for modules: a DOS file or one stream of a compound file
// through the same calls, and transfers of more than 64 KB in pieces.
#include <algorithm>

#include "engine.h"
#include "kovkrnl7.h"

namespace vwr {

VIOX* VioxInForce(LPCVOID viox) {
  if (!viox) return nullptr;
  DWORD far;
  std::memcpy(&far, viox, 4);
  if (!far) return nullptr;
  auto* v = static_cast<VIOX*>(PointerFromFar(far, sizeof(VIOX)));
  if (!v || std::memcmp(v->signature, "VIOX", 4) != 0) return nullptr;
  return v;
}

namespace {

// The VIOX in force for a call on `file` other than open.
VIOX* StreamOf(LPCVOID viox, HFILE file) {
  return file == VWR_STREAM_HANDLE ? VioxInForce(viox) : nullptr;
}

// A stream name that a module put at VIOX +6: a far value of a block or a
// registered range, with its NUL inside it.
bool StreamName(DWORD far, char* out, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    auto* p = static_cast<const char*>(PointerFromFar(far, i + 1));
    if (!p) return false;
    out[i] = p[i];
    if (!p[i]) return true;
  }
  return false;
}

}  // namespace
}  // namespace vwr

using namespace vwr;

KOVVWR7_API HFILE VWRFILEOPEN(LPCVOID viox, LPCSTR name, OFSTRUCT* of, WORD style) {
  ErrorModeScope mode(0x8001);
  OFSTRUCT local{};
  if (!of) of = &local;
  HFILE result;
  VIOX* v = VioxInForce(viox);
  // A delete always acts on the file itself, so it never reports a
  // deletion it did not make.
  if (v && v->streamName && stg::Available() && !(style & OF_DELETE)) {
    result = OpenFile(name, of, OF_EXIST);
    if (style & OF_EXIST) return result;
    if (result == HFILE_ERROR) return HFILE_ERROR;
    DWORD storageMode = 0;
    if (style & OF_WRITE) storageMode = 1;
    if (style & OF_READWRITE) storageMode = 2;
    if (style & OF_CREATE) storageMode |= 0x1000;
    // The stream's name is taken before anything opens, so that a bad
    // one leaves nothing open.
    char stream[64] = {};
    bool storageOnly = v->streamName == 1;
    if (!storageOnly && !StreamName(v->streamName, stream, sizeof stream)) return HFILE_ERROR;
    if (!stg::OpenStorage(v, name, storageMode | 0x20)) return HFILE_ERROR;
    if (storageOnly) {
      v->streamName = 0;
      return VWR_STREAM_HANDLE;
    }
    if (!stg::OpenStream(v, stream, storageMode | 0x10)) return HFILE_ERROR;
    v->streamName = 0;
    return VWR_STREAM_HANDLE;
  }
  result = OpenFile(name, of, style);
  if (result == HFILE_ERROR && of->nErrCode == 0x20)
    Report(GetActiveWindow(), kErrSharing, 1, 7, name);
  return result;
}

KOVVWR7_API LONG VWRFILESEEK(LPCVOID viox, HFILE file, LONG offset, int16_t origin) {
  if (VIOX* v = StreamOf(viox, file)) {
    DWORD position;
    return stg::Seek(v, offset, origin, &position) ? LONG(position) : -1;
  }
  return _llseek(file, offset, origin);
}

KOVVWR7_API WORD VWRFILEREAD(LPCVOID viox, HFILE file, LPVOID buffer, WORD count) {
  if (VIOX* v = StreamOf(viox, file)) {
    WORD moved;
    return stg::Read(v, buffer, count, &moved) ? moved : 0xFFFF;
  }
  return _lread(file, buffer, count);
}

KOVVWR7_API WORD VWRFILEWRITE(LPCVOID viox, HFILE file, LPCVOID buffer, WORD count) {
  if (VIOX* v = StreamOf(viox, file)) {
    WORD moved;
    return stg::Write(v, buffer, count, &moved) ? moved : 0xFFFF;
  }
  return _lwrite(file, buffer, count);
}

KOVVWR7_API HFILE VWRFILECLOSE(LPCVOID viox, HFILE file) {
  if (VIOX* v = StreamOf(viox, file)) {
    CloseViox(v);
    return file;
  }
  return _lclose(file);
}

KOVVWR7_API WORD VWRFILEGETDATETIME(LPCVOID viox, HFILE file, WORD* date, WORD* time) {
  FILETIME value{};
  if (VIOX* v = StreamOf(viox, file))
    stg::ModifiedTime(v, &value);
  else
    KovKrnlGetFileDateTime(file, 0, &value);
  KovKrnlSplitDateTime(&value, date, time);
  return 0;
}

KOVVWR7_API LONG VWRFILELENGTH(LPCVOID viox, HFILE file) {
  if (VIOX* v = StreamOf(viox, file)) {
    DWORD here, end, back;
    if (!stg::Seek(v, 0, 1, &here) || !stg::Seek(v, 0, 2, &end)) return -1;
    stg::Seek(v, LONG(here), 0, &back);
    return LONG(end);
  }
  return KovKrnlFileLength(file);
}

KOVVWR7_API HFILE VWRFILEDELETE(LPCVOID viox, LPCSTR name) {
  OFSTRUCT of{};
  return VWRFILEOPEN(viox, name, &of, OF_DELETE);
}

namespace {

constexpr DWORD kPiece = 20480;

template <typename Move>
DWORD Large(DWORD count, Move move) {
  DWORD done = 0;
  while (count - done > kPiece) {
    WORD n = move(done, WORD(kPiece));
    if (n != kPiece) return done;
    done += kPiece;
  }
  WORD last = WORD(count - done);
  if (!last) return done;
  WORD n = move(done, last);
  if (n == 0xFFFF) n = 0;
  return count - (last - std::min<WORD>(n, last));
}

}  // namespace

KOVVWR7_API DWORD VWRDOMLARGEREAD(LPCVOID viox, HFILE file, LPVOID buffer, DWORD count) {
  auto* p = static_cast<BYTE*>(buffer);
  return Large(count, [&](DWORD at, WORD n) { return VWRFILEREAD(viox, file, p + at, n); });
}

KOVVWR7_API DWORD VWRDOMLARGEWRITE(LPCVOID viox, HFILE file, LPCVOID buffer, DWORD count) {
  auto* p = static_cast<const BYTE*>(buffer);
  return Large(count, [&](DWORD at, WORD n) { return VWRFILEWRITE(viox, file, p + at, n); });
}

KOVVWR7_API DWORD VWRLARGEREAD(HFILE file, LPVOID buffer, DWORD count) {
  return VWRDOMLARGEREAD(nullptr, file, buffer, count);
}

KOVVWR7_API DWORD VWRLARGEWRITE(HFILE file, LPCVOID buffer, DWORD count) {
  return VWRDOMLARGEWRITE(nullptr, file, buffer, count);
}
