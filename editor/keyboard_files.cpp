// Key bindings by name, and the keyboard files that keep them: a signature,
// the menu-accelerator flag, then key name and function name pairs (48 and
// 48 bytes; 18 and 32 in the older form).
#include <cstring>

#include "wbedit.h"

namespace {

constexpr size_t kSignatureBytes = 18;
const char kSignature[] = "Texavant 2.0";
const char kOldSignature[] = "Fernhold Editor";

struct RecordForm {
  size_t keyBytes, functionBytes;
};
constexpr RecordForm kCurrentForm{48, 48};
constexpr RecordForm kOldForm{18, 32};

#pragma pack(push, 1)
struct KEYFILEHEADER {
  char signature[kSignatureBytes];
  uint16_t menuAccelerators;
};
struct KEYFILERECORD {
  char keyName[48];
  char functionName[48];
};
#pragma pack(pop)
static_assert(sizeof(KEYFILEHEADER) == 20);
static_assert(sizeof(KEYFILERECORD) == 96);

// A name field of a file: usable only when it ends inside its width, so
// that an over-long name matches nothing.
bool FieldName(const char* field, size_t width, char* out) {
  const void* end = std::memchr(field, 0, width);
  if (end == nullptr) return false;
  std::memcpy(out, field, static_cast<const char*>(end) - field + 1);
  return true;
}

int FileMessage(UINT id) { return MessageBoxById(id, 0, MB_ICONEXCLAMATION); }

// Steps 3 and 4 of the read on an open file whose signature was accepted.
// A file whose bindings all fail to resolve is refused, and the table and
// flag stay as they were.
bool ReadBindings(HFILE file, const RecordForm& form) {
  EditorState& a = App();
  uint16_t flag = 0;
  if (_lread(file, &flag, sizeof(flag)) != sizeof(flag)) return false;
  KEYENTRY saved[kKeyEntries];
  std::memcpy(saved, KeyTable(), sizeof(saved));
  for (KEYENTRY* e = KeyTable(); e->command; ++e) e->function = 0;
  const size_t recordBytes = form.keyBytes + form.functionBytes;
  char record[sizeof(KEYFILERECORD)];
  int records = 0, bound = 0;
  while (_lread(file, record, UINT(recordBytes)) == recordBytes) {
    ++records;
    char key[49], function[49];
    if (!FieldName(record, form.keyBytes, key) ||
        !FieldName(record + form.keyBytes, form.functionBytes, function))
      continue;
    bound += BindKey(key, function);
  }
  if (records > 0 && bound == 0) {
    std::memcpy(KeyTable(), saved, sizeof(saved));
    return false;
  }
  a.settings.menuAccelerators = flag ? 1 : 0;
  return true;
}

int WriteBindings(HFILE file, void*) {
  KEYFILEHEADER header;
  std::memset(&header, 0, sizeof(header));
  std::memcpy(header.signature, kSignature, sizeof(kSignature));
  header.menuAccelerators = App().settings.menuAccelerators;
  if (_lwrite(file, &header, sizeof(header)) != sizeof(header)) return 0;
  for (const KEYENTRY* e = KeyTable(); e->command; ++e) {
    const char* name = KeyFunctionName(e->function);
    // A key the current table does not name could never be read back.
    if (name == nullptr || e->keyName[0] == 0) continue;
    KEYFILERECORD r;
    std::memset(&r, 0, sizeof(r));
    lstrcpyn(r.keyName, e->keyName, sizeof(r.keyName));
    lstrcpyn(r.functionName, name, sizeof(r.functionName));
    if (_lwrite(file, &r, sizeof(r)) != sizeof(r)) return 0;
  }
  return 1;
}

}  // namespace

KEYENTRY* FindKeyEntry(const char* keyName) {
  // A name longer than the field matches no key.
  if (keyName == nullptr || keyName[0] == 0 || std::strlen(keyName) >= kKeyNameChars)
    return nullptr;
  for (KEYENTRY* e = KeyTable(); e->command; ++e)
    if (e->keyName[0] && lstrcmpi(e->keyName, keyName) == 0) return e;
  return nullptr;
}

int BindKey(const char* keyName, const char* functionName) {
  KEYENTRY* e = FindKeyEntry(keyName);
  uint32_t function = KeyFunctionByName(functionName);
  if (e == nullptr || function == 0) return 0;
  e->function = function;
  return 1;
}

int UnassignKey(const char* keyName) {
  KEYENTRY* e = FindKeyEntry(keyName);
  if (e == nullptr) return 0;
  e->function = 0;
  return 1;
}

int ReadKeyboardFile(const char* path, int complain) {
  if (path == nullptr || path[0] == 0) return 0;
  HFILE file = KovKrnlFileOpen(path, 0);
  if (file == HFILE_ERROR) {
    if (complain) FileMessage(IDS_NO_SUCH_FILE);
    return 0;
  }
  char signature[kSignatureBytes + 1] = {};
  bool read = _lread(file, signature, kSignatureBytes) == kSignatureBytes;
  const RecordForm* form = nullptr;
  if (read && std::strcmp(signature, kSignature) == 0) form = &kCurrentForm;
  if (read && std::strcmp(signature, kOldSignature) == 0) form = &kOldForm;
  bool ok = form != nullptr && ReadBindings(file, *form);
  _lclose(file);
  if (!ok) FileMessage(IDS_BAD_KEYFILE);
  return ok ? 1 : 0;
}

int WriteKeyboardFile(const char* path) {
  if (path == nullptr || path[0] == 0) return 0;
  if (!ReplaceFileSafely(path, WriteBindings, nullptr)) {
    FileMessage(IDS_KEYFILE_WRITE);
    return 0;
  }
  ShowStatusMessage(IDS_WRITE_SUCCESSFUL, 1);
  return 1;
}
