// Resources from a module file are outside input: odd but well-formed
// values in them must not lead the loaders astray.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "res/format.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::resfmt::BuildEntry;
using win16::resfmt::Put16;
using win16::resfmt::Put32;
using win16::resfmt::Ref;
using win16::testing::Session;

Ref Id(uint16_t id) { return Ref{true, id, {}}; }

// A 32x32 monochrome cursor image with its hot spot.
std::vector<uint8_t> CursorImage(uint16_t hotX, uint16_t hotY) {
  std::vector<uint8_t> v;
  Put16(v, hotX);
  Put16(v, hotY);
  Put32(v, 40);
  Put32(v, 32);
  Put32(v, 64);  // XOR and AND masks
  Put16(v, 1);
  Put16(v, 1);
  for (int i = 0; i < 6; ++i) Put32(v, 0);
  Put32(v, 0x000000);
  Put32(v, 0xFFFFFF);
  v.resize(v.size() + 2 * 32 * 4, 0);
  return v;
}

// A cursor group: one 14-byte entry per (width, image id).
std::vector<uint8_t> CursorGroup(const std::vector<std::pair<uint16_t, uint16_t>>& entries) {
  std::vector<uint8_t> v;
  Put16(v, 0);
  Put16(v, 2);
  Put16(v, uint32_t(entries.size()));
  for (auto [width, id] : entries) {
    Put16(v, width);
    Put16(v, uint32_t(width) * 2);
    Put16(v, 1);
    Put16(v, 1);
    Put32(v, 4 + 40 + 8 + 256);
    Put16(v, id);
  }
  return v;
}

void RunWithResources(const std::vector<uint8_t>& blob, const std::function<void(HINSTANCE)>& fn) {
  Session s;
  HTASK t = s.StartTask(
      "RESBAD", "C:\\RESBAD.EXE",
      [&](HINSTANCE inst, HINSTANCE, char*, int) {
        fn(inst);
        return 0;
      },
      "", SW_SHOWNORMAL, blob.data(), blob.size());
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
}

// Group entries only describe the images; a width far from the system size
// must still pick one of the group's own images, never a made-up id.
TEST(ResHostile, CursorGroupWithOnlyOversizedEntriesPicksItsOwnImage) {
  struct Case {
    std::vector<std::pair<uint16_t, uint16_t>> group;  // (width, image id)
    bool loads;
  } const cases[] = {
      {{{0xFFFF, 9}, {0x8000, 7}}, true},  // the one closer to 32 wide names image 7
      {{{600, 7}, {0xFFFF, 9}}, true},
      {{{0xFFFF, 7}}, true},
      {{{600, 9}, {0xFFFF, 7}}, false},  // image 9 is missing
  };
  std::vector<BuildEntry> entries = {{Id(1), Id(7), CursorImage(5, 7)}};
  for (size_t i = 0; i < std::size(cases); ++i)
    entries.push_back({Id(12), Id(uint16_t(100 + i)), CursorGroup(cases[i].group)});
  std::vector<uint8_t> blob = win16::resfmt::BuildIndex(entries);
  RunWithResources(blob, [&](HINSTANCE inst) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      HCURSOR c = LoadCursor(inst, MAKEINTRESOURCE(100 + i));
      EXPECT_EQ(c != 0, cases[i].loads) << "group " << i;
      if (c) DestroyCursor(c);
    }
  });
}

}  // namespace
