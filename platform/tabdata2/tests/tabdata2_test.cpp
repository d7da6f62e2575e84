// Loading, enumerating, refreshing and unloading data sources; every
// record freed once, and only when no table can still show it.
#include "loader_fixture.h"

namespace {

using loader::Fixture;

LPARAM g_tableSource = -1;  // what the view's table was told last

LRESULT CALLBACK TableProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == TABDATA_MSG_SETDATASOURCE) g_tableSource = lParam;
  return DefWindowProc(h, msg, wParam, lParam);
}

TEST_F(Fixture, LoadRunsTheProceduresAndPostsTheSource) {
  HWND view = View();
  TableChild(view, TableProc);
  loader::g_keys = {5, 3, 9};
  WORD src = Load(view);
  ASSERT_NE(src, 0);
  EXPECT_EQ(g_tableSource, LPARAM(src));
  EXPECT_EQ(loader::g_opens, 1);
  EXPECT_EQ(loader::g_closes, 1);
  EXPECT_EQ(loader::g_loaded, (std::vector<std::pair<HWND, WPARAM>>{{view, src}}));
  EXPECT_EQ(TabDataGetRecordCount(view, src), 3u);
  EXPECT_EQ(TabDataGetParam(view, src), 77);  // what open wrote into the source's copy
  EXPECT_EQ(TabDataGetViewSource(view), src);
  EXPECT_EQ(Keys(view, src), (std::vector<DWORD>{5, 3, 9}));
  char path[8];
  EXPECT_TRUE(TabDataGetPath(src, path, sizeof path));
  EXPECT_STREQ(path, "C:\\DATA");

  // A callback's non-zero answer stops the enumeration.
  LONG visited = 0;
  In([&] {
    visited = TabDataEnumerate(
        view, src, [](WORD, LPVOID, WORD, LPARAM) -> LONG { return 0xFFFF; }, 0);
  });
  EXPECT_EQ(visited, 1);

  // A failed open loads nothing and posts nothing.
  loader::g_failOpen = true;
  EXPECT_EQ(Load(view), 0);
  EXPECT_EQ(loader::g_closes, 1);
  EXPECT_EQ(loader::g_loaded.size(), 1u);
  EXPECT_EQ(TabDataGetViewSource(view), src);
  EXPECT_EQ(TabDataRefresh(view, src), 0xFFFF);
  EXPECT_EQ(TabDataGetRecordCount(view, src), 3u);  // kept

  EXPECT_EQ(TabDataUnload(view, src), 0);
  EXPECT_EQ(g_tableSource, 0);
  EXPECT_TRUE(loader::g_live.empty());
  EXPECT_EQ(TabDataUnload(view, src), 0xFFFF);
  EXPECT_EQ(TabDataGetRecordCount(view, src), 0u);
  EXPECT_EQ(TabDataGetViewSource(view), 0);
}

TEST_F(Fixture, ReplacedRecordsLiveUntilTheViewEnumeratesAgain) {
  HWND view = View();
  loader::g_keys = {1, 2};
  WORD first = Load(view);
  std::set<void*> firstRecords = loader::g_live;
  loader::g_keys = {3};
  WORD second = Load(view);
  ASSERT_NE(second, first);
  EXPECT_EQ(TabDataGetViewSource(view), second);
  // The table may still show the first load's rows until it refills; they
  // resolve through the source that replaced them, another view's do not.
  EXPECT_EQ(loader::g_live.size(), 3u);
  std::set<void*> before = loader::g_live;
  HWND other = View();
  WORD foreign = Load(other);
  for (void* r : firstRecords) {
    WORD size = 0;
    EXPECT_TRUE(TabDataOwnsRecord(second, r, &size));
    EXPECT_NE(size, 0);
  }
  for (void* r : loader::g_live) {
    if (before.count(r)) continue;
    EXPECT_FALSE(TabDataOwnsRecord(second, r, nullptr));
  }
  EXPECT_EQ(TabDataUnload(other, foreign), 0);
  EXPECT_EQ(Keys(view, second), (std::vector<DWORD>{3}));
  EXPECT_EQ(loader::g_live.size(), 1u);
  for (void* r : firstRecords) EXPECT_FALSE(loader::g_live.count(r));
  EXPECT_EQ(TabDataGetRecordCount(view, first), 0u);

  // Refresh: same source, fresh records, the old ones freed at the next
  // enumeration.
  loader::g_keys = {4, 5};
  In([&] { EXPECT_EQ(TabDataRefresh(view, second), 0); });
  s_.RunUntilIdle();
  EXPECT_EQ(loader::g_loaded.back(), (std::pair<HWND, WPARAM>{view, second}));
  EXPECT_EQ(loader::g_live.size(), 3u);
  EXPECT_EQ(Keys(view, second), (std::vector<DWORD>{4, 5}));
  EXPECT_EQ(loader::g_live.size(), 2u);
}

TEST_F(Fixture, AViewsSourcesGoWithTheView) {
  HWND a = View(), b = View();
  loader::g_keys = {1, 2, 3};
  WORD sa = Load(a);
  Load(a);  // superseded, not yet freed
  WORD sb = Load(b);
  EXPECT_EQ(loader::g_live.size(), 9u);
  In([&] { DestroyWindow(a); });
  EXPECT_EQ(loader::g_live.size(), 3u);
  EXPECT_EQ(TabDataGetRecordCount(a, sa), 0u);
  EXPECT_EQ(TabDataGetRecordCount(b, sb), 3u);
  In([&] { DestroyWindow(b); });
  EXPECT_TRUE(loader::g_live.empty());
}

}  // namespace
