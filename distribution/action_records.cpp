// Action records in memory: each record and each file entry of a copy
// action is a global block; the links between them are far values, so the
// bytes of a record never hold a host address.
#include <cstring>

#include "qfd.h"

namespace {

// A chain longer than a copy action can list is a broken one.
constexpr unsigned kMaxChain = 0xFFFF;

}  // namespace

ACTION_GENERIC* QfdActionAlloc(WORD size) {
  if (size < ACTION_GENERIC_SIZE) return nullptr;
  return static_cast<ACTION_GENERIC*>(GlobalAllocPtr(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
}

void QfdActionFree(ACTION_GENERIC* action) {
  if (!action) return;
  if (action->type == ACTION_TYPE_COPYFILES)
    QfdFreeFiles(reinterpret_cast<ACTION_COPYFILES*>(action));
  GlobalFreePtr(action);
}

ACTION_FILEENTRY* QfdFileEntryAlloc() {
  return static_cast<ACTION_FILEENTRY*>(
      GlobalAllocPtr(GMEM_MOVEABLE | GMEM_ZEROINIT, ACTION_FILEENTRY_SIZE));
}

ACTION_FILEENTRY* QfdFirstFile(const ACTION_COPYFILES* action) {
  if (!action || !action->firstFile) return nullptr;
  return static_cast<ACTION_FILEENTRY*>(PointerFromFar(action->firstFile, ACTION_FILEENTRY_SIZE));
}

ACTION_FILEENTRY* QfdNextFile(const ACTION_FILEENTRY* entry) {
  if (!entry || !entry->next) return nullptr;
  return static_cast<ACTION_FILEENTRY*>(PointerFromFar(entry->next, ACTION_FILEENTRY_SIZE));
}

bool QfdAppendFile(ACTION_COPYFILES* action, ACTION_FILEENTRY* entry) {
  DWORD link = FarPtrFromPointer(entry);
  if (!action || !link) return false;
  entry->next = 0;
  ACTION_FILEENTRY* last = QfdFirstFile(action);
  if (!last) {
    action->firstFile = link;
    return true;
  }
  for (unsigned n = 0; n < kMaxChain; ++n) {
    ACTION_FILEENTRY* next = QfdNextFile(last);
    if (!next) break;
    last = next;
  }
  last->next = link;
  return true;
}

WORD QfdCountFiles(const ACTION_COPYFILES* action) {
  unsigned n = 0;
  for (const ACTION_FILEENTRY* e = QfdFirstFile(action); e && n < kMaxChain; e = QfdNextFile(e))
    ++n;
  return WORD(n);
}

void QfdFreeFiles(ACTION_COPYFILES* action) {
  if (!action) return;
  ACTION_FILEENTRY* e = QfdFirstFile(action);
  action->firstFile = 0;
  for (unsigned n = 0; e && n < kMaxChain; ++n) {
    ACTION_FILEENTRY* next = QfdNextFile(e);
    GlobalFreePtr(e);
    e = next;
  }
}

bool QfdActionRecordValid(const void* record, DWORD length) {
  if (!record || length < ACTION_GENERIC_SIZE || length > QDQ_ACTION_MAX_SIZE) return false;
  ACTION_GENERIC head;
  memcpy(&head, record, sizeof head);
  if (head.size != length) return false;
  WORD typeSize = ActionRecordSize(head.type);
  return typeSize == 0 || typeSize == head.size;
}

ACTION_GENERIC* QfdActionCopy(const ACTION_GENERIC* action) {
  if (!action) return nullptr;
  auto* copy = QfdActionAlloc(action->size);
  if (copy) memcpy(copy, action, action->size);
  return copy;
}
