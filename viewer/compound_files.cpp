// The compound-file side of a VIOX: the storage and stream interfaces it
// holds live here, beside the record, keyed by the VIOX's far value (which
// survives a move of the record); the record's bytes carry only that value
// as a token while they are open, and nothing is ever called through them.
#include <map>

#include "engine.h"
#include "win16/ole2.h"

namespace vwr {
namespace {

struct Open {
  IStorage* storage = nullptr;
  IStream* stream = nullptr;
};

std::map<DWORD, Open>& Table() {
  static std::map<DWORD, Open> table;
  return table;
}

Open* Find(const VIOX* v) {
  auto it = Table().find(FarPtrFromPointer(v));
  return it == Table().end() ? nullptr : &it->second;
}

}  // namespace

namespace stg {

bool Available() { return E().stgOpenStorage != nullptr; }

bool OpenStorage(VIOX* v, LPCSTR file, DWORD mode) {
  CloseViox(v);
  auto open = ProcAs<STGOPENSTORAGEPROC>(E().stgOpenStorage);
  IStorage* storage = nullptr;
  if (!open || FAILED(open(file, nullptr, mode, nullptr, 0, &storage)) || !storage) return false;
  DWORD key = FarPtrFromPointer(v);
  Table()[key].storage = storage;
  v->storage = key;
  return true;
}

bool OpenStream(VIOX* v, LPCSTR stream, DWORD mode) {
  Open* o = Find(v);
  if (!o || !o->storage) return false;
  IStream* s = nullptr;
  if (FAILED(o->storage->OpenStream(stream, nullptr, mode, 0, &s)) || !s) {
    CloseViox(v);
    return false;
  }
  o->stream = s;
  v->stream = FarPtrFromPointer(v);
  return true;
}

// A storage opened without a stream leaves none to call through: the
// stream calls fail.
bool Seek(VIOX* v, LONG offset, int origin, DWORD* position) {
  Open* o = Find(v);
  uint64_t at = 0;
  if (!o || !o->stream || FAILED(o->stream->Seek(int64_t(offset), DWORD(origin), &at)))
    return false;
  *position = DWORD(at);
  return true;
}

bool Read(VIOX* v, void* buffer, WORD count, WORD* moved) {
  Open* o = Find(v);
  ULONG done = 0;
  if (!o || !o->stream || FAILED(o->stream->Read(buffer, count, &done))) return false;
  *moved = WORD(done);
  return true;
}

bool Write(VIOX* v, const void* buffer, WORD count, WORD* moved) {
  Open* o = Find(v);
  ULONG done = 0;
  if (!o || !o->stream || FAILED(o->stream->Write(buffer, count, &done))) return false;
  *moved = WORD(done);
  return true;
}

IStorage* RootOf(const VIOX* v) {
  Open* o = Find(v);
  return o ? o->storage : nullptr;
}

void AttachStream(VIOX* v, IStream* stream) {
  CloseViox(v);
  DWORD key = FarPtrFromPointer(v);
  Table()[key].stream = stream;
  v->stream = key;
}

bool ModifiedTime(VIOX* v, FILETIME* time) {
  Open* o = Find(v);
  STATSTG st{};
  if (!o || !o->storage || FAILED(o->storage->Stat(&st, STATFLAG_NONAME))) return false;
  *time = st.mtime;
  return true;
}

}  // namespace stg

void CloseViox(VIOX* v) {
  auto it = Table().find(FarPtrFromPointer(v));
  if (it != Table().end()) {
    if (it->second.stream) it->second.stream->Release();
    if (it->second.storage) it->second.storage->Release();
    Table().erase(it);
  }
  v->stream = 0;
  v->storage = 0;
}

}  // namespace vwr
