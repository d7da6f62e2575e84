// Storing the job record the editor returned; when the store refuses it,
// what the editor wrote under the job's key goes again, so no recipient,
// action or file entry is left without its job.
#include <vector>

#include "qfd.h"

namespace {

BOOL CollectObject(void* record, LPARAM value) {
  auto* objects = reinterpret_cast<std::vector<std::vector<BYTE>>*>(value);
  const BYTE* object = static_cast<const RECIPRECORD*>(record)->object;
  objects->emplace_back(object, object + RECIP_OBJECT_SIZE);
  return 1;
}

}  // namespace

void QfdRemoveJobParts(WORD queue, DWORD key) {
  QDqActionsDeleteAll(queue, key);  // with their file entries
  std::vector<std::vector<BYTE>> objects;
  QDqRecipientsEnum(queue, key, CollectObject, reinterpret_cast<LPARAM>(&objects));
  for (const auto& object : objects) QDqRecipientDelete(queue, key, object.data());
}

WORD QfdStoreEditedJob(QFD_EDITORBLOCK* block, bool adding) {
  WORD error =
      WORD(adding ? QDqJobAdd(block->queue, &block->job) : QDqJobUpdate(block->queue, &block->job));
  if (!error) return 0;
  // A job still stored keeps its parts: only parts without a job are orphans.
  JOBINFO stored;
  if (adding || QDqJobReadByKey(block->queue, block->job.key, &stored) != 0)
    QfdRemoveJobParts(block->queue, block->job.key);
  return error;
}
