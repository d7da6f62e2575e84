// Buffers, line records and the block sub-allocator, run inside a task.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "wbedit.h"
#include "win16/faults.h"
#include "win16/testing.h"

namespace {

// Copies a field out of a packed record (which may lie at any offset)
// before gtest binds a reference to it.
template <typename T>
T Copy(T value) {
  return value;
}

using win16::testing::Session;

// Runs `body` in a task of its own and waits for it to end.
void InTask(const std::function<void()>& body) {
  Session s;
  HTASK t =
      s.StartTask("BUFTEST", "C:\\QORVIN\\BUFTEST.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
        body();
        return 1;
      });
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 60000));
  EXPECT_EQ(s.ExitCode(t), 1);
  EXPECT_TRUE(s.Failures().empty());
}

uint16_t PieceSize(const FREEPIECE* p) {
  FREEPIECE f;
  std::memcpy(&f, p, sizeof(f));
  return f.size;
}

std::vector<uint16_t> FreeSizes(const BUFFERRECORD* b) {
  std::vector<uint16_t> sizes;
  for (const FREEPIECE* p = b->freeList; p;) {
    FREEPIECE f;
    std::memcpy(&f, p, sizeof(f));
    sizes.push_back(f.size);
    p = f.next;
  }
  return sizes;
}

int ChainLength(const BUFFERRECORD* b) {
  int n = 0;
  for (const XALLOCBLOCK* x = b->blockChain; x;) {
    XALLOCBLOCK h;
    std::memcpy(&h, x, sizeof(h));
    ++n;
    x = h.older;
  }
  return n;
}

XALLOCBLOCK Newest(const BUFFERRECORD* b) {
  XALLOCBLOCK h{};
  std::memcpy(&h, b->blockChain, sizeof(h));
  return h;
}

TEST(SubAllocator, HandsOutPiecesInOrderAndGrowsByBlocks) {
  InTask([] {
    BUFFERRECORD* b = AllocBuffer();
    ASSERT_NE(b, nullptr);
    // Odd sizes put the next piece at an odd offset: records there are
    // reached byte-wise only.
    auto* p1 = static_cast<uint8_t*>(xalloc(b, 7));
    auto* p2 = static_cast<uint8_t*>(xalloc(b, sizeof(LINERECORD)));
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p2, p1 + 7);
    EXPECT_EQ(ChainLength(b), 1);
    EXPECT_EQ(Newest(b).usable, 16384);
    EXPECT_EQ(Newest(b).used, 7 + sizeof(LINERECORD));
    // A record at an odd address is written and read through its fields.
    auto* line = reinterpret_cast<LINERECORD*>(p2);
    line->index = 12345;
    line->textLength = 3;
    EXPECT_EQ(Copy(line->index), 12345u);
    // What no longer fits starts a new block; the old block's tail is lost.
    void* big = xalloc(b, 16384 - 10);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(ChainLength(b), 2);
    EXPECT_EQ(Newest(b).used, 16384 - 10);
    // A request above 16 KB gets a block of its size rounded up to 16.
    ASSERT_NE(xalloc(b, 20001), nullptr);
    EXPECT_EQ(ChainLength(b), 3);
    EXPECT_EQ(Newest(b).usable, 20016);
    FreeAllSubBlocks(b);
    EXPECT_EQ(Copy(b->blockChain), nullptr);
    EXPECT_EQ(Copy(b->freeList), nullptr);
    FreeBufferBlock(b);
  });
}

TEST(SubAllocator, FreeListKeepsSizeOrderAndReusesPieces) {
  InTask([] {
    BUFFERRECORD* b = AllocBuffer();
    ASSERT_NE(b, nullptr);
    // The split and drop rules are measured in line records: a smaller
    // piece could not hold one.
    constexpr uint16_t L = sizeof(LINERECORD);
    void* a2 = xalloc(b, 2 * L);
    void* small = xalloc(b, L - 1);
    void* a3 = xalloc(b, 3 * L);
    void* b2 = xalloc(b, 2 * L);
    void* a1 = xalloc(b, L + 10);
    FreeSubBlock(b, a2, 2 * L);
    FreeSubBlock(b, small, L - 1);  // too small: dropped
    FreeSubBlock(b, a3, 3 * L);
    FreeSubBlock(b, a1, L + 10);
    FreeSubBlock(b, b2, 2 * L);  // newest of equal sizes first
    EXPECT_EQ(FreeSizes(b), (std::vector<uint16_t>{3 * L, 2 * L, 2 * L, L + 10}));
    FREEPIECE head;
    std::memcpy(&head, b->freeList, sizeof(head));
    EXPECT_EQ(static_cast<void*>(head.next), b2);

    // Exact fit: that piece and nothing else.
    EXPECT_EQ(xalloc(b, L + 10), a1);
    EXPECT_EQ(FreeSizes(b), (std::vector<uint16_t>{3 * L, 2 * L, 2 * L}));
    // The smallest piece that fits (of equal ones the last, the oldest);
    // one line record spare is handed out whole.
    EXPECT_EQ(xalloc(b, L), a2);
    EXPECT_EQ(FreeSizes(b), (std::vector<uint16_t>{3 * L, 2 * L}));
    EXPECT_EQ(xalloc(b, 2 * L - 1), b2);
    EXPECT_EQ(FreeSizes(b), (std::vector<uint16_t>{3 * L}));
    // One byte more than a line record spare: the tail goes back.
    EXPECT_EQ(xalloc(b, 2 * L - 1), a3);
    EXPECT_EQ(FreeSizes(b), (std::vector<uint16_t>{L + 1}));
    EXPECT_EQ(PieceSize(b->freeList), L + 1);
    EXPECT_EQ(static_cast<void*>(b->freeList), static_cast<uint8_t*>(a3) + 2 * L - 1);
    // Nothing large enough: from the block.
    XALLOCBLOCK before = Newest(b);
    void* fresh = xalloc(b, L + 2);
    EXPECT_EQ(Newest(b).used, before.used + L + 2);
    EXPECT_NE(fresh, nullptr);
    FreeAllSubBlocks(b);
    FreeBufferBlock(b);
  });
}

TEST(SubAllocator, RefusesSizesTheBlockHeaderCannotHold) {
  InTask([] {
    BUFFERRECORD* b = AllocBuffer();
    ASSERT_NE(b, nullptr);
    struct Case {
      uint32_t size;
      bool fits;
    } cases[] = {{65520, true}, {65521, false}, {70000, false}, {0x10010, false}};
    for (const Case& c : cases) {
      XALLOCBLOCK* chain = b->blockChain;
      void* p = xalloc(b, c.size);
      EXPECT_EQ(p != nullptr, c.fits) << c.size;
      if (!c.fits) {
        EXPECT_EQ(Copy(b->blockChain), chain) << c.size;  // buffer unchanged
      }
      EXPECT_EQ(AddSubBlock(b, c.size) == 1, c.fits) << c.size;
      if (c.fits) {
        EXPECT_EQ(Newest(b).usable, c.size);
      }
    }
    FreeAllSubBlocks(b);
    FreeBufferBlock(b);
  });
}

TEST(SubAllocator, FailedBlockAllocationLeavesBufferAlone) {
  InTask([] {
    BUFFERRECORD* b = AllocBuffer();
    ASSERT_NE(b, nullptr);
    win16::InjectFailure("GlobalAlloc");
    EXPECT_EQ(xalloc(b, 100), nullptr);
    EXPECT_EQ(Copy(b->blockChain), nullptr);
    EXPECT_NE(xalloc(b, 100), nullptr);
    FreeAllSubBlocks(b);
    FreeBufferBlock(b);
  });
}

// A current buffer with `n` lines built from the sub-allocator.
BUFFERRECORD* BufferWithLines(uint32_t n) {
  EditorState& a = App();
  BUFFERRECORD* b = InitBuffer(AllocBuffer());
  LINERECORD* prev = nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    LINERECORD* l = NewEmptyLine(b);
    if (l == nullptr) return nullptr;
    l->index = 0xFFFFFFFF;
    l->previous = prev;
    if (prev)
      prev->next = l;
    else
      b->firstLine = l;
    prev = l;
  }
  a.currentBuffer = b;
  return b;
}

TEST(Lines, RenumberAndLookUpByIndex) {
  InTask([] {
    BUFFERRECORD* b = BufferWithLines(5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RenumberLines(), 5u);
    EXPECT_EQ(Copy(b->lineCount), 5u);
    uint32_t expect = 0;
    for (LINERECORD* l = b->firstLine; l; l = l->next) EXPECT_EQ(Copy(l->index), expect++);
    EXPECT_EQ(LineByIndex(0), b->firstLine);
    ASSERT_NE(LineByIndex(4), nullptr);
    EXPECT_EQ(Copy(LineByIndex(4)->index), 4u);
    EXPECT_EQ(Copy(LineByIndex(4)->next), nullptr);
    EXPECT_EQ(LineByIndex(5), nullptr);
    EXPECT_EQ(LineByIndex(1000), nullptr);
    // An empty line: both lengths 0, a text piece of its own.
    EXPECT_EQ(Copy(b->firstLine->textLength), 0);
    EXPECT_EQ(Copy(b->firstLine->storedLength), 0);
    EXPECT_NE(Copy(b->firstLine->text), nullptr);
    FreeBuffer(b);
    FreeBufferBlock(b);
  });
}

TEST(ScrollRange, MaximumAndPositionShiftTogether) {
  struct Case {
    uint32_t count, top;
    int16_t maximum, position;
  } cases[] = {
      {0, 0, 32767, 0},
      {1, 0, 1, 0},
      {32767, 32000, 32767, 32000},
      {32768, 32767, 16384, 16383},
      {70000, 69999, 17500, 17499},
      {70000, 4, 17500, 1},
      {0xFFFFFFFF, 0xFFFFFFFF, 32767, 32767},
  };
  for (const Case& c : cases) {
    int16_t maximum = -1, position = -1;
    ScaleScrollRange(c.count, c.top, &maximum, &position);
    EXPECT_EQ(maximum, c.maximum) << c.count;
    EXPECT_EQ(position, c.position) << c.count << " " << c.top;
  }
}

TEST(ScrollRange, SeventyThousandLinesOnAView) {
  Session s;
  HTASK t =
      s.StartTask("BUFTEST", "C:\\QORVIN\\BUFTEST.EXE", [&](HINSTANCE hi, HINSTANCE, char*, int) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = hi;
        wc.lpszClassName = "ScrollHost";
        RegisterClass(&wc);
        HWND w = CreateWindow("ScrollHost", "", WS_OVERLAPPED | WS_VSCROLL, 0, 0, 200, 200, 0, 0,
                              hi, nullptr);
        BUFFERRECORD* b = BufferWithLines(70000);
        if (b == nullptr || w == 0) return 0;
        RenumberLines();
        VIEWRECORD v{};
        v.window = w;
        v.buffer = b;
        v.topLine = LineByIndex(40000);
        v.dirty = VIEW_VSCROLL;
        App().currentView = &v;
        SetVScrollRange();
        int16_t lo = -1, hi2 = -1;
        GetScrollRange(w, SB_VERT, &lo, &hi2);
        int ok = lo == 0 && hi2 == 17500 && GetScrollPos(w, SB_VERT) == 10000 && v.dirty == 0;
        App().currentView = nullptr;
        FreeBuffer(b);
        FreeBufferBlock(b);
        return ok ? 1 : 2;
      });
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 60000));
  EXPECT_EQ(s.ExitCode(t), 1);
}

TEST(Buffers, InitTakesSettingsAndListKeepsCreationOrder) {
  InTask([] {
    EditorState& a = App();
    a.settings.tabWidth = 4;
    a.settings.rightMargin = 70;
    a.settings.autoIndent = 1;
    a.settings.expandTabs = 1;
    a.settings.wordWrap = 1;
    struct Case {
      uint16_t basic;
      uint16_t expectWrap;
    } cases[] = {{0, BUFOPT_WORDWRAP}, {1, 0}};
    std::vector<BUFFERRECORD*> made;
    for (const Case& c : cases) {
      a.basicMode = c.basic;
      BUFFERRECORD* b = InitBuffer(AllocBuffer());
      made.push_back(b);
      EXPECT_EQ(Copy(b->tabWidth), 4);
      EXPECT_EQ(Copy(b->rightMargin), 70);
      EXPECT_EQ(Copy(b->autoIndent), 1);
      EXPECT_EQ(Copy(b->optionFlags), BUFOPT_AUTOINDENT | BUFOPT_EXPANDTABS | c.expectWrap);
      EXPECT_EQ(Copy(b->needsCompile), 1);
    }
    EXPECT_EQ(a.bufferList, made[0]);
    EXPECT_EQ(made[0]->nextBuffer, made[1]);
    a.currentBuffer = made[0];
    FreeBuffer(made[0]);
    EXPECT_EQ(a.bufferList, made[1]);
    EXPECT_EQ(a.currentBuffer, nullptr);
    FreeBufferBlock(made[0]);
    FreeBuffer(made[1]);
    FreeBufferBlock(made[1]);
    EXPECT_EQ(a.bufferList, nullptr);
  });
}

}  // namespace
