// AGENTSIM.EXE: a workstation agent's visits, simulated. For every job in
// a distribution queue it writes, for each of a number of workstations, the
// status record and the log entries an agent writes when it carries the
// job out there, through the store's test-only visit call. The data is the
// same for the same arguments, so tests and screenshots can rely on it.
//
//   AGENTSIM.EXE queue [stations [entries]]
//
// stations: workstations per job (default 3, at most 250); entries: log
// entries per visit (default 8, the pattern below; more repeat its file
// actions). The result is 0, or the store's error code.
#include "agentsim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qdq.h"
#include "windows.h"

namespace {

constexpr size_t kEntry = QDQ_LOGENTRY_SIZE;

// The log entry's fields (offsets of the 352-byte record).
struct Entry {
  BYTE event, flags, severity;
  const char* text;
  const char* extension;
};

// One visit's pattern: started, the file actions, a program, an error on
// some stations, completion.
const Entry kFileActions[] = {
    {8, 0x01, 1, "C:\\AUTOEXEC.BAT", "001"},    // copy with a backup
    {9, 0x00, 2, "C:\\WINDOWS\\WIN.INI", ""},   // replace, no backup
    {10, 0x01, 1, "C:\\OLD\\TOOL.EXE", "002"},  // delete with a backup
    {11, 0x01, 1, "C:\\CONFIG.SYS", "003"},     // edit with a backup
    {14, 0x00, 1, "C:\\APPS", ""},              // make directory
};

void Put(BYTE* rec, const Entry& e) {
  rec[78] = e.event;
  rec[79] = e.flags;
  rec[83] = e.severity;
  lstrcpyn(reinterpret_cast<char*>(rec + 84), e.text, 251);
  lstrcpyn(reinterpret_cast<char*>(rec + 335), e.extension, 17);
}

}  // namespace

void AgentSimAddress(DWORD job, WORD station, BYTE* address) {
  memset(address, 0, 26);
  address[3] = 1;  // network 00000001
  address[6] = 0x1B;
  address[7] = BYTE(job);
  address[8] = BYTE(station >> 8);
  address[9] = BYTE(station);
}

std::vector<BYTE> AgentSimEntries(WORD station, DWORD count) {
  std::vector<BYTE> recs(size_t(count) * kEntry, 0);
  const DWORD files = sizeof kFileActions / sizeof kFileActions[0];
  for (DWORD i = 0; i < count; ++i) {
    BYTE* rec = &recs[size_t(i) * kEntry];
    if (i == 0)
      Put(rec, {1, 0, 1, "Job started", ""});
    else if (i + 1 == count)
      Put(rec, {2, 0, 1, "Job complete", ""});
    else if (i + 2 == count && station % 3 == 2)
      Put(rec, {5, 0, 3, "Not enough disk space", ""});
    else if (i + 2 == count)
      Put(rec, {12, 0, 1, "C:\\APPS\\SETUP.EXE", ""});
    else {
      Entry e = kFileActions[(i - 1) % files];
      if (e.event == 10 && station % 2 == 1) e.flags |= 0x02;  // its backup went
      Put(rec, e);
    }
  }
  return recs;
}

int16_t AgentSimVisit(HANDLE queue, DWORD job, WORD station, DWORD entries) {
  BYTE status[QDQ_LOGHEADER_SIZE] = {};
  memcpy(status + 30, &job, 4);
  AgentSimAddress(job, station, status + 34);
  snprintf(reinterpret_cast<char*>(status + 64), 65, "USER%02u", unsigned(station));
  DOSDATE d;
  DOSTIME t;
  DosGetDate(&d);
  DosGetTime(&t);
  // Last access a minute apart per station; completed where no error came.
  const BYTE access[6] = {d.month, d.day, BYTE(d.year - 1900), t.hour, BYTE(station % 60), 0};
  memcpy(status + 140, access, sizeof access);
  if (station % 3 != 2) memcpy(status + 134, access, sizeof access);
  std::vector<BYTE> recs = AgentSimEntries(station, entries);
  return QDqTestAgentVisit(queue, status, recs.data(), entries);
}

int16_t AgentSimRun(LPCSTR path, WORD stations, DWORD entries) {
  HANDLE queue = 0;
  if (int16_t e = QDqOpen(path, &queue)) return e;
  std::vector<DWORD> jobs;
  BYTE job[QDQ_JOBINFO_SIZE];
  for (int16_t e = QDqJobFirst(queue); e == 0; e = QDqJobNext(queue))
    if (QDqJobReadCurrent(queue, job) == 0) {
      DWORD key;
      memcpy(&key, job + 19, 4);
      jobs.push_back(key);
    }
  int16_t result = 0;
  for (DWORD key : jobs)
    for (WORD s = 1; s <= stations && result == 0; ++s)
      result = AgentSimVisit(queue, key, s, entries);
  QDqClose(queue);
  return result;
}
