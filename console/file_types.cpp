// File types of the modules: collected once at the start of the message
// loop, freed at close; the filter lists of the common dialogs built from
// them, and the module that owns an extension.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

namespace {

// A module's text in a record: at most 64 characters, whether or not it
// ends inside its field.
size_t FieldLength(const char* text) { return strnlen(text, QCON_FILETYPE_TEXT_MAX); }

bool Carries(const FILETYPERECORD& record, WORD mask) { return (record.flags & mask) != 0; }

// The extension of one pattern of a list ("*.dst" -> "dst"): the text
// after the first dot of its last component, as KovKrnlGetExtension reads
// a path; empty when there is none.
std::string PatternExtension(const std::string& pattern) {
  size_t name = pattern.find_last_of("\\:");
  name = name == std::string::npos ? 0 : name + 1;
  size_t dot = pattern.find('.', name);
  return dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
}

}  // namespace

std::vector<std::string> QconPatternExtensions(const FILETYPERECORD& record) {
  std::vector<std::string> out;
  std::string list(record.pattern, FieldLength(record.pattern));
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(';', at);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(at, end - at);
    size_t first = item.find_first_not_of(' '), last = item.find_last_not_of(' ');
    item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
    out.push_back(PatternExtension(item));
    at = end + 1;
  }
  return out;
}

DWORD EXTENSIONGETSIZEOFLIST(const FILETYPERECORD* first, WORD count, WORD mask) {
  DWORD size = 0;
  for (WORD i = 0; first && i < count; ++i)
    if (Carries(first[i], mask))
      size += DWORD(FieldLength(first[i].description) + 1 + FieldLength(first[i].pattern) + 1);
  return size;
}

int16_t EXTENSIONGETLIST(const FILETYPERECORD* first, WORD count, LPSTR buffer, DWORD size,
                         WORD mask) {
  if (!buffer) return -1;
  DWORD at = 0;
  for (WORD i = 0; first && i < count; ++i) {
    if (!Carries(first[i], mask)) continue;
    size_t description = FieldLength(first[i].description), pattern = FieldLength(first[i].pattern);
    if (at + description + 1 + pattern + 1 > size) return -1;
    memcpy(buffer + at, first[i].description, description);
    at += DWORD(description);
    buffer[at++] = '\0';
    memcpy(buffer + at, first[i].pattern, pattern);
    at += DWORD(pattern);
    buffer[at++] = '\0';
  }
  if (at < size) buffer[at] = '\0';
  return 0;
}

HINSTANCE EXTENSIONFINDQNLID(const FILETYPERECORD* first, WORD count, LPCSTR extension, WORD mask) {
  // A wildcard names no type: "NAME.*" is an invalid extension.
  if (!first || !extension || !*extension || strpbrk(extension, "*?")) return 0;
  for (WORD i = 0; i < count; ++i) {
    if (!Carries(first[i], mask)) continue;
    for (const std::string& own : QconPatternExtensions(first[i]))
      if (!own.empty() && lstrcmpi(own.c_str(), extension) == 0)
        return HINSTANCE(first[i].instance);
  }
  return 0;
}
