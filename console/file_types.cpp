// File types of the modules: collected once at the start of the message
// loop, freed at close.
#include <cstdlib>

#include "console.h"

int16_t QCON_EXTLOAD(HWND console) {
  bool found = false;
  std::vector<MODULEENTRY> modules = QconLoadedModules(console, &found);
  if (!found) return -1;
  for (const MODULEENTRY& module : modules) {
    if (!module.commandProc) continue;
    WORD count = LOWORD(module.commandProc(console, QNL_CMD_FILETYPECOUNT, 0, 0));
    for (WORD j = 0; j < count; ++j) {
      FILETYPERECORD record = {};
      record.instance = module.instance;
      if (!module.commandProc(console, QNL_CMD_GETFILETYPE, j, reinterpret_cast<LPARAM>(&record)))
        continue;
      // A module's texts need not end inside their fields.
      record.description[sizeof record.description - 1] = '\0';
      record.pattern[sizeof record.pattern - 1] = '\0';
      record.instance = module.instance;
      ConsoleLock block(console);
      if (!block) return -1;
      if (block->fileTypeCount == 0xFFFF) continue;
      auto* grown = static_cast<FILETYPERECORD*>(
          realloc(block->fileTypes, (size_t(block->fileTypeCount) + 1) * sizeof(FILETYPERECORD)));
      if (!grown) continue;  // the record is dropped
      grown[block->fileTypeCount] = record;
      block->fileTypes = grown;
      ++block->fileTypeCount;
    }
  }
  return 0;
}

int16_t QCON_EXTFREEALL(HWND console) {
  ConsoleLock block(console);
  if (!block) return -1;
  free(block->fileTypes);
  block->fileTypes = nullptr;
  block->fileTypeCount = 0;
  return 0;
}
