// The file information record: its layout at creation, the size rules
// between engine and modules, and the engine's shareable blocks.
#include <cstring>

#include "viewer_fixture.h"

namespace {

using vwrtest::Host;
using vwrtest::Session;

// Works on the record behind a display window directly, through the calls that create, copy,
// resize, unlock and destroy it, without opening a file. Two size words and the window's version
// word settle how much is copied: normally the smaller size counts, while version 0 fixes 399
// bytes. Creation leaves the record's size word at 0, so the copy tests first give it a size and a
// recognisable path through Versioned. The window words lead back to the block, which is why
// resizing has to keep its selector. Global handles taken beforehand show afterwards whether a
// block was really freed.
TEST(ViewerRecord, CreationLaysOutTheRecordAndTheWindowWords) {
  Session s;
  Host h(s);
  HWND w = h.Display();
  h.Run([&] {
    VwrFILEINFO* r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->signature, "VwrFILEINFO2");
    EXPECT_EQ(+r->size, 0) << "the size word waits for the modules";
    EXPECT_EQ(+r->vioxRecord.size, 30);
    EXPECT_EQ(std::memcmp(r->vioxRecord.signature, "VIOX", 4), 0);
    // The record's far pointer leads to the VIOX inside the same block, so it has to be kept right
    // if the block ever moves.
    EXPECT_EQ(PointerFromFar(r->viox, sizeof(VIOX)), &r->vioxRecord);
    EXPECT_EQ(+r->font.lfHeight, 15);
    EXPECT_EQ(+r->font.lfWeight, 400);
    // Fixed pitch and the modern family.
    EXPECT_EQ(+r->font.lfPitchAndFamily, 0x31);
    EXPECT_STREQ(r->font.lfFaceName, "Courier");
    EXPECT_EQ(GetWindowWord(w, VWRW_SELF), w);
    EXPECT_EQ(GetWindowWord(w, VWRW_VERSION), 7);
    // The window long holds the record's far address; turned back into a pointer it is the same
    // record the call returned.
    EXPECT_EQ(PointerFromFar(DWORD(GetWindowLong(w, VWRW_RECORD)), VWRFILEINFO_BLOCK), r);
    char cls[40] = {};
    GetClassName(HWND(GetWindowWord(w, VWRW_PARSER)), cls, sizeof cls);
    EXPECT_STREQ(cls, VWR_PARSER_CLASS);
  });
}

// A versioned window whose record understands 469 bytes.
VwrFILEINFO* Versioned(HWND w) {
  VwrFILEINFO* r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
  // Stands in for what a module would do. With the 0 left by creation the smaller of the two sizes
  // would be 0.
  r->size = VWRFILEINFO_SIZE;
  // A filling that is neither zero nor 0xEE, so bytes copied from the record stand out in the
  // caller's buffer.
  std::memset(r->path, 'P', sizeof r->path - 1);
  return r;
}

TEST(ViewerRecord, GetCopiesByTheSmallerSizeWord) {
  // For version 7 and a caller's size of 500 against the record's 469, 469 bytes are copied, bytes
  // 469 to 499 are zeroed and the size word becomes 469. For version 0 the caller's 100 is
  // ignored: 399 bytes arrive, the record's own size word among them, hence 469 afterwards.
  struct Case {
    WORD version, callerSize;
    size_t copied, zeroedTo;
    WORD sizeAfter;
  } cases[] = {
      {7, 469, 469, 0, 469},
      {7, 449, 449, 0, 449},
      {7, 500, 469, 500, 469},
      // Version 0: exactly 399 bytes whatever the size words say.
      {0, 100, 399, 0, 469},
      {0, 600, 399, 0, 469},
  };
  Session s;
  Host h(s);
  HWND w = h.Display();
  h.Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.callerSize);
      // Sets the size word anew, so no case depends on what the one before left there.
      VwrFILEINFO* r = Versioned(w);
      SetWindowWord(w, VWRW_VERSION, c.version);
      // Longer than the largest size tried, 600, so that a write beyond the expected end lands in
      // the filling and is seen.
      std::vector<BYTE> out(700, 0xEE);
      std::memcpy(out.data(), &c.callerSize, 2);
      ASSERT_EQ(VWRFILEINFOGET(w, out.data()), 0);
      WORD size;
      std::memcpy(&size, out.data(), 2);
      EXPECT_EQ(size, c.sizeAfter);
      // Starts at byte 2 because the size word has its own rule and was checked just above.
      EXPECT_EQ(std::memcmp(out.data() + 2, reinterpret_cast<BYTE*>(r) + 2, c.copied - 2), 0);
      for (size_t i = c.copied; i < c.zeroedTo; ++i) ASSERT_EQ(out[i], 0) << i;
      // The first byte after the copied and zeroed part: 500 in the third case, otherwise the
      // copied length itself.
      EXPECT_EQ(out[std::max(c.copied, c.zeroedTo)], 0xEE) << "nothing written past it";
    }
  });
}

TEST(ViewerRecord, SetCopiesByTheSmallerSizeWordAndGrowsTheBlock) {
  Session s;
  Host h(s);
  HWND w = h.Display();
  h.Run([&] {
    // 449 against 469: 449 bytes in, both size words 449, the rest kept.
    VwrFILEINFO* r = Versioned(w);
    // This field lies beyond the first 449 bytes. Had more been copied, it would hold the x
    // filling instead.
    r->vioxRecord.hostValue1 = 0x1234;
    std::vector<BYTE> in(700, 'x');
    WORD n = 449;
    std::memcpy(in.data(), &n, 2);
    ASSERT_EQ(VWRFILEINFOSET(w, in.data()), 0);
    r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
    EXPECT_EQ(+r->size, 449);
    EXPECT_EQ(r->path[0], 'x');
    EXPECT_EQ(+r->vioxRecord.hostValue1, 0x1234u);
    std::memcpy(&n, in.data(), 2);
    EXPECT_EQ(n, 449);
    // 600 against 469: the block grows to 600, 469 bytes come in.
    r = Versioned(w);
    n = 600;
    std::memcpy(in.data(), &n, 2);
    ASSERT_EQ(VWRFILEINFOSET(w, in.data()), 0);
    r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
    // At least 600, since a global block may be rounded up.
    EXPECT_GE(GlobalSize(GlobalPtrHandle(r)), 600u);
    EXPECT_EQ(+r->size, 469);
    // Version 0: 399 bytes, the font after them untouched.
    r = Versioned(w);
    // The copy before this one ran past 399 bytes and overwrote the font, so the name is set again
    // before testing that version 0 leaves it alone.
    std::strcpy(r->font.lfFaceName, "Courier");
    SetWindowWord(w, VWRW_VERSION, 0);
    // n is still 600; version 0 pays no heed to it.
    std::memcpy(in.data(), &n, 2);
    ASSERT_EQ(VWRFILEINFOSET(w, in.data()), 0);
    r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
    EXPECT_EQ(r->path[0], 'x');
    EXPECT_STREQ(r->font.lfFaceName, "Courier");
  });
}

TEST(ViewerRecord, GetNewLowersTheSizeWordAndKeepsTheSelectorWhenGrowing) {
  Session s;
  Host h(s);
  HWND w = h.Display();
  h.Run([&] {
    VwrFILEINFO* r = Versioned(w);
    DWORD far = FarPtrFromPointer(r);
    // Asking for less lowers the record's size word for good, as the next line shows.
    EXPECT_EQ(VWRFILEINFOGETNEW(w, 100)->size, 100);
    EXPECT_EQ(VWRFILEINFOGETNEW(w, 469)->size, 100) << "asking more never raises it";
    r = VWRFILEINFOGETNEW(w, 4000);
    ASSERT_NE(r, nullptr);
    EXPECT_GE(GlobalSize(GlobalPtrHandle(r)), 4000u);
    // Only the selector is compared, because the window finds its record by it; the address may
    // change.
    EXPECT_EQ(SELECTOROF(FarPtrFromPointer(r)), SELECTOROF(far));
    EXPECT_EQ(PointerFromFar(r->viox, sizeof(VIOX)), &r->vioxRecord) << "the VIOX pointer holds";
    // Unlocked and found again by its selector.
    VWRFILEINFOTERMINATE(w);
    // Only the locked address is forgotten. The selector word stays, and through it the next call
    // finds the same record.
    EXPECT_EQ(GetWindowLong(w, VWRW_RECORD), 0);
    EXPECT_EQ(VWRFILEINFOGETNEW(w, 469), r);
  });
}

TEST(ViewerRecord, AWindowWithoutARecordIsReported) {
  Session s;
  Host h(s);
  h.Run([&] {
    BYTE buffer[469] = {};
    EXPECT_EQ(VWRFILEINFOGET(h.frame, buffer), 0xC008);
    EXPECT_EQ(VWRFILEINFOSET(h.frame, buffer), 0xC008);
    // Returns null without a report, which is why four calls leave only three boxes.
    EXPECT_EQ(VWRFILEINFOGETNEW(h.frame, 469), nullptr);
    EXPECT_EQ(VWRFILEINFOCREATE(HWND(0x7777)), 0xC21E);
  });
  EXPECT_EQ(h.Boxes(),
            (std::vector<std::string>{"Viewer:  Unable to obtain file viewing information.",
                                      "Viewer:  Unable to obtain file viewing information.",
                                      "Invalid window handle found."}));
}

TEST(ViewerRecord, DestroyFreesTheDataBlockCopyAndTheRecord) {
  Session s;
  Host h(s);
  HWND w = h.Display();
  h.Run([&] {
    VwrFILEINFO* r = VWRFILEINFOGETNEW(w, 469);
    void* copy = VWR_MEMALLOC(16);
    r->vioxRecord.dataBlock = FarPtrFromPointer(copy);
    // Both handles are taken before the destroy, as the pointers cannot be asked about their
    // blocks afterwards.
    HGLOBAL copyBlock = GlobalPtrHandle(copy), record = GlobalPtrHandle(r);
    EXPECT_EQ(VWRFILEINFODESTROY(w), 0);
    EXPECT_EQ(GlobalSize(copyBlock), 0u);
    EXPECT_EQ(GlobalSize(record), 0u);
    // Unlike after a terminate, the selector is cleared too, so the next call gives null and does
    // not reach for the freed block.
    EXPECT_EQ(GetWindowWord(w, VWRW_SELECTOR), 0);
    EXPECT_EQ(VWRFILEINFOGETNEW(w, 469), nullptr);
  });
}

TEST(ViewerMemory, BlocksAreZeroedAndOutliveTheTaskThatAskedForThem) {
  Session s;
  Host h(s);
  void* block = nullptr;
  HTASK other =
      s.StartTask("OTHER", "C:\\QORVIN\\OTHER.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
        block = VWR_MEMALLOC(100);
        return 0;
      });
  // The task that allocated the block has ended before the block is looked at.
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(other); }, 5000));
  ASSERT_NE(block, nullptr);
  h.Run([&] {
    HGLOBAL hb = GlobalPtrHandle(block);
    ASSERT_GE(GlobalSize(hb), 100u) << "the block belongs to the engine";
    auto* p = static_cast<BYTE*>(block);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
    std::memset(p, 0xAB, 100);
    DWORD far = FarPtrFromPointer(p);
    // Grows past 64 KB: the selector stays, the old 100 bytes are kept and the new part is zeroed
    // from byte 100 to the last.
    p = static_cast<BYTE*>(VWR_MEMREALLOC(p, 70000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SELECTOROF(FarPtrFromPointer(p)), SELECTOROF(far));
    EXPECT_EQ(p[99], 0xAB);
    EXPECT_EQ(p[100], 0);
    EXPECT_EQ(p[69999], 0);
    EXPECT_EQ(VWR_MEMFREE(p), 0);
    EXPECT_EQ(GlobalSize(hb), 0u);
  });
}

}  // namespace
