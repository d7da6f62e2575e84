// The string heap and string values: handles above the constants, zeroed
// blocks, the 64 KB limit, constants used in place, join, copy and compare.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "run_fixture.h"

using namespace rtest;

namespace {

// A run context with only a heap, over a constants block holding "ab" at 18.
struct HeapRun {
  RunContext c;
  HGLOBAL constants = 0;
  WORD ab = 18;
  HeapRun() {
    std::vector<uint8_t> k(32, 0);
    // The word at 30 is the last one of the zeroed 32 bytes, so the entry table holds a single 0.
    k[16] = 30;  // entry table
    // Setting the low byte is enough, as the high byte of the length is already 0. The zero at 22
    // ends the text.
    k[18] = 2;
    k[20] = 'a';
    k[21] = 'b';
    constants = Block(k);
    // The constants must be in place first, because the heap is created over them. `constSize`
    // then marks the border: handles from there on belong to the heap.
    c.hHeap = CreateStringHeap(constants);
    c.constSize = StrHeapConstSize(c.hHeap);
  }
  ~HeapRun() {
    // The heap goes before the constants block it was built over.
    FreeStringHeap(c.hHeap);
    GlobalFree(constants);
  }
  std::string Text(WORD h) {
    const char* p = LockStringValue(&c, h);
    // The copy uses the stored length, so NULs inside the text survive, and it is made while the
    // string is still locked.
    std::string s(p, StringValueLength(p));
    UnlockStringValue(&c, h);
    return s;
  }
};

// Returns the error number of the raise, or 0 when `f` returns normally. It also expects code 1,
// the fatal kind, so it does not suit errors that a script can trap.
int16_t CodeOfRaise(const std::function<void()>& f) {
  try {
    f();
  } catch (const win16::RuntimeUnwind& u) {
    EXPECT_EQ(u.code, 1);
    return u.error;
  }
  return 0;
}

TEST(RuntimeStringHeap, BlocksLimitAndReuse) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    HGLOBAL none = CreateStringHeap(0);
    EXPECT_EQ(StrHeapConstSize(none), 16);
    WORD first = StrHeapAlloc(none, 10);
    EXPECT_GE(first, 16);
    FreeStringHeap(none);

    HeapRun h;
    HGLOBAL heap = h.c.hHeap;
    WORD a = StrHeapAlloc(heap, 100);
    ASSERT_GE(a, h.c.constSize);
    // The bytes are made nonzero so that a later block reusing this memory shows whether it was
    // cleared.
    std::memset(StrHeapLock(heap, a), 0xAB, 100);
    StrHeapUnlock(heap, a);
    WORD b = StrHeapAlloc(heap, 20);
    StrHeapFree(heap, a);
    EXPECT_EQ(StrHeapLock(heap, a), nullptr) << "a freed handle locks nothing";
    WORD c = StrHeapAlloc(heap, 100);
    auto* p = static_cast<uint8_t*>(StrHeapLock(heap, c));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::count(p, p + 100, 0), 100) << "blocks are zero-filled";
    std::memcpy(p, "kept", 4);
    // Growing may move the block, so the returned handle is used from here on and `c` is not.
    WORD grown = StrHeapReAlloc(heap, c, 3000);
    ASSERT_NE(grown, 0);
    EXPECT_EQ(std::memcmp(StrHeapLock(heap, grown), "kept", 4), 0);
    EXPECT_EQ(StrHeapLock(heap, 3), nullptr);
    EXPECT_EQ(StrHeapLock(heap, WORD(b + 2)), nullptr) << "inside a block is no handle";

    // The whole heap, constants included, fits in 64 KB.
    std::vector<WORD> blocks;
    // The constants (32 bytes) and the live blocks of 3000 and 20 bytes leave 62484 of 65536
    // bytes, hence at most 62 blocks. The lower bound of 55 leaves room for the heap's own
    // overhead.
    for (WORD w; (w = StrHeapAlloc(heap, 1000)) != 0;) blocks.push_back(w);
    EXPECT_GE(blocks.size(), 55u);
    EXPECT_LE(blocks.size(), 62u);
    EXPECT_EQ(StrHeapAlloc(heap, 1000), 0);
    StrHeapFree(heap, blocks[3]);
    // The allocation just before failed, so the freed block is the one gap that is large enough
    // and its handle comes back.
    EXPECT_EQ(StrHeapAlloc(heap, 1000), blocks[3]);
  });
}

TEST(RuntimeStringHeap, StringValues) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    HeapRun h;
    RunContext* c = &h.c;
    const char* empty = LockStringValue(c, 0);
    EXPECT_EQ(StringValueLength(empty), 0);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(h.Text(h.ab), "ab");
    FreeStringValue(c, h.ab);
    FreeStringValue(c, 0);
    EXPECT_EQ(h.Text(h.ab), "ab") << "a constant survives a free";

    // An allocated empty string has a handle of its own, unlike handle 0, although both read as
    // "". Copying it gives 0 again.
    WORD allocatedEmpty = CreateStringValue(c, "");
    EXPECT_NE(allocatedEmpty, 0);
    EXPECT_EQ(CopyString(c, allocatedEmpty), 0);
    WORD copy = CopyString(c, h.ab);
    EXPECT_GE(copy, c->constSize);
    EXPECT_EQ(h.Text(copy), "ab");

    // Joins: same handle twice, one side empty, both empty.
    EXPECT_EQ(h.Text(JoinStrings(c, h.ab, h.ab)), "abab");
    EXPECT_EQ(JoinStrings(c, 0, 0), 0);
    // A join with an empty side still makes a new string rather than handing back the other
    // operand's handle.
    WORD one = JoinStrings(c, h.ab, allocatedEmpty);
    EXPECT_NE(one, h.ab);
    EXPECT_EQ(h.Text(one), "ab");
    WORD none = JoinStrings(c, allocatedEmpty, 0);
    EXPECT_NE(none, 0);
    EXPECT_EQ(h.Text(none), "");

    WORD n = AllocStringValue(c, 5);
    EXPECT_EQ(h.Text(n), std::string(5, '\0'));
    // With a length word and a closing NUL this would need 65536 bytes. The failure is answered
    // with 0, not raised.
    EXPECT_EQ(AllocStringValue(c, 65533), 0);

    // A join beyond 64 KB cannot be trapped.
    std::string big(40000, 'x');
    WORD large = CreateStringValue(c, big.c_str());
    ASSERT_NE(large, 0);
    // One string of 40000 bytes fits in the heap, but the 80000 of the join cannot.
    EXPECT_EQ(CodeOfRaise([&] { JoinStrings(c, large, large); }), 301);
    EXPECT_EQ(CodeOfRaise([&] { LockStringValue(c, WORD(large + 2)); }), 1);
  });
}

TEST(RuntimeStringHeap, CompareOrder) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    HeapRun h;
    RunContext* c = &h.c;
    auto s = [&](const char* t) { return CreateStringValue(c, t); };
    // The first argument picks the test: 0 is equal, 1 is greater, 2 is greater or equal. True is
    // -1 and false is 0.
    EXPECT_EQ(CompareStrings(1, c, h.ab, h.ab), 0);
    EXPECT_EQ(CompareStrings(0, c, h.ab, h.ab), -1);
    EXPECT_EQ(CompareStrings(2, c, h.ab, h.ab), -1);
    struct Case {
      const char* a;
      const char* b;
      int order;  // a against b
    };
    // Bytes compare as unsigned: 0xE9 is 233 and sorts after "z" (122), where a signed char would
    // be -23 and sort before it. A text that is the start of another sorts first.
    const Case cases[] = {{"abc", "abd", -1}, {"ab", "abc", -1},   {"B", "a", -1},
                          {"\xE9", "z", 1},   {"\x80", "\x7F", 1}, {"", "a", -1},
                          {"same", "same", 0}};
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.a << " / " << k.b);
      WORD a = s(k.a);
      WORD b = s(k.b);
      EXPECT_EQ(CompareStrings(0, c, a, b), k.order == 0 ? -1 : 0);
      EXPECT_EQ(CompareStrings(1, c, a, b), k.order > 0 ? -1 : 0);
      EXPECT_EQ(CompareStrings(2, c, a, b), k.order >= 0 ? -1 : 0);
    }
    EXPECT_EQ(CompareStrings(0, c, 0, s("")), -1) << "both read as empty";
  });
}

}  // namespace
