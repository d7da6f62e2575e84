// A new job's record: the store's identity and key, then the defaults.
#include <cstring>

#include "qautil.h"
#include "qfd.h"

// Clears the record and lets the store initialise it before the defaults overwrite the option and
// schedule fields, so a store error, shown and returned, leaves them unset; a null job gives
// 0xFFFF with nothing touched.
QFD_EXPORT WORD JOBRECORDINIT(WORD queue, JOBINFO* job) {
  if (!job) return 0xFFFF;
  memset(job, 0, sizeof *job);
  WORD error = QDqJobRecordInit(queue, job);
  if (error) {
    QFD_DISPLAYQDQERROR(queue, error);
    return error;
  }
  job->flags1 = JOB_DEFAULT_FLAGS1;
  job->flags2 = JOB_DEFAULT_FLAGS2;
  job->hold = 0;
  job->priority = JOB_PRIORITY_NORMAL;
  job->frequency = JOB_FREQ_ONCE;
  job->errorRetries = JOB_DEFAULT_RETRIES;
  job->refusalRetries = JOB_DEFAULT_RETRIES;
  job->minimumSpace = 0;
  job->spaceDrive = JOB_DEFAULT_DRIVE;
  job->recipientCount = 0;
  job->rowNumber = 0;
  QAutilGetDateTime(&job->startDate, &job->startTime);
  return 0;
}
