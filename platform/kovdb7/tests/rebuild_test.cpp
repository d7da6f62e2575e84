// KOVDB7's rebuild: the data kept, the header set, the progress reported,
// and every refusal leaving the original file as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kovdb7.h"
#include "win16/testing.h"

namespace {

namespace fs = std::filesystem;

// The characters run from the low byte up: 0x44 'D', 0x53 'S', 0x54 'T', 0x31 '1'.
constexpr DWORD kTag = 0x31545344;  // "DST1"
constexpr const char* kPath = "C:\\DATA\\SITES.DB";

// Binary mode keeps the comparison byte for byte. A file that cannot be opened gives the same
// empty string as an empty file, so callers check existence separately.
std::string ReadAll(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The set sorts the names, so two listings compare equal whatever order the directory is walked
// in. Only names are compared, not contents.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Gives the first column of the first row, or -1 when the open, the prepare or the first step
// fails. It takes a host path, since SQLite is called here directly and not through the session.
int64_t Query(const std::string& host, const char* sql) {
  sqlite3* db = nullptr;
  int64_t value = -1;
  if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      value = sqlite3_column_int64(s, 0);
    // Must come before the close: sqlite3_close refuses a connection that still has a statement.
    // Both calls accept null, so the failure paths need no checks of their own.
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return value;
}

struct Call {
  WORD done, total, phase;
};
// Global because the progress callback is a plain function with no user pointer; SetUp empties it
// for each test.
std::vector<Call> g_calls;
WORD WINAPI Record(WORD done, WORD total, WORD phase) {
  g_calls.push_back({done, total, phase});
  return 0;
}

// Each test gets its own session and context. The same file goes by two names: kPath for the
// library and DOS calls, `host` for SQLite and the standard library.
class KovDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = s.HostPath("C:\\DATA");
    fs::create_directories(folder);
    host = s.HostPath(kPath);
    ASSERT_TRUE(DBInit(&context));
    g_calls.clear();
  }
  void TearDown() override {
    DBDone(&context);
    // The hook takes no context, so it is disarmed here in case a test stopped between arming it
    // and using it up.
    KovDbFailNextRebuild(0);
  }
  win16::testing::Session s;
  std::string folder, host;
  DWORD context = 0;
};

TEST_F(KovDbTest, RebuildKeepsTheDataDropsFreePagesAndSetsTheHeader) {
  ASSERT_TRUE(KovDbCreateTestDatabase(kPath, kTag, 1));
  // Clears the archive bit, so that finding it set later shows the rebuild's own write.
  ASSERT_EQ(DosSetFileAttributes(kPath, 0), 0);
  int64_t pagesBefore = Query(host, "PRAGMA page_count");
  // Without free pages at the start, the later checks for none left and a smaller file would prove
  // nothing.
  ASSERT_GT(Query(host, "PRAGMA freelist_count"), 0);
  std::set<std::string> before = Listing(folder);

  EXPECT_EQ(DBRebuild(context, kPath, kTag, 3, Record), KOVDB_OK);

  EXPECT_EQ(Query(host, "SELECT count(*) FROM records"), 100);
  // The ids 1 to 100 add up to 100 * 101 / 2 = 5050. A row whose name no longer matches its id
  // drops out of the sum.
  EXPECT_EQ(Query(host, "SELECT sum(id) FROM records WHERE name = 'row ' || id"), 5050);
  EXPECT_EQ(Query(host, "PRAGMA freelist_count"), 0);
  EXPECT_LT(Query(host, "PRAGMA page_count"), pagesBefore);
  EXPECT_EQ(uint32_t(Query(host, "PRAGMA application_id")), kTag);
  EXPECT_EQ(Query(host, "PRAGMA user_version"), 3);
  EXPECT_EQ(Listing(folder), before);  // no copy or journal left beside it
  // Written in the session: archived, and stamped with the session's time.
  EXPECT_TRUE(DosGetFileAttributes(kPath) & _A_ARCH);
  HFILE f = _lopen(kPath, OF_READ);
  WORD date = 0, time = 0;
  DosGetFileTime(f, &date, &time);
  _lclose(f);
  // DOS date packing: years since 1980 from bit 9, month from bit 5, day in the low five bits.
  // Here 14 << 9 = 7168, 6 << 5 = 192 and 15 make 7375.
  EXPECT_EQ(date, (1994 - 1980) << 9 | 6 << 5 | 15);
  // The hour is the top five bits; minutes and seconds are left out of the comparison.
  EXPECT_EQ(time >> 11, 9);

  // Every phase is reported in order, the last call marks the end.
  std::vector<WORD> phases;
  for (const Call& c : g_calls) {
    EXPECT_EQ(c.total, KOVDB_PHASES);
    // Runs of one phase collapse to a single entry, so 1, 1, 2, 3, 3, 4 becomes 1, 2, 3, 4. A step
    // back to an earlier phase would add an entry and fail the comparison.
    if (phases.empty() || phases.back() != c.phase) phases.push_back(c.phase);
  }
  EXPECT_EQ(phases, (std::vector<WORD>{1, 2, 3, 4}));
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls.back().done, KOVDB_PHASES);
}

TEST_F(KovDbTest, AFileOfNoTypeYetTakesTheTagAndTheCallbackMayBeLeftOut) {
  // A tag of 0 counts as no type yet and is accepted, whereas a different non-zero tag is refused
  // with KOVDB_ERR_HEADER.
  ASSERT_TRUE(KovDbCreateTestDatabase(kPath, 0, 0));
  EXPECT_EQ(DBRebuild(context, kPath, kTag, 2, nullptr), KOVDB_OK);
  EXPECT_EQ(uint32_t(Query(host, "PRAGMA application_id")), kTag);
  EXPECT_EQ(Query(host, "PRAGMA user_version"), 2);
}

// Each case makes the file (or not) and names the answer; the original must
// be byte for byte what it was and nothing may be left beside it.
TEST_F(KovDbTest, RefusalsLeaveTheOriginalUntouched) {
  enum Fixture { kText, kEmpty, kDamaged, kMissing, kOtherTag, kNewer, kReadOnly, kHeldOpen };
  struct Case {
    const char* name;
    Fixture fixture;
    WORD result;
  } cases[] = {
      {"text file", kText, KOVDB_ERR_NOTDB},
      {"empty file", kEmpty, KOVDB_ERR_NOTDB},
      {"damaged pages", kDamaged, KOVDB_ERR_NOTDB},
      {"missing", kMissing, KOVDB_ERR_NOTFOUND},
      {"another type's tag", kOtherTag, KOVDB_ERR_HEADER},
      {"a newer version", kNewer, KOVDB_ERR_HEADER},
      {"read-only", kReadOnly, KOVDB_ERR_WRITE},
      {"held open exclusively", kHeldOpen, KOVDB_ERR_BUSY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(host);
    HFILE held = HFILE_ERROR;
    switch (c.fixture) {
      case kText:
        // Matches the first 15 characters of SQLite's 16-byte signature, but has '?' where the
        // signature ends in a zero byte.
        std::ofstream(host, std::ios::binary) << "SQLite format 3? no, a letter\r\n";
        break;
      case kEmpty:
        // SQLite itself opens a zero-length file as a valid empty database, so this refusal has to
        // come from the rebuild.
        std::ofstream(host, std::ios::binary).flush();
        break;
      case kDamaged: {
        // The table's pages overwritten behind a sound header.
        ASSERT_TRUE(KovDbCreateTestDatabase(kPath, kTag, 1));
        // Opening for both in and out keeps the existing contents; out alone would truncate the
        // file. Leaving the case's block closes the stream, so the damage is on disk before the
        // snapshot is read.
        std::fstream f(host, std::ios::binary | std::ios::in | std::ios::out);
        // The first 8192 bytes stay intact, and the next 12288 are overwritten, up to offset
        // 20480.
        f.seekp(4096 * 2);
        f << std::string(4096 * 3, '\x5A');
        break;
      }
      case kMissing:
        break;
      case kOtherTag:
        ASSERT_TRUE(KovDbCreateTestDatabase(kPath, kTag + 1, 1));
        break;
      case kNewer:
        // Version 4 is above the 3 that the rebuild below asks for.
        ASSERT_TRUE(KovDbCreateTestDatabase(kPath, kTag, 4));
        break;
      case kReadOnly:
        ASSERT_TRUE(KovDbCreateTestDatabase(kPath, kTag, 1));
        ASSERT_EQ(DosSetFileAttributes(kPath, _A_RDONLY), 0);
        break;
      case kHeldOpen:
        ASSERT_TRUE(KovDbCreateTestDatabase(kPath, kTag, 1));
        // Stays open across the rebuild and denies other openers write access, not read access.
        held = _lopen(kPath, OF_READ | OF_SHARE_DENY_WRITE);
        ASSERT_NE(held, HFILE_ERROR);
        break;
    }
    // The snapshot is taken after the fixture is in place, so it also covers the case with no
    // file.
    bool existed = fs::exists(host);
    std::string bytes = existed ? ReadAll(host) : "";
    std::set<std::string> listing = Listing(folder);

    EXPECT_EQ(DBRebuild(context, kPath, kTag, 3, Record), c.result);

    EXPECT_EQ(fs::exists(host), existed);
    if (existed) {
      EXPECT_EQ(ReadAll(host), bytes);
    }
    EXPECT_EQ(Listing(folder), listing);
    // The handle and the read-only attribute are released only after the checks, and before the
    // next case removes and recreates the file.
    if (held != HFILE_ERROR) _lclose(held);
    if (c.fixture == kReadOnly) DosSetFileAttributes(kPath, 0);
  }
}

TEST_F(KovDbTest, BadContextsAndPathsAreRefused) {
  ASSERT_TRUE(KovDbCreateTestDatabase(kPath, kTag, 1));
  EXPECT_EQ(DBRebuild(0, kPath, kTag, 1, nullptr), KOVDB_ERR_CONTEXT);
  // Tested before the second DBInit below, which might hand out this very value.
  EXPECT_EQ(DBRebuild(context + 1, kPath, kTag, 1, nullptr), KOVDB_ERR_CONTEXT);
  EXPECT_EQ(DBRebuild(context, nullptr, kTag, 1, nullptr), KOVDB_ERR_PATH);
  EXPECT_EQ(DBRebuild(context, "Q:\\SITES.DB", kTag, 1, nullptr), KOVDB_ERR_PATH);
  // A session that has ended cannot rebuild.
  DWORD ended = 0;
  ASSERT_TRUE(DBInit(&ended));
  EXPECT_NE(ended, context);
  // DBDone zeroes the variable it is given, so the old value is copied first; passing `ended`
  // itself would only repeat the test of context 0.
  DWORD kept = ended;
  DBDone(&ended);
  EXPECT_EQ(ended, 0u);
  EXPECT_EQ(DBRebuild(kept, kPath, kTag, 1, nullptr), KOVDB_ERR_CONTEXT);
  EXPECT_FALSE(DBInit(nullptr));
}

TEST_F(KovDbTest, TheFailureHookAnswersOnceWithoutTouchingTheFile) {
  ASSERT_TRUE(KovDbCreateTestDatabase(kPath, kTag, 1));
  std::string bytes = ReadAll(host);
  KovDbFailNextRebuild(KOVDB_ERR_HEADER);
  EXPECT_EQ(DBRebuild(context, kPath, kTag, 3, Record), KOVDB_ERR_HEADER);
  EXPECT_EQ(ReadAll(host), bytes);
  // The armed answer comes before any progress is reported.
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(DBRebuild(context, kPath, kTag, 3, nullptr), KOVDB_OK);

  KovDbFailNextRebuild(0x1234);
  KovDbFailNextRebuild(0);  // cleared
  EXPECT_EQ(DBRebuild(context, kPath, kTag, 3, nullptr), KOVDB_OK);
}

// Another connection writes while the copy is checked: the copy lacks that
// row, so putting it in place would lose it.
std::string g_writer;
// Acts on the first check-phase call only: emptying g_writer stops later calls from inserting
// again.
WORD WINAPI WriteWhileChecking(WORD, WORD, WORD phase) {
  if (phase == KOVDB_PHASE_CHECK && !g_writer.empty()) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(g_writer.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
      sqlite3_exec(db, "INSERT INTO records VALUES(500, 'late', NULL)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    g_writer.clear();
  }
  return 0;
}

TEST_F(KovDbTest, AWriteDuringTheRebuildIsKeptAndTheRebuildRefused) {
  ASSERT_TRUE(KovDbCreateTestDatabase(kPath, kTag, 1));
  std::set<std::string> listing = Listing(folder);
  g_writer = host;
  EXPECT_EQ(DBRebuild(context, kPath, kTag, 3, WriteWhileChecking), KOVDB_ERR_BUSY);
  EXPECT_TRUE(g_writer.empty());  // the write happened
  // This row proves the insert reached the file; an empty g_writer only shows that the callback
  // got to the check phase.
  EXPECT_EQ(Query(host, "SELECT count(*) FROM records WHERE name = 'late'"), 1);
  // Still the version the file was created with, not the 3 asked for, so the original was not
  // replaced.
  EXPECT_EQ(Query(host, "PRAGMA user_version"), 1);
  EXPECT_EQ(Listing(folder), listing);
}

TEST_F(KovDbTest, HeaderInformationPlacesTagAndVersion) {
  BYTE header[KOVDB_HEADER_SIZE];
  // The filler shows up any byte the call fails to write, since the whole buffer is compared.
  memset(header, 0xCC, sizeof header);
  ASSERT_TRUE(KovDbCreateTestDatabase(kPath, 0xA1B2C3D4, 0x0203));
  ASSERT_TRUE(DBGetHeaderInformation(kPath, header));
  BYTE expected[KOVDB_HEADER_SIZE] = {};
  // Both values are stored low byte first: 0xA1B2C3D4 as D4 C3 B2 A1, then 0x0203 as 03 02. The
  // bytes within each value differ, so a swapped order cannot pass.
  const BYTE tail[] = {0xD4, 0xC3, 0xB2, 0xA1, 0x03, 0x02};
  memcpy(expected + KOVDB_HEADER_TAG_OFFSET, tail, sizeof tail);
  EXPECT_EQ(memcmp(header, expected, sizeof header), 0);

  // A version past 16 bits reads as the highest, never as an older one.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(host.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version=70000", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_TRUE(DBGetHeaderInformation(kPath, header));
  // Plain truncation would give 70000 - 65536 = 4464, which looks like an older version; the value
  // is capped at 65535 instead.
  EXPECT_EQ(header[254] | header[255] << 8, 0xFFFF);

  std::ofstream(s.HostPath("C:\\DATA\\NOTES.TXT")) << "plain text, long enough to be read\n";
  // A file that is no database, a missing file and a path on drive Q: must each fail and leave the
  // buffer all zeros, with none of the 0xCC filler remaining.
  for (const char* path : {"C:\\DATA\\NOTES.TXT", "C:\\DATA\\NONE.DB", "Q:\\X.DB"}) {
    memset(header, 0xCC, sizeof header);
    EXPECT_FALSE(DBGetHeaderInformation(path, header)) << path;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header), sizeof header),
              std::string(sizeof header, '\0'))
        << path;
  }
  EXPECT_FALSE(DBGetHeaderInformation(kPath, nullptr));
}

}  // namespace
