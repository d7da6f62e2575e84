// Owned lists of nodes, named by 32-bit handles into one table.
#include <cstdlib>
#include <vector>

#include "kovutil7.h"
#include "win16/faults.h"

namespace {

// A slot outlives its list: destroying clears the flag but keeps the entry, so the handles of
// later lists stay right. The list owns its nodes, which come from calloc.
struct List {
  bool used = false;
  std::vector<BYTE*> nodes;
};
std::vector<List> g_lists;  // handle n is entry n - 1

// Handle 0 is refused before the subtraction could wrap. The pointer holds only until a create
// grows the table.
List* Find(DWORD handle) {
  if (handle == 0 || handle > g_lists.size() || !g_lists[handle - 1].used) return nullptr;
  return &g_lists[handle - 1];
}

}  // namespace

// Takes the lowest free slot first: with lists 1 to 3 and 2 destroyed, the next handle is 2 again.
KOVUTIL7_API DWORD KovUtilListCreate(WORD) {
  for (size_t i = 0; i < g_lists.size(); ++i)
    if (!g_lists[i].used) {
      g_lists[i].used = true;
      return DWORD(i + 1);
    }
  g_lists.push_back(List{true, {}});
  return DWORD(g_lists.size());
}

KOVUTIL7_API BOOL KovUtilListDestroy(DWORD handle) {
  List* list = Find(handle);
  if (!list) return FALSE;
  for (BYTE* node : list->nodes) free(node);
  // Create only sets the flag on a reused slot, so the nodes must be gone by now.
  list->nodes.clear();
  list->used = false;
  return TRUE;
}

// Returns the node's start, not its payload; the caller adds the offset held in the first two
// bytes.
KOVUTIL7_API LPVOID KovUtilListAddItem(DWORD handle, WORD size) {
  List* list = Find(handle);
  // A forced failure returns before anything is allocated, so the list is unchanged.
  if (!list || win16::ShouldFail("KovUtilListAddItem")) return nullptr;
  // The offset word and the payload: offset + size bytes, never wrapping.
  BYTE* node = static_cast<BYTE*>(calloc(1, size_t(KOVLIST_PAYLOAD_OFFSET) + size));
  if (!node) return nullptr;
  WORD offset = KOVLIST_PAYLOAD_OFFSET;
  // The offset is stored low byte first.
  node[0] = BYTE(offset);
  node[1] = BYTE(offset >> 8);
  list->nodes.push_back(node);
  return node;
}

// An empty list gives 0 and an unknown handle -1.
KOVUTIL7_API int16_t KovUtilListCount(DWORD handle) {
  List* list = Find(handle);
  return list ? int16_t(list->nodes.size()) : -1;
}

KOVUTIL7_API LPVOID KovUtilListGetItem(DWORD handle, WORD index) {
  List* list = Find(handle);
  return list && index < list->nodes.size() ? list->nodes[index] : nullptr;
}

// A null item starts the walk. The last node and a pointer not in the list both give null. Each
// step searches from the front.
KOVUTIL7_API LPVOID KovUtilListNextItem(DWORD handle, LPVOID item) {
  List* list = Find(handle);
  if (!list) return nullptr;
  if (!item) return list->nodes.empty() ? nullptr : list->nodes.front();
  for (size_t i = 0; i + 1 < list->nodes.size(); ++i)
    if (list->nodes[i] == item) return list->nodes[i + 1];
  return nullptr;
}
