// AGENTSIM.EXE's entry: "queue [stations [entries]]" (see agentsim.cpp).
#include <cstdio>

#include "agentsim.h"

// Parses and range-checks the command line, then returns AgentSimRun's result as the exit status.
extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE, HINSTANCE, LPSTR line,
                                                              int) {
  char path[261] = "";
  unsigned long stations = 3, entries = 8;
  // Counts that are not given keep their defaults; %260s leaves room for the NUL.
  if (!line || sscanf(line, "%260s %lu %lu", path, &stations, &entries) < 1) return 1;
  if (stations < 1 || stations > 250 || entries < 2 || entries > 100000) return 1;
  return AgentSimRun(path, WORD(stations), DWORD(entries));
}
