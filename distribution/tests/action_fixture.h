// A task holding the module's resources, with a queue at C:\DATA and an
// owner window whose owner-drawn action list routes drawing and deleting
// to the module, as the job editor does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "qfd.h"
#include "win16/testing.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace qfdtest {

using win16::testing::Session;
using Act = Session::Action;

inline LRESULT ListOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
      QFD_ACTIONDRAWITEM(window, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DELETEITEM:
      QFD_ACTIONDELETEITEM(window, reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
      return TRUE;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// Runs `fn` as the module inside a task, with an open queue.
class ModuleTask {
 public:
  explicit ModuleTask(Session& s) : s_(s) {
    std::filesystem::create_directories(s.HostPath("C:\\DATA"));
  }
  void Run(const std::function<void()>& fn) {
    HTASK t = s_.StartTask(
        "QFDTEST", "C:\\QORVIN\\QFDTEST.EXE",
        [&](HINSTANCE instance, HINSTANCE, char*, int) {
          qfdModule.instance = instance;
          KovGuiRegisterControls();
          WNDCLASS wc = {};
          wc.lpfnWndProc = ListOwnerProc;
          wc.hInstance = instance;
          wc.lpszClassName = "QfdListOwner";
          RegisterClass(&wc);
          HANDLE h = 0;
          if (QDqOpen("C:\\DATA\\QADMIN.DST", &h) != 0) QDqCreate("C:\\DATA\\QADMIN.DST", &h);
          queue = WORD(h);
          fn();
          QDqClose(queue);
          KovGuiUnregisterControls();
          return 0;
        },
        "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
    ASSERT_NE(t, 0);
    s_.RunUntilIdle();
    EXPECT_FALSE(s_.TaskRunning(t));
  }
  // An owner window with an owner-drawn action list (id 193).
  HWND MakeList(HWND* owner) {
    *owner = CreateWindow("QfdListOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200,
                          0, 0, qfdModule.instance, nullptr);
    return CreateWindow("LISTBOX", "",
                        WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOTIFY,
                        0, 0, 380, 150, *owner, HMENU(193), qfdModule.instance, nullptr);
  }
  // Runs `fn` with an editor window whose window data is an editor block
  // of this queue, as the job editor's dialog is for the action dialogs.
  void AsEditor(const std::function<void(HWND)>& fn) {
    HWND owner;
    MakeList(&owner);
    QFD_EDITORBLOCK block = {};
    block.queue = queue;
    QAutilSetWindowData(owner, reinterpret_cast<LPARAM>(&block));
    fn(owner);
    QAutilRemoveWindowData(owner);
    DestroyWindow(owner);
  }
  WORD queue = 0;

 private:
  Session& s_;
};

// A job in the queue; its key.
inline DWORD AddJob(WORD queue, const char* title) {
  JOBINFO job = {};
  QDqJobRecordInit(queue, &job);
  lstrcpyn(job.title, title, sizeof job.title);
  EXPECT_EQ(QDqJobAdd(queue, &job), 0);
  return job.key;
}

// The owner's stored actions as byte images, and each copy action's files.
struct Stored {
  std::vector<std::vector<BYTE>> images;
  std::vector<std::vector<std::string>> files;  // "path|subdirectories"
};
inline Stored ReadStored(WORD queue, DWORD owner) {
  Stored out;
  QDqActionsEnum(
      queue, owner,
      [](DWORD, void* rec, DWORD length, LPARAM value) -> BOOL {
        auto* o = reinterpret_cast<Stored*>(value);
        const BYTE* b = static_cast<const BYTE*>(rec);
        o->images.emplace_back(b, b + length);
        return 1;
      },
      reinterpret_cast<LPARAM>(&out));
  for (auto& image : out.images) {
    std::vector<std::string> files;
    DWORD key;
    memcpy(&key, image.data() + 5, 4);
    QDqActionFilesEnum(
        queue, key,
        [](DWORD, DWORD, char* path, int16_t sub, LPARAM value) -> BOOL {
          reinterpret_cast<std::vector<std::string>*>(value)->push_back(std::string(path) + "|" +
                                                                        char('0' + sub));
          return 1;
        },
        reinterpret_cast<LPARAM>(&files));
    out.files.push_back(files);
    memset(image.data() + 5, 0, 4);  // keys are the store's: compare without them
  }
  return out;
}

// A record image of `type` and `size` with its options.
inline std::vector<BYTE> Image(BYTE type, WORD size, WORD options) {
  std::vector<BYTE> b(size);
  b[0] = type;
  memcpy(b.data() + 1, &size, 2);
  memcpy(b.data() + 9, &options, 2);
  return b;
}
template <typename T>
void Put(std::vector<BYTE>& image, size_t at, const T& value) {
  memcpy(image.data() + at, &value, sizeof value);
}
inline void PutText(std::vector<BYTE>& image, size_t at, const char* text) {
  memcpy(image.data() + at, text, strlen(text));
}

}  // namespace qfdtest
