// IStream over one stream element of an open compound file.
#include <cstring>
#include <limits>

#include "../ole_object.h"
#include "storage_internal.h"

namespace storage {
namespace {

// Gives IStream access to one stream element of a shared Document. Each object keeps only its own
// position, mode and the element's index; the bytes live in the Document, which the shared pointer
// keeps alive as long as the stream. Write and SetSize check the mode and the size limit, change
// the bytes in memory, stamp the time and then flush the whole container.
class Stream final : public OleObject<IStream> {
 public:
  Stream(std::shared_ptr<Document> doc, uint16_t index, DWORD mode)
      : OleObject(IID_IStream), doc_(std::move(doc)), index_(index), mode_(mode) {
    // Marks the element as in use for exactly this object's lifetime; the destructor clears the
    // flag.
    Self().open = true;
  }
  ~Stream() override { Self().open = false; }

  HRESULT Read(void* buffer, ULONG count, ULONG* done) override {
    if (done) *done = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    const std::vector<uint8_t>& data = Self().data;
    // A position at or past the end gives 0, which also keeps the unsigned subtraction from
    // wrapping. With 100 bytes, position 90 and count 20, n is 10; a short or empty read is still
    // S_OK.
    uint64_t n = position_ < data.size() ? data.size() - position_ : 0;
    if (n > count) n = count;
    if (n) std::memcpy(buffer, data.data() + position_, size_t(n));
    position_ += n;
    if (done) *done = ULONG(n);
    return S_OK;
  }

  HRESULT Write(const void* buffer, ULONG count, ULONG* done) override {
    if (done) *done = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    // The low two bits of the mode hold the access, and STGM_READ is 0 there.
    if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
    // Seek may leave the position beyond kMaxFile, so that is tested before the subtraction.
    if (position_ > kMaxFile || count > kMaxFile - position_) return STG_E_MEDIUMFULL;
    std::vector<uint8_t>& data = Self().data;
    const size_t end = size_t(position_) + count;
    // Writing past the end fills the gap with zeros: size 4, position 10 and count 2 give size 12,
    // with bytes 4 to 9 zero.
    if (end > data.size()) data.resize(end, 0);
    if (count) std::memcpy(data.data() + position_, buffer, count);
    Self().mtime = Now();
    HRESULT hr = doc_->Flush();
    if (FAILED(hr)) return hr;
    // Moves only after a successful flush, so a failed call leaves the position and reports 0
    // bytes done.
    position_ = end;
    if (done) *done = count;
    return S_OK;
  }

  HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition) override {
    int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET:
        base = 0;
        break;
      case STREAM_SEEK_CUR:
        base = int64_t(position_);
        break;
      case STREAM_SEEK_END:
        base = int64_t(Self().data.size());
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    // Before the start, or past what 64 bits hold: refused, nothing moves.
    if (move < -base || move > std::numeric_limits<int64_t>::max() - base)
      return STG_E_INVALIDFUNCTION;
    // May lie past the end without growing the stream. From base 10, a move of -10 lands on 0.
    position_ = uint64_t(base + move);
    if (newPosition) *newPosition = position_;
    return S_OK;
  }

  HRESULT SetSize(uint64_t size) override {
    if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
    if (size > kMaxFile) return STG_E_MEDIUMFULL;
    // Growth is zero-filled. The position stays put even when it now lies past the end.
    Self().data.resize(size_t(size), 0);
    Self().mtime = Now();
    return doc_->Flush();
  }

  HRESULT Stat(STATSTG* out, DWORD flags) override {
    return StatOf(*doc_, index_, mode_, flags, out);
  }

  HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override { return E_NOTIMPL; }
  // Nothing is left to commit, since Write and SetSize flush at once.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(uint64_t, uint64_t, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(uint64_t, uint64_t, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT Clone(IStream** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  // Looked up by index on each use, as a pointer would dangle once the elements vector
  // reallocates.
  Element& Self() { return doc_->elements[index_]; }

  std::shared_ptr<Document> doc_;
  uint16_t index_;
  DWORD mode_;
  uint64_t position_ = 0;
};

}  // namespace

IStream* NewStream(std::shared_ptr<Document> doc, uint16_t index, DWORD mode) {
  return new Stream(std::move(doc), index, mode);
}

}  // namespace storage
