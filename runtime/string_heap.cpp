// The per-run string heap: one moveable global block (its handle is its
// selector) that starts with a private copy of the constants block, then a
// heap of blocks named by 16-bit handles.
//
// The block allocator is the runtime's own. The segment is taken at its
// full 64 KB at once and stays locked for the run, so the heap "grows"
// within it by moving its limit; nothing ever moves, and an address handed
// out by a lock stays valid until the heap is freed. A block is a 4-byte
// header {size, tag} followed by its data; its handle is the offset of the
// data, so every handle lies at or above the constants size. The
// bookkeeping lives outside the segment (the program can write the
// constants copy), and every handle is checked against a map of live
// block starts before it is used.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime.h"

struct StringHeap {
  HGLOBAL segment = 0;
  uint8_t* base = nullptr;
  uint32_t constSize = 0;
  uint32_t top = 0;    // end of the last block
  uint32_t limit = 0;  // the heap's current size (constants + blocks)
  uint32_t freeBlocks = 0;
  std::vector<uint8_t> live;  // per even offset: 1 used block, 2 free block
};

namespace {

constexpr uint32_t kHeader = 4;
std::vector<std::unique_ptr<StringHeap>> g_heaps;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t((v >> 8) & 0xFF);
}

// Block header at `start`: data size, and the lock count.
uint32_t BlockSize(const StringHeap& h, uint32_t start) { return Get16(h.base + start); }

uint32_t Round(uint32_t n) { return (n + 1u) & ~1u; }

void MakeBlock(StringHeap& h, uint32_t start, uint32_t size, bool used) {
  Put16(h.base + start, size);
  Put16(h.base + start + 2, 0);
  h.live[start / 2] = used ? 1 : 2;
  if (!used) ++h.freeBlocks;
}

// A start of a used block from a handle, or 0.
uint32_t UsedStart(const StringHeap& h, WORD handle) {
  uint32_t start = uint32_t(handle) - kHeader;
  if (handle < h.constSize + kHeader || (handle & 1u) != 0 || start >= h.top) return 0;
  return h.live[start / 2] == 1 ? start : 0;
}

// Merges the free block at `start` with the free blocks after it.
void MergeFollowing(StringHeap& h, uint32_t start) {
  for (;;) {
    uint32_t next = start + kHeader + BlockSize(h, start);
    if (next >= h.top || h.live[next / 2] != 2) return;
    uint32_t merged = BlockSize(h, start) + kHeader + BlockSize(h, next);
    if (merged > 0xFFFF) return;
    h.live[next / 2] = 0;
    --h.freeBlocks;
    Put16(h.base + start, merged);
  }
}

}  // namespace

StringHeap* FindStringHeap(HGLOBAL heap) {
  if (heap == 0) return nullptr;
  for (auto& h : g_heaps)
    if (h->segment == heap) return h.get();
  return nullptr;
}

HGLOBAL CreateStringHeap(HGLOBAL constants) {
  uint32_t constSize = 16;
  const uint8_t* src = nullptr;
  if (constants != 0) {
    constSize = GlobalSize(constants) & 0xFFFF;
    src = static_cast<const uint8_t*>(GlobalLock(constants));
    if (src == nullptr) return 0;
  }
  auto unlock = [&]() {
    if (constants != 0) GlobalUnlock(constants);
  };
  if (constSize < 16 || (constSize & 1u) != 0 || constSize + kHeapGrowth > kHeapLimit) {
    unlock();
    return 0;
  }
  HGLOBAL seg = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHeapLimit);
  uint8_t* base = seg != 0 ? static_cast<uint8_t*>(GlobalLock(seg)) : nullptr;
  if (base == nullptr) {
    if (seg != 0) GlobalFree(seg);
    unlock();
    return 0;
  }
  if (src != nullptr) std::memcpy(base, src, constSize);
  unlock();
  auto h = std::make_unique<StringHeap>();
  h->segment = seg;
  h->base = base;
  h->constSize = constSize;
  h->top = constSize;
  h->limit = constSize + kHeapGrowth;
  h->live.assign(kHeapLimit / 2, 0);
  g_heaps.push_back(std::move(h));
  return seg;
}

void FreeStringHeap(HGLOBAL heap) {
  auto it = std::find_if(g_heaps.begin(), g_heaps.end(),
                         [&](const std::unique_ptr<StringHeap>& h) { return h->segment == heap; });
  if (it == g_heaps.end()) return;
  GlobalUnlock(heap);
  GlobalFree(heap);
  g_heaps.erase(it);
}

uint8_t* StrHeapBase(HGLOBAL heap) {
  StringHeap* h = FindStringHeap(heap);
  return h != nullptr ? h->base : nullptr;
}

uint16_t StrHeapConstSize(HGLOBAL heap) {
  StringHeap* h = FindStringHeap(heap);
  return h != nullptr ? uint16_t(h->constSize) : 0;
}

WORD StrHeapAlloc(HGLOBAL heap, UINT size) {
  StringHeap* hp = FindStringHeap(heap);
  if (hp == nullptr) return 0;
  StringHeap& h = *hp;
  uint32_t need = Round(size);
  if (need > 0xFFFF - kHeader) return 0;
  // First fit among the free blocks.
  if (h.freeBlocks != 0) {
    for (uint32_t at = h.constSize; at < h.top; at += kHeader + BlockSize(h, at)) {
      if (h.live[at / 2] != 2) continue;
      MergeFollowing(h, at);
      uint32_t have = BlockSize(h, at);
      if (have < need) continue;
      --h.freeBlocks;
      if (have - need >= kHeader + 2) {
        MakeBlock(h, at, need, true);
        MakeBlock(h, at + kHeader + need, have - need - kHeader, false);
      } else {
        MakeBlock(h, at, have, true);
      }
      std::memset(h.base + at + kHeader, 0, BlockSize(h, at));
      return WORD(at + kHeader);
    }
  }
  uint32_t at = h.top;
  uint32_t end = at + kHeader + need;
  // The handle itself must fit in 16 bits and the block in the segment.
  if (end > kHeapLimit || at + kHeader > 0xFFFF) return 0;
  while (h.limit < end) h.limit = std::min(kHeapLimit, h.limit + kHeapGrowth);
  MakeBlock(h, at, need, true);
  std::memset(h.base + at + kHeader, 0, need);
  h.top = end;
  return WORD(at + kHeader);
}

void StrHeapFree(HGLOBAL heap, WORD handle) {
  StringHeap* h = FindStringHeap(heap);
  if (h == nullptr) return;
  uint32_t start = UsedStart(*h, handle);
  if (start == 0) return;
  h->live[start / 2] = 2;
  ++h->freeBlocks;
  MergeFollowing(*h, start);
  // A free block at the end gives its room back to the top.
  uint32_t end = start + kHeader + BlockSize(*h, start);
  if (end == h->top) {
    h->live[start / 2] = 0;
    --h->freeBlocks;
    h->top = start;
  }
}

void* StrHeapLock(HGLOBAL heap, WORD handle) {
  StringHeap* h = FindStringHeap(heap);
  if (h == nullptr) return nullptr;
  uint32_t start = UsedStart(*h, handle);
  if (start == 0) return nullptr;
  uint8_t* tag = h->base + start + 2;
  Put16(tag, Get16(tag) + 1u);
  return h->base + handle;
}

void StrHeapUnlock(HGLOBAL heap, WORD handle) {
  StringHeap* h = FindStringHeap(heap);
  if (h == nullptr) return;
  uint32_t start = UsedStart(*h, handle);
  if (start == 0) return;
  uint8_t* tag = h->base + start + 2;
  if (Get16(tag) != 0) Put16(tag, Get16(tag) - 1u);
}

UINT StrHeapBlockSize(HGLOBAL heap, WORD handle) {
  StringHeap* h = FindStringHeap(heap);
  if (h == nullptr) return 0;
  uint32_t start = UsedStart(*h, handle);
  return start == 0 ? 0 : UINT(BlockSize(*h, start));
}

WORD StrHeapReAlloc(HGLOBAL heap, WORD handle, UINT size) {
  StringHeap* h = FindStringHeap(heap);
  if (h == nullptr) return 0;
  uint32_t start = UsedStart(*h, handle);
  if (start == 0) return 0;
  uint32_t old = BlockSize(*h, start);
  uint32_t need = Round(size);
  if (need > 0xFFFF - kHeader) return 0;
  if (need <= old) return handle;
  // The last block grows in place.
  if (start + kHeader + old == h->top && start + kHeader + need <= kHeapLimit) {
    Put16(h->base + start, need);
    h->top = start + kHeader + need;
    while (h->limit < h->top) h->limit = std::min(kHeapLimit, h->limit + kHeapGrowth);
    return handle;
  }
  WORD fresh = StrHeapAlloc(heap, size);
  if (fresh == 0) return 0;
  std::memcpy(h->base + fresh, h->base + handle, old);
  StrHeapFree(heap, handle);
  return fresh;
}
