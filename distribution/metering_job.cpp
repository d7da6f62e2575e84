// The metering-agent job (command 7): one job that adds the workstation
// agent's program line to the workstation's c:\autoexec.bat. The action
// is built before the job is stored, and a job whose action cannot be
// stored is deleted again, so that the queue never holds the job alone.
#include <cstdlib>
#include <cstring>

#include "kovkrnl7.h"
#include "kovnet7.h"
#include "qfd.h"

namespace {

constexpr char kAgentProgram[] = "qanode.exe";
constexpr char kAutoexec[] = "c:\\autoexec.bat";
constexpr BYTE kMeteringFlags1 = JOBF1_DOSAGENT | JOBF1_REFUSE | JOBF1_BACKUP | JOBF1_RETRYERROR |
                                 JOBF1_RETRYREFUSED | JOBF1_RESET;  // 0x7D

// The agent's program line, or false when the console has no agent
// directory (then no job is added).
bool AgentLine(LPSTR line, WORD size) {
  memset(line, 0, size);
  if (QCON_DIRGETAGENT(int16_t(size), line, 0, 0) < 0 || !line[0]) return false;
  if (KovKrnlAppendPath(line, kAgentProgram, int16_t(size)) != 0) return false;
  KovNetMapPathForAccess(0, line, line, int16_t(size));
  AnsiLower(line);
  KovNetUncToDrivePath(0, line, line, int16_t(size));
  return line[0] != '\0';
}

// Opens the console's queue, converting an old-format file without asking.
bool OpenQueue(HWND console, WORD* queue) {
  char path[QFD_PATH_SIZE];
  if (!QfdQueuePath(console, path)) return false;
  *queue = 0;
  WORD error = QDqOpen(path, queue);
  if (error == QDQ_ERR_OLDFORMAT && QDQUPDATEHEADERFORMAT(path) == 0) error = QDqOpen(path, queue);
  if (error || !*queue) {
    if (*queue) QDqClose(*queue);
    return false;
  }
  return true;
}

}  // namespace

void QfdAddMeteringJob(HWND console) {
  QEFMOD_UPDATEMODULEDATABASE(4303);

  // The action first: the line must exist before anything is stored.
  auto* action = static_cast<ACTION_EDITTEXTFILE*>(calloc(1, sizeof(ACTION_EDITTEXTFILE)));
  if (!action) return;
  if (!AgentLine(action->text1, sizeof action->text1)) {
    free(action);
    return;
  }
  action->head.type = ACTION_TYPE_EDITTEXTFILE;
  action->head.size = ACTION_EDITTEXTFILE_SIZE;
  action->head.options = 3;
  action->search.search = SEARCH_DEFAULT;  // the words at 13 and 15: 33, 0
  action->operation = EDITTEXT_OP_ADDLINE;
  action->opFlags1 = 0x62;  // flag word 0x0062
  action->opFlags2 = 0x00;
  lstrcpyn(action->path, kAutoexec, sizeof action->path);

  WORD queue = 0;
  if (!OpenQueue(console, &queue)) {
    free(action);
    return;
  }
  JOBINFO job;
  if (JOBRECORDINIT(queue, &job) == 0) {
    QFD_LOADSTRING(3116, job.title, JOB_TITLE_SIZE);
    job.flags1 = kMeteringFlags1;
    job.flags2 = JOB_DEFAULT_FLAGS2;
    if (QDqJobAdd(queue, &job) == 0 && QDqActionAdd(queue, job.key, &action->head, 1) != 0)
      QDqJobDelete(queue, &job);
  }
  free(action);
  QDqClose(queue);
}
