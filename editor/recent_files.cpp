// The recent-files list: four paths, most recent first.
#include <cstring>

#include "wbedit.h"

// Puts the path first: with A, B, C, D stored, adding C gives C, A, B, D, and adding E drops D.
void AddRecentFile(const char* path) {
  auto& list = App().settings.recentFiles;
  constexpr int kEntries = int(sizeof(list) / sizeof(list[0]));
  int n = kEntries - 1;
  for (int i = 0; i < kEntries; ++i) {
    if (list[i][0] && std::strcmp(list[i], path) == 0) {
      n = i;
      break;
    }
  }
  for (int i = n; i > 0; --i) std::memcpy(list[i], list[i - 1], sizeof(list[i]));
  lstrcpyn(list[0], path, sizeof(list[0]));
}
