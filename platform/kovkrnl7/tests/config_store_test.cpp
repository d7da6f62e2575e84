// The configuration store: blocks by id in the stand-in's own file, read
// back whole or cut to the caller's buffer, replaced without losing the
// others; and the two texts of the viewer's captions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kovkrnl7.h"
#include "win16/faults.h"
#include "win16/testing.h"

namespace {

using win16::testing::Session;

WORD Write(WORD id, const std::string& bytes) {
  std::string copy = bytes;
  KOVCONFIGBLOCK b{id, 0, WORD(copy.size()), copy.data(), 0};
  return KovKrnlConfigBlockWrite(&b);
}

// Reads into a buffer of `size` bytes filled with 'x' first.
WORD Read(WORD id, size_t size, std::string* out) {
  out->assign(size, 'x');
  KOVCONFIGBLOCK b{id, 0, WORD(size), out->data(), 0};
  return KovKrnlConfigBlockRead(&b);
}

TEST(KovKrnlConfigStore, BlocksRoundTripByIdAndAreCutOrPaddedToTheBuffer) {
  Session s;
  std::string got;
  EXPECT_EQ(Read(3008, 8, &got), KOVCFG_ERR_NOBLOCK) << "nothing stored yet";
  EXPECT_EQ(got, std::string(8, '\0')) << "a missing block leaves the buffer zeroed";

  ASSERT_EQ(Write(3008, "settings"), KOVCFG_OK);
  ASSERT_EQ(Write(17, "other"), KOVCFG_OK);
  EXPECT_TRUE(std::filesystem::exists(s.HostPath("C:\\WINDOWS\\KOVKRNL7.CFG")));
  EXPECT_FALSE(std::filesystem::exists(s.HostPath("C:\\WINDOWS\\KOVKRNL7.CF$")));

  struct Case {
    WORD id;
    size_t size;
    std::string expected;
  } cases[] = {
      {3008, 8, "settings"},
      {3008, 12, std::string("settings\0\0\0\0", 12)},  // the rest zeroed
      {3008, 3, "set"},                                 // cut to the buffer
      {17, 5, "other"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.id, c.size, &got), KOVCFG_OK) << c.id << " " << c.size;
    EXPECT_EQ(got, c.expected) << c.id << " " << c.size;
  }

  // Replacing one block keeps the other.
  ASSERT_EQ(Write(3008, "new"), KOVCFG_OK);
  EXPECT_EQ(Read(3008, 3, &got), KOVCFG_OK);
  EXPECT_EQ(got, "new");
  EXPECT_EQ(Read(17, 5, &got), KOVCFG_OK);
  EXPECT_EQ(got, "other");
}

TEST(KovKrnlConfigStore, AFailedWriteAndAHostileFileLoseNothingReadable) {
  Session s;
  ASSERT_EQ(Write(1, "first"), KOVCFG_OK);
  win16::InjectFailure("KovKrnlConfigBlockWrite");
  EXPECT_EQ(Write(1, "second"), KOVCFG_ERR_FILE);
  std::string got;
  EXPECT_EQ(Read(1, 5, &got), KOVCFG_OK);
  EXPECT_EQ(got, "first") << "the failed write changed nothing";

  // A record whose size runs past the end of the file ends the blocks; the
  // ones before it stay readable.
  ASSERT_EQ(Write(2, "two"), KOVCFG_OK);
  std::string host = s.HostPath("C:\\WINDOWS\\KOVKRNL7.CFG");
  {
    std::ofstream f(host, std::ios::binary | std::ios::app);
    const char cut[] = {3, 0, char(0xFF), char(0x7F), 'a', 'b'};
    f.write(cut, sizeof cut);
  }
  EXPECT_EQ(Read(2, 3, &got), KOVCFG_OK);
  EXPECT_EQ(got, "two");
  EXPECT_EQ(Read(3, 4, &got), KOVCFG_ERR_NOBLOCK);

  // A file that is not ours holds no blocks.
  std::ofstream(host, std::ios::binary | std::ios::trunc) << "not a store at all";
  EXPECT_EQ(Read(1, 5, &got), KOVCFG_ERR_NOBLOCK);

  KOVCONFIGBLOCK none{1, 0, 0, nullptr, 0};
  EXPECT_EQ(KovKrnlConfigBlockRead(nullptr), KOVCFG_ERR_ARGUMENT);
  EXPECT_EQ(KovKrnlConfigBlockRead(&none), KOVCFG_ERR_ARGUMENT);
  EXPECT_EQ(KovKrnlConfigBlockWrite(&none), KOVCFG_ERR_ARGUMENT);
  EXPECT_EQ(KovKrnlConfigLoad(0), 0);
  EXPECT_EQ(KovKrnlConfigUnload(0), 0);
}

TEST(KovKrnlTexts, CompactPathKeepsTheRootAndTheLastComponentsThatFit) {
  struct Case {
    const char* path;
    int16_t size;
    const char* expected;
  } cases[] = {
      {"C:\\DOCS\\REPORT.TXT", 130, "C:\\DOCS\\REPORT.TXT"},  // fits whole
      {"C:\\ONE\\TWO\\THREE\\FILE.TXT", 22, "C:\\...\\THREE\\FILE.TXT"},
      {"C:\\ONE\\TWO\\THREE\\FILE.TXT", 17, "C:\\...\\FILE.TXT"},
      {"C:\\ONE\\TWO\\THREE\\FILE.TXT", 8, "FILE.TX"},  // the name alone, cut
      {"\\\\SRV\\SHARE\\ALPHA\\BETA\\C.DOC", 22, "\\\\SRV\\SHARE\\...\\C.DOC"},
      {"ONE\\TWO\\THREE.TXT", 15, "...\\THREE.TXT"},
  };
  for (const Case& c : cases) {
    char out[140];
    std::memset(out, 'x', sizeof out);
    int16_t n = KovKrnlCompactPath(c.path, out, c.size);
    EXPECT_STREQ(out, c.expected) << c.path << " " << c.size;
    EXPECT_EQ(n, int16_t(std::strlen(c.expected))) << c.path;
    EXPECT_LT(n, c.size) << c.path;
  }
  char out[4] = "abc";
  EXPECT_EQ(KovKrnlCompactPath(nullptr, out, 4), 0);
  EXPECT_STREQ(out, "");
}

TEST(KovKrnlTexts, StrChrFindsTheFirstCharacter) {
  char text[] = "A.B.C";
  EXPECT_EQ(KovKrnlStrChr(text, '.'), text + 1);
  EXPECT_EQ(KovKrnlStrChr(text, 0x100 | '.'), text + 1) << "the low byte counts";
  EXPECT_EQ(KovKrnlStrChr(text, 0), text + 5);
  EXPECT_EQ(KovKrnlStrChr(text, 'X'), nullptr);
  EXPECT_EQ(KovKrnlStrChr(nullptr, '.'), nullptr);
}

}  // namespace
