// COMPOBJ.DLL: component-object initialisation and the task allocator.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "../ole_object.h"
#include "win16/module.h"
#include "win16/ole2.h"
#include "windows.h"

namespace {

// Keeps one memory allocator per task, from the task's first CoInitialize to the CoUninitialize
// that balances it. A map keyed by task handle holds the count of initialisations and one
// reference to the allocator; CoGetMalloc hands out further references, and the allocator with its
// blocks lasts until these are released too. The entry points sweep out ended tasks before they
// look up the current one.
constexpr ULONG kMaxBlock = 16u * 1024 * 1024;

// The blocks of one task; freed with it when its last reference goes.
class TaskMalloc final : public OleObject<IMalloc> {
 public:
  TaskMalloc() : OleObject(IID_IMalloc) {}
  ~TaskMalloc() override {
    for (auto& [p, size] : blocks_) std::free(p);
  }
  void* Alloc(ULONG size) override {
    if (size > kMaxBlock) return nullptr;
    // A request for zero bytes takes one, so the caller still gets a pointer of its own, while the
    // recorded size stays 0.
    void* p = std::calloc(size ? size : 1, 1);
    if (p) blocks_[p] = size;
    return p;
  }
  void* Realloc(void* block, ULONG size) override {
    if (!block) return Alloc(size);
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return nullptr;
    if (size == 0) {
      Free(block);
      return nullptr;
    }
    // The old block is freed only after the copy, so a failed request leaves it valid. Going from
    // 10 bytes to 4 copies 4; going from 4 to 10 copies 4 and leaves 6 zero bytes.
    void* moved = Alloc(size);
    if (!moved) return nullptr;
    std::memcpy(moved, block, it->second < size ? it->second : size);
    Free(block);
    return moved;
  }
  void Free(void* block) override {
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return;
    std::free(it->first);
    blocks_.erase(it);
  }
  ULONG GetSize(void* block) override {
    auto it = blocks_.find(block);
    return it == blocks_.end() ? ULONG(-1) : it->second;
  }
  int DidAlloc(void* block) override { return blocks_.count(block) ? 1 : 0; }
  void HeapMinimize() override {}

 private:
  std::map<void*, ULONG> blocks_;
};

struct TaskState {
  int initCount = 0;
  TaskMalloc* malloc = nullptr;  // the reference the initialisation holds
};

std::map<HTASK, TaskState>& Tasks() {
  static std::map<HTASK, TaskState> tasks;
  return tasks;
}

// Tasks that ended without their last CoUninitialize give their
// allocators back.
void ForgetEndedTasks() {
  for (auto it = Tasks().begin(); it != Tasks().end();) {
    // An entry under handle 0 is not swept.
    if (it->first && !IsTask(it->first)) {
      if (it->second.malloc) it->second.malloc->Release();
      it = Tasks().erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

OLE2_API HRESULT CoInitialize(IMalloc* malloc) {
  if (malloc) return E_INVALIDARG;
  ForgetEndedTasks();
  TaskState& t = Tasks()[GetCurrentTask()];
  // Only the first call makes an allocator; a second raises the count to 2 and returns S_FALSE,
  // yet needs its own CoUninitialize.
  if (t.initCount++ > 0) return S_FALSE;
  t.malloc = new TaskMalloc;
  return S_OK;
}

OLE2_API void CoUninitialize() {
  ForgetEndedTasks();
  auto it = Tasks().find(GetCurrentTask());
  if (it == Tasks().end() || --it->second.initCount > 0) return;
  if (it->second.malloc) it->second.malloc->Release();
  Tasks().erase(it);
}

OLE2_API HRESULT CoGetMalloc(DWORD context, IMalloc** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (context != MEMCTX_TASK) return E_INVALIDARG;
  ForgetEndedTasks();
  auto it = Tasks().find(GetCurrentTask());
  if (it == Tasks().end() || !it->second.malloc) return CO_E_NOTINITIALIZED;
  it->second.malloc->AddRef();
  *out = it->second.malloc;
  return S_OK;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(0, "CoInitialize", CoInitialize, "lp")
WIN16_EXPORT(0, "CoUninitialize", CoUninitialize, "v")
WIN16_EXPORT(0, "CoGetMalloc", CoGetMalloc, "ldp")
WIN16_EXPORTS_END
