// STORAGE.DLL: opening and creating compound files, and IStorage with its
// element enumerator.
#include <cstring>

#include "../ole_object.h"
#include "storage_internal.h"
#include "win16/module.h"

namespace storage {
namespace {

// Opens or creates a compound file as one shared Document and hands out Storage objects, each an
// index into its element list plus a mode. StgOpenStorage reads and parses the whole file into
// memory, while StgCreateDocfile writes an empty container first. Children pass the checks of Open
// or Create before NewStorage or NewStream builds the object. Creating an element flushes the file
// at once, so Commit and Revert have nothing to do here. Since indices identify elements, no
// element may move in the list while an object refers to it.
constexpr DWORD kKnownModeBits = 0x3 | 0x70 | STGM_CREATE;

// Looks up a child of `parent` by name (without regard to case).
int FindChild(const Document& doc, uint16_t parent, LPCSTR name) {
  // Siblings never share a name, as Parse and Create see to, so the first match is the only one.
  for (size_t i = 0; i < doc.elements.size(); ++i) {
    const Element& el = doc.elements[i];
    if (el.parent == parent && lstrcmpi(el.name.c_str(), name) == 0) return int(i);
  }
  return -1;
}

// The mode an element inside a storage may be opened or created with.
HRESULT CheckElementMode(const Document& doc, DWORD mode) {
  // Elements are opened exclusively or not at all: STGM_READWRITE with STGM_SHARE_EXCLUSIVE
  // passes, and any other share mode fails. The access value 3 has no meaning.
  if ((mode & ~kKnownModeBits) || (mode & 3) == 3 || (mode & 0x70) != STGM_SHARE_EXCLUSIVE)
    return STG_E_INVALIDFLAG;
  if ((mode & 3) != STGM_READ && doc.access == STGM_READ) return STG_E_ACCESSDENIED;
  return S_OK;
}

struct Entry {
  std::string name;
  DWORD type;
  uint64_t size;
  FILETIME mtime;
};

// Walks a snapshot of entries taken by EnumElements, so elements created later do not show up in
// it or in its clones.
class Enumerator final : public OleObject<IEnumSTATSTG> {
 public:
  explicit Enumerator(std::vector<Entry> entries)
      : OleObject(IID_IEnumSTATSTG), entries_(std::move(entries)) {}
  HRESULT Next(ULONG count, STATSTG* out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!out && count) return STG_E_INVALIDPOINTER;
    ULONG n = 0;
    while (n < count && next_ < entries_.size()) {
      const Entry& e = entries_[next_];
      STATSTG& st = out[n];
      std::memset(&st, 0, sizeof st);
      // The name is a task allocator block that the caller has to free. If this fails, the entries
      // already filled stay counted in fetched and next_ stays on the failed one, so another call
      // resumes there.
      HRESULT hr = AllocName(e.name, &st.pwcsName);
      if (FAILED(hr)) return hr;
      st.type = e.type;
      st.cbSize = e.size;
      st.mtime = e.mtime;
      ++next_;
      ++n;
      if (fetched) *fetched = n;
    }
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    size_t left = entries_.size() - next_;
    // Stops at the end: with 5 entries and next_ at 3, Skip(4) moves to 5 and returns S_FALSE.
    next_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumSTATSTG** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    auto* copy = new Enumerator(entries_);
    copy->next_ = next_;
    *out = copy;
    return S_OK;
  }

 private:
  std::vector<Entry> entries_;
  size_t next_ = 0;
};

class Storage final : public OleObject<IStorage> {
 public:
  Storage(std::shared_ptr<Document> doc, uint16_t index, DWORD mode)
      : OleObject(IID_IStorage), doc_(std::move(doc)), index_(index), mode_(mode) {
    // Marks the element as taken until this object is destroyed; Open and Create refuse it
    // meanwhile. The root has no entry in the list, hence the test.
    if (index_ != kRoot) doc_->elements[index_].open = true;
  }
  ~Storage() override {
    if (index_ != kRoot) doc_->elements[index_].open = false;
  }

  HRESULT CreateStream(LPCSTR name, DWORD mode, DWORD r1, DWORD r2, IStream** out) override {
    int at = -1;
    HRESULT hr = Create(name, mode, r1 | r2, STGTY_STREAM, out, &at);
    if (SUCCEEDED(hr)) *out = NewStream(doc_, uint16_t(at), mode);
    return hr;
  }
  HRESULT OpenStream(LPCSTR name, void* r1, DWORD mode, DWORD r2, IStream** out) override {
    int at = -1;
    HRESULT hr = Open(name, mode, r1 != nullptr || r2 != 0, STGTY_STREAM, out, &at);
    if (SUCCEEDED(hr)) *out = NewStream(doc_, uint16_t(at), mode);
    return hr;
  }
  HRESULT CreateStorage(LPCSTR name, DWORD mode, DWORD r1, DWORD r2, IStorage** out) override {
    int at = -1;
    HRESULT hr = Create(name, mode, r1 | r2, STGTY_STORAGE, out, &at);
    if (SUCCEEDED(hr)) *out = NewStorage(doc_, uint16_t(at), mode);
    return hr;
  }
  HRESULT OpenStorage(LPCSTR name, IStorage* priority, DWORD mode, SNB exclude, DWORD reserved,
                      IStorage** out) override {
    int at = -1;
    // None of these arguments is supported, so any that is set makes Open fail with
    // STG_E_INVALIDPARAMETER.
    bool odd = priority != nullptr || exclude != nullptr || reserved != 0;
    HRESULT hr = Open(name, mode, odd, STGTY_STORAGE, out, &at);
    if (SUCCEEDED(hr)) *out = NewStorage(doc_, uint16_t(at), mode);
    return hr;
  }

  HRESULT EnumElements(DWORD r1, void* r2, DWORD r3, IEnumSTATSTG** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (r1 || r2 || r3) return STG_E_INVALIDPARAMETER;
    std::vector<Entry> entries;
    // Only direct children are listed; those of a nested storage need an enumerator of their own.
    for (const Element& el : doc_->elements)
      if (el.parent == index_) entries.push_back({el.name, el.type, el.data.size(), el.mtime});
    *out = new Enumerator(std::move(entries));
    return S_OK;
  }

  HRESULT Stat(STATSTG* out, DWORD flags) override {
    return StatOf(*doc_, index_, mode_, flags, out);
  }

  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT CopyTo(DWORD, const IID*, SNB, IStorage*) override { return E_NOTIMPL; }
  HRESULT MoveElementTo(LPCSTR, IStorage*, LPCSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT DestroyElement(LPCSTR) override { return E_NOTIMPL; }
  HRESULT RenameElement(LPCSTR, LPCSTR) override { return E_NOTIMPL; }
  HRESULT SetElementTimes(LPCSTR, const FILETIME*, const FILETIME*, const FILETIME*) override {
    return E_NOTIMPL;
  }
  HRESULT SetClass(const CLSID&) override { return E_NOTIMPL; }
  HRESULT SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }

 private:
  // Does the checks shared by OpenStream and OpenStorage and leaves the element's index in *at,
  // which counts only on success. The output pointer is cleared before the other checks, so a
  // failed call leaves it null.
  template <typename Out>
  HRESULT Open(LPCSTR name, DWORD mode, bool reservedSet, BYTE type, Out** out, int* at) {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (reservedSet) return STG_E_INVALIDPARAMETER;
    if (mode & STGM_CREATE) return STG_E_INVALIDFLAG;
    if (HRESULT hr = CheckElementMode(*doc_, mode); FAILED(hr)) return hr;
    if (!ValidName(name)) return STG_E_INVALIDNAME;
    *at = FindChild(*doc_, index_, name);
    // A name that belongs to the other kind of element counts as not found.
    if (*at < 0 || doc_->elements[size_t(*at)].type != type) return STG_E_FILENOTFOUND;
    if (doc_->elements[size_t(*at)].open) return STG_E_ACCESSDENIED;
    return S_OK;
  }

  // Shared by CreateStream and CreateStorage: either empties an existing stream or appends a new
  // element, then writes the file. As in Open, *at is usable only on success.
  template <typename Out>
  HRESULT Create(LPCSTR name, DWORD mode, DWORD reserved, BYTE type, Out** out, int* at) {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (reserved) return STG_E_INVALIDPARAMETER;
    if (HRESULT hr = CheckElementMode(*doc_, mode); FAILED(hr)) return hr;
    if ((mode & 3) == STGM_READ || doc_->access == STGM_READ) return STG_E_ACCESSDENIED;
    if (!ValidName(name)) return STG_E_INVALIDNAME;
    *at = FindChild(*doc_, index_, name);
    if (*at >= 0) {
      Element& old = doc_->elements[size_t(*at)];
      if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
      // Replacing keeps the place; only an unopened stream is replaced.
      if (old.open || old.type != type || type != STGTY_STREAM) return STG_E_ACCESSDENIED;
      old.data.clear();
      old.mtime = Now();
      return doc_->Flush();
    }
    // The same limit that Parse enforces, so the file stays readable.
    if (doc_->elements.size() >= kMaxEntries) return STG_E_MEDIUMFULL;
    Element el;
    el.type = type;
    el.parent = index_;
    el.name = name;
    el.mtime = Now();
    // Appending puts a child after its parent, the order Parse demands, and keeps existing indices
    // valid.
    doc_->elements.push_back(std::move(el));
    HRESULT hr = doc_->Flush();
    if (FAILED(hr)) {
      // Takes the new element back, so the list does not keep one whose write failed. It is still
      // the last, so no other index shifts.
      doc_->elements.pop_back();
      return hr;
    }
    *at = int(doc_->elements.size() - 1);
    return S_OK;
  }

  std::shared_ptr<Document> doc_;
  uint16_t index_;
  DWORD mode_;
};

// A DOS error of a failed open as a storage status.
HRESULT OpenError(int dosError) {
  switch (dosError) {
    case DOSERR_FILE_NOT_FOUND:
      return STG_E_FILENOTFOUND;
    case DOSERR_PATH_NOT_FOUND:
      return STG_E_PATHNOTFOUND;
    case DOSERR_SHARING_VIOLATION:
      return STG_E_SHAREVIOLATION;
    default:
      return STG_E_ACCESSDENIED;
  }
}

// Opens the file for a root with the access and share mode of `mode`.
HRESULT OpenFileFor(LPCSTR name, DWORD mode, std::shared_ptr<Document>* doc) {
  auto d = std::make_shared<Document>();
  d->access = mode & 3;
  d->path = name;
  int access = d->access == STGM_READ ? OF_READ : OF_READWRITE;
  // The share bits go through unchanged because the STGM_SHARE_ values equal the OF_SHARE_ ones.
  d->file = _lopen(name, access | int(mode & 0x70));
  if (d->file == HFILE_ERROR) return OpenError(DosLastError());
  *doc = std::move(d);
  return S_OK;
}

HRESULT CheckRootMode(DWORD mode) {
  if ((mode & ~kKnownModeBits) || (mode & 3) == 3) return STG_E_INVALIDFLAG;
  DWORD share = mode & 0x70;
  // Unlike an element, a root may use any share mode from 0 up to STGM_SHARE_DENY_NONE; larger
  // values are undefined.
  if (share > STGM_SHARE_DENY_NONE) return STG_E_INVALIDFLAG;
  return S_OK;
}

}  // namespace

IStorage* NewStorage(std::shared_ptr<Document> doc, uint16_t index, DWORD mode) {
  return new Storage(std::move(doc), index, mode);
}

// Copies the text into a block of the calling task's allocator. The task must have called
// CoInitialize, otherwise the status of CoGetMalloc is returned and *out stays null.
HRESULT AllocName(const std::string& text, LPSTR* out) {
  *out = nullptr;
  IMalloc* malloc = nullptr;
  HRESULT hr = CoGetMalloc(MEMCTX_TASK, &malloc);
  if (FAILED(hr)) return hr;
  auto* name = static_cast<LPSTR>(malloc->Alloc(ULONG(text.size() + 1)));
  // Drops only the reference taken here; the task's own one keeps the allocator, and with it the
  // block, alive.
  malloc->Release();
  if (!name) return E_OUTOFMEMORY;
  std::memcpy(name, text.c_str(), text.size() + 1);
  *out = name;
  return S_OK;
}

HRESULT StatOf(const Document& doc, uint16_t index, DWORD mode, DWORD flags, STATSTG* out) {
  if (!out) return STG_E_INVALIDPOINTER;
  // Cleared before the flags are looked at, so a failed call leaves a null name.
  std::memset(out, 0, sizeof *out);
  if (flags & ~DWORD(STATFLAG_NONAME)) return STG_E_INVALIDFLAG;
  const bool root = index == kRoot;
  const Element* el = root ? nullptr : &doc.elements[index];
  if (!(flags & STATFLAG_NONAME)) {
    HRESULT hr = AllocName(root ? doc.path : el->name, &out->pwcsName);
    if (FAILED(hr)) return hr;
  }
  out->type = root ? STGTY_STORAGE : el->type;
  out->cbSize = root ? 0 : el->data.size();
  out->mtime = root ? doc.rootTime : el->mtime;
  out->grfMode = mode;
  return S_OK;
}

}  // namespace storage

using namespace storage;

OLE2_API HRESULT StgOpenStorage(LPCSTR name, IStorage* priority, DWORD mode, SNB exclude,
                                DWORD reserved, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (priority || exclude || reserved) return STG_E_INVALIDPARAMETER;
  if (!name || !name[0]) return STG_E_INVALIDNAME;
  if (mode & STGM_CREATE) return STG_E_INVALIDFLAG;
  if (HRESULT hr = CheckRootMode(mode); FAILED(hr)) return hr;
  std::shared_ptr<Document> doc;
  if (HRESULT hr = OpenFileFor(name, mode, &doc); FAILED(hr)) return hr;
  // Seeking to the end yields the size; the second seek goes back for the read.
  LONG size = _llseek(doc->file, 0, 2);
  if (size < 0 || _llseek(doc->file, 0, 0) != 0) return STG_E_READFAULT;
  // Tested before the buffer is made, so the file's size cannot force a huge allocation.
  if (size_t(size) > kMaxFile) return STG_E_DOCFILECORRUPT;
  std::string bytes(size_t(size), '\0');
  if (_hread(doc->file, bytes.data(), size) != size) return STG_E_READFAULT;
  // Returning early drops the last reference to doc, whose destructor closes the file.
  if (HRESULT hr = Parse(bytes, &doc->elements); FAILED(hr)) return hr;
  WORD date = 0, time = 0;
  if (DosGetFileTime(doc->file, &date, &time) == 0)
    win16::DosDateTimeToFileTime(date, time, &doc->rootTime);
  *out = NewStorage(std::move(doc), kRoot, mode);
  return S_OK;
}

OLE2_API HRESULT StgCreateDocfile(LPCSTR name, DWORD mode, DWORD reserved, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (reserved) return STG_E_INVALIDPARAMETER;
  if (!name || !name[0]) return STG_E_INVALIDNAME;
  if (HRESULT hr = CheckRootMode(mode); FAILED(hr)) return hr;
  if ((mode & 3) == STGM_READ) return STG_E_INVALIDFLAG;
  OFSTRUCT of{};
  // Without STGM_CREATE an existing file is refused; with it, _lcreat cuts that file to nothing.
  if (!(mode & STGM_CREATE) && OpenFile(name, &of, OF_EXIST) != HFILE_ERROR)
    return STG_E_FILEALREADYEXISTS;
  HFILE made = _lcreat(name, 0);
  if (made == HFILE_ERROR) return OpenError(DosLastError());
  // _lcreat takes no share mode, so the file is closed and opened again with the one the caller
  // asked for.
  _lclose(made);
  std::shared_ptr<Document> doc;
  if (HRESULT hr = OpenFileFor(name, mode, &doc); FAILED(hr)) return hr;
  doc->rootTime = Now();
  // Writes a container with no elements, so the new file can be parsed from the start.
  if (HRESULT hr = doc->Flush(); FAILED(hr)) return hr;
  *out = NewStorage(std::move(doc), kRoot, mode);
  return S_OK;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(0, "StgOpenStorage", StgOpenStorage, "lspdpdp")
WIN16_EXPORT(0, "StgCreateDocfile", StgCreateDocfile, "lsddp")
WIN16_EXPORTS_END
