// Row keys follow the table's displayed order and only resolve records of
// the source; canonical paths.
#include "qefscal7.h"

#include <filesystem>

#include "../../tabdata2/tests/loader_fixture.h"

namespace {

std::vector<LPARAM> g_rows;  // the stand-in table's item data, in display order

LRESULT CALLBACK TableProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_GETCOUNT:
      return LRESULT(g_rows.size());
    case LB_GETITEMDATA:
      return wParam < g_rows.size() ? g_rows[wParam] : LB_ERR;
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

class RowKeys : public loader::Fixture {
 protected:
  int16_t Key(WORD src, DWORD row, const char* table, void* key) {
    int16_t r = -1;
    In([&] { r = QefScalGetRowKey(src, row, table, key); });
    return r;
  }
};

TEST_F(RowKeys, KeysFollowTheDisplayedOrder) {
  HWND view = View();
  loader::g_keys = {11, 22, 33};
  WORD src = Load(view);
  ASSERT_NE(src, 0);
  // No table yet: load order.
  DWORD key = 0;
  ASSERT_EQ(Key(src, 2, "DST_JobInt", &key), 0);
  EXPECT_EQ(key, 33u);
  // A table sorted in reverse: row 0 shows the last record.
  TableChild(view, TableProc);
  g_rows.clear();
  for (DWORD i = 3; i-- > 0;)
    g_rows.push_back(reinterpret_cast<LPARAM>(TabDataGetRecord(src, i, nullptr)));
  struct Case {
    DWORD row;
    const char* table;
    int16_t result;
    DWORD key;
  } cases[] = {
      {0, "DST_JobInt", 0, 33}, {1, "dst_jobint", 0, 22}, {2, "DST_JobInt", 0, 11},
      {3, "DST_JobInt", 1, 0},  {0, "DST_Nothing", 1, 0},
  };
  for (const Case& c : cases) {
    key = 0;
    EXPECT_EQ(Key(src, c.row, c.table, &key), c.result) << c.row << c.table;
    EXPECT_EQ(key, c.key) << c.row << c.table;
  }
  // A row whose item data is no record of this source resolves nothing;
  // the status table wants 154-byte records, which a job is not.
  static BYTE stray[115];
  g_rows[1] = reinterpret_cast<LPARAM>(stray);
  EXPECT_EQ(Key(src, 1, "DST_JobInt", &key), 1);
  char text[30];
  EXPECT_EQ(Key(src, 0, "DST_LoghInt", text), 1);
  EXPECT_EQ(Key(0, 0, "DST_JobInt", &key), 1);
  EXPECT_EQ(Key(WORD(src + 1), 0, "DST_JobInt", &key), 1);
  char path[64];
  EXPECT_EQ(QefScalGetDatabasePath(src, path, sizeof path), 0);
  EXPECT_STREQ(path, "C:\\DATA\\QADMIN.DST");
  g_rows.clear();
}

TEST_F(RowKeys, PathsResolveToTheirCanonicalForm) {
  std::filesystem::create_directories(s_.HostPath("C:\\DATA"));
  struct Case {
    const char* in;
    int16_t result;
    const char* out;
  } cases[] = {
      {"c:\\data\\..\\data\\qadmin.dst", 0, "C:\\DATA\\QADMIN.DST"},
      {"\\DATA\\.\\Q.DST", 0, "C:\\DATA\\Q.DST"},
      {"C:\\..\\..\\X", 1, "unchanged"},
      {"Q:\\X", 1, "unchanged"},
  };
  for (const Case& c : cases) {
    char out[64] = "unchanged";
    int16_t r = -1;
    In([&] { r = QefScalResolvePath(c.in, out, sizeof out); });
    EXPECT_EQ(r, c.result) << c.in;
    EXPECT_STREQ(out, c.out) << c.in;
  }
  char tiny[16] = "unchanged";
  EXPECT_NE(QefScalResolvePath("C:\\DATA\\QADMIN.DST", tiny, 8), 0);
  EXPECT_STREQ(tiny, "unchanged");
}

}  // namespace
