// A task with a view window class and a loader whose records are counted:
// each freed exactly once, none leaked.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "tabdata2.h"
#include "win16/testing.h"
#include "windows.h"

namespace loader {

inline std::vector<DWORD> g_keys;  // the next load's records: a job key each
// Read adds to it and Free removes, so it holds exactly the records not freed yet.
inline std::set<void*> g_live;
inline int g_doubleFrees = 0;
inline int g_opens = 0, g_closes = 0;
inline bool g_failOpen = false;
inline size_t g_next = 0;
inline std::vector<std::pair<HWND, WPARAM>> g_loaded;  // 2025 seen by views

inline LONG Open(void* info, DWORD* count) {
  // Fails before counting, so g_opens counts successful opens only.
  if (g_failOpen) return 0xFFFF;
  ++g_opens;
  // Written into the record that the library passes in. Info leaves param at 0, so reading 77 back
  // shows that the source kept its own copy.
  static_cast<TABDATAINFO*>(info)->param = 77;
  *count = DWORD(g_keys.size());
  return 0;
}
inline LONG Reset(void*, DWORD* count) {
  // Without this rewind a second load or a refresh would start at the end of g_keys and read
  // nothing.
  g_next = 0;
  *count = DWORD(g_keys.size());
  return 0;
}
inline LPVOID Read(void*, WORD* size) {
  if (g_next >= g_keys.size()) return nullptr;
  BYTE* rec = static_cast<BYTE*>(calloc(1, 115));
  // The key lies at offset 19, which is not aligned for a DWORD, hence memcpy; Keys reads it back
  // from the same place.
  memcpy(rec + 19, &g_keys[g_next++], 4);
  g_live.insert(rec);
  *size = 115;
  return rec;
}
inline LONG Close(void*) {
  ++g_closes;
  return 0;
}
inline LONG Free(WORD, LPVOID rec, WORD) {
  // A pointer that is no longer live is counted instead of being passed to free again, so a double
  // free shows up as a failed check and not as a crash.
  if (!g_live.erase(rec)) {
    ++g_doubleFrees;
    return 0;
  }
  free(rec);
  return 0;
}

inline LRESULT CALLBACK ViewProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == TABDATA_MSG_LOADED) {
    g_loaded.push_back({h, wParam});
    return 0;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // These globals outlive a test, so each one starts by resetting them. g_next is left to Reset.
    g_keys = {};
    g_live.clear();
    g_doubleFrees = g_opens = g_closes = 0;
    g_failOpen = false;
    g_loaded.clear();
    task_ = s_.StartTask("TDTEST", "C:\\TDTEST.EXE", [this](HINSTANCE inst, HINSTANCE, char*, int) {
      WNDCLASS wc{};
      wc.lpfnWndProc = ViewProc;
      wc.hInstance = inst;
      wc.lpszClassName = "TdView";
      RegisterClass(&wc);
      inst_ = inst;
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    // Lets the task register its class and set inst_ before View needs them.
    s_.RunUntilIdle();
  }
  void TearDown() override {
    EXPECT_EQ(g_doubleFrees, 0);
    EXPECT_TRUE(s_.Failures().empty());
  }
  void In(const std::function<void()>& fn) { s_.RunInTask(task_, fn); }
  HWND View() {
    HWND w = 0;
    In([&] {
      w = CreateWindow("TdView", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, inst_, nullptr);
    });
    return w;
  }
  // A child of the view in the table windows' class, with `proc`.
  HWND TableChild(HWND view, WNDPROC proc) {
    HWND t = 0;
    In([&] {
      WNDCLASS wc{};
      wc.lpfnWndProc = proc;
      wc.hInstance = inst_;
      wc.lpszClassName = TABDATA_TABLE_CLASS;
      RegisterClass(&wc);
      // Create it before Load if it is to hear of the source: tables are told during a load or an
      // unload, not when they are created.
      t = CreateWindow(TABDATA_TABLE_CLASS, "", WS_CHILD, 0, 0, 100, 100, view, 0, inst_, nullptr);
    });
    return t;
  }
  TABDATAINFO Info() {
    TABDATAINFO i{};
    i.size = 7;
    strcpy(i.path, "C:\\DATA\\QADMIN.DST");
    i.openProc = Open;
    i.closeProc = Close;
    i.readProc = Read;
    i.freeProc = Free;
    i.resetProc = Reset;
    return i;
  }
  WORD Load(HWND view) {
    WORD src = 0;
    In([&] {
      // A local is enough, because TabDataLoad works on its own copy.
      TABDATAINFO i = Info();
      src = TabDataLoad(view, &i);
    });
    // The loaded message is posted, so it reaches g_loaded only once the task has run its queue.
    s_.RunUntilIdle();
    return src;
  }
  // Keys of the records enumerated, in order.
  std::vector<DWORD> Keys(HWND view, WORD src) {
    std::vector<DWORD> out;
    // Not a mere look: enumerating the view's current source also frees what earlier loads and
    // refreshes left, so g_live may shrink.
    In([&] {
      TabDataEnumerate(
          view, src,
          [](WORD, LPVOID rec, WORD, LPARAM user) -> LONG {
            DWORD k;
            memcpy(&k, static_cast<BYTE*>(rec) + 19, 4);
            // The callback is a plain function pointer and cannot capture, so the result list
            // travels in user.
            reinterpret_cast<std::vector<DWORD>*>(user)->push_back(k);
            return 0;
          },
          reinterpret_cast<LPARAM>(&out));
    });
    return out;
  }

  win16::testing::Session s_;
  HTASK task_ = 0;
  HINSTANCE inst_ = 0;
};

}  // namespace loader
