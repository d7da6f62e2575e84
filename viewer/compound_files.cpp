// The compound-file side of a VIOX: the storage and stream interfaces it
// holds live here, beside the record, keyed by the VIOX's far value; the
// record's bytes carry only a non-zero token while they are open.
#include <map>

#include "engine.h"

namespace vwr {
namespace {

struct Open {
  void* storage = nullptr;
  void* stream = nullptr;
};

std::map<DWORD, Open>& Table() {
  static std::map<DWORD, Open> table;
  return table;
}

}  // namespace

namespace stg {

bool Available() { return E().stgOpenStorage != nullptr; }

// The storage library of the session is not there yet: nothing opens.
bool OpenStorage(VIOX*, LPCSTR, DWORD) { return false; }
bool OpenStream(VIOX*, LPCSTR, DWORD) { return false; }
bool HasStream(const VIOX* v) { return Table().count(FarPtrFromPointer(v)) && v->stream; }
bool Seek(VIOX*, LONG, int, DWORD*) { return false; }
bool Read(VIOX*, void*, WORD, WORD*) { return false; }
bool Write(VIOX*, const void*, WORD, WORD*) { return false; }
bool ModifiedTime(VIOX*, FILETIME*) { return false; }

}  // namespace stg

void CloseViox(VIOX* v) {
  Table().erase(FarPtrFromPointer(v));
  v->stream = 0;
  v->storage = 0;
}

}  // namespace vwr
