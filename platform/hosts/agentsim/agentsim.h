// The agent simulator's pieces, for the tests and benchmarks that write
// the same visits without starting the program.
#pragma once

#include <vector>

#include "windows.h"

// The raw 26-byte address of station `station` for job `job`.
void AgentSimAddress(DWORD job, WORD station, BYTE* address);
// `count` (at least 2) 352-byte log entries of one visit to `station`.
std::vector<BYTE> AgentSimEntries(WORD station, DWORD count);
// One visit: the status record and its entries; the store's result.
int16_t AgentSimVisit(HANDLE queue, DWORD job, WORD station, DWORD entries);
// Every job of the queue at `path` visited on `stations` workstations.
int16_t AgentSimRun(LPCSTR path, WORD stations, DWORD entries);
