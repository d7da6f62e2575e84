// Field-definition files (.fld) and the check of a selection against the
// field provider that offers it.
#include <cstring>

#include "console.h"
#include "kovutil7.h"

namespace {

constexpr char kHeaderText[] =
    "QADMIN Field Definition File\r\nFields selected for a table view; do not edit.";
static_assert(sizeof kHeaderText + 1 <= 128, "the header text with 0x1A and NUL ends before 128");
constexpr WORD kRecord = sizeof(FIELDDEFRECORD);
// A file of this length or more holds 65,536 or more bytes of records.
constexpr LONG kFileLimit = LONG(sizeof(FIELDFILEHEADER)) + 65536;

int16_t Report(HFILE file, WORD text) {
  if (file != HFILE_ERROR) _lclose(file);
  MessageBeep(MB_ICONHAND);
  KovUtilFormatMessageBox(qconLibrary.instance, QCON_GETCONSOLEWINDOW(), IDS_QCON_FORMAT_R,
                          IDS_QCON_FATALERROR, MB_ICONHAND, int(text));
  return -1;
}

// A name read from a record: at most `max` characters, whatever the bytes.
void BoundedName(const char* from, size_t max, char* to) {
  size_t n = strnlen(from, max);
  memcpy(to, from, n);
  to[n] = 0;
}

}  // namespace

FIELDPROVIDER BindFieldProvider(HINSTANCE provider, DWORD context, WORD parameter) {
  FIELDPROVIDER p = {};
  if (provider) {
    // Through void (*)(): the export's own type is the provider's.
    p.categories = reinterpret_cast<DIENUMCATEGORIESPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(provider, "DIEnumCategories")));
    p.fields = reinterpret_cast<DIENUMFIELDSPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(provider, "DIEnumFields")));
  }
  p.context = context;
  p.parameter = parameter;
  return p;
}

// A provider writes into a buffer larger than the console's names; what it
// wrote is cut at 63 characters, NUL or not.
bool ProviderCategory(const FIELDPROVIDER& p, WORD index, char* name) {
  char buffer[QCON_PROVIDER_BUFFER] = {};
  if (!p.categories || !p.categories(p.context, p.parameter, index, buffer)) return false;
  BoundedName(buffer, QCON_FIELDCATEGORY_MAX, name);
  return true;
}

bool ProviderField(const FIELDPROVIDER& p, LPCSTR category, WORD index, char* name) {
  char buffer[QCON_PROVIDER_BUFFER] = {};
  if (!p.fields || !p.fields(category, index, buffer)) return false;
  BoundedName(buffer, QCON_FIELDCATEGORY_MAX, name);
  return true;
}

int16_t QCON_FIELDLOADFILE(LPCSTR path, HGLOBAL* block, WORD* count) {
  if (!path || !block) return Report(HFILE_ERROR, IDS_QCON_FIELDREADERROR);
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return Report(file, IDS_QCON_FIELDREADERROR);
  LONG length = _llseek(file, 0, 2);
  FIELDFILEHEADER header;
  if (length < 0 || _llseek(file, 0, 0) != 0 ||
      _lread(file, &header, sizeof header) != sizeof header ||
      memcmp(header.tag, QCON_FIELDFILE_TAG, 4) != 0 || header.version != QCON_FIELDFILE_VERSION)
    return Report(file, IDS_QCON_FIELDREADERROR);
  // 65,536 bytes of records or more cannot come in one read: refused before
  // anything is allocated.
  LONG rest = length - LONG(sizeof header);
  if (rest <= 0 || length >= kFileLimit) return Report(file, IDS_QCON_FIELDREADERROR);
  *block = GlobalAlloc(GMEM_MOVEABLE, DWORD(rest));
  if (!*block) return Report(file, IDS_QCON_FIELDREADERROR);
  void* data = GlobalLock(*block);
  UINT got = data ? _lread(file, data, UINT(rest)) : UINT(HFILE_ERROR);
  if (data) GlobalUnlock(*block);
  if (got != UINT(rest)) {
    GlobalFree(*block);
    *block = 0;
    return Report(file, IDS_QCON_FIELDREADERROR);
  }
  _lclose(file);
  if (count) *count = WORD(rest / kRecord);
  return 0;
}

int16_t QCON_FIELDSAVEFILE(LPCSTR path, HGLOBAL block, WORD count) {
  if (!path) return Report(HFILE_ERROR, IDS_QCON_FIELDWRITEERROR);
  HFILE file = _lcreat(path, 0);
  if (file == HFILE_ERROR) return Report(file, IDS_QCON_FIELDWRITEERROR);
  FIELDFILEHEADER header;
  memset(&header, 0, sizeof header);
  memcpy(header.tag, QCON_FIELDFILE_TAG, 4);
  header.version = QCON_FIELDFILE_VERSION;
  wsprintf(header.text, "%s%c", kHeaderText, 0x1A);
  bool written = _lwrite(file, &header, sizeof header) == sizeof header;
  // The records must lie in the block: a count the block cannot hold, or
  // one past a 16-bit length, writes nothing.
  DWORD bytes = DWORD(count) * kRecord;
  const void* data = block ? GlobalLock(block) : nullptr;
  if (written && data && bytes <= 0xFFFF && GlobalSize(block) >= bytes)
    written = _lwrite(file, data, UINT(bytes)) == UINT(bytes);
  else
    written = false;
  if (data) GlobalUnlock(block);
  if (!written) {
    _lclose(file);
    OFSTRUCT of;
    OpenFile(path, &of, OF_DELETE);
    return Report(HFILE_ERROR, IDS_QCON_FIELDWRITEERROR);
  }
  _lclose(file);
  return 0;
}

BOOL QCON_FIELDVERIFYFIELDS(DWORD context, WORD parameter, HINSTANCE provider, HGLOBAL block,
                            WORD count) {
  if (!provider || !block || !count) return FALSE;
  FIELDPROVIDER p = BindFieldProvider(provider, context, parameter);
  char name[QCON_FIELDCATEGORY_MAX + 1];
  if (!p.categories || !p.fields || !ProviderCategory(p, 0, name)) return FALSE;
  auto* records = static_cast<const FIELDDEFRECORD*>(GlobalLock(block));
  if (!records) return FALSE;
  // Only the records the block really holds are looked at.
  DWORD held = GlobalSize(block) / kRecord;
  bool all = held >= count;
  for (WORD r = 0; all && r < count; ++r) {
    char category[QCON_FIELDNAME_SIZE], field[QCON_FIELDNAME_SIZE];
    BoundedName(records[r].category, QCON_FIELDCATEGORY_MAX, category);
    BoundedName(records[r].field, QCON_FIELDNAME_MAX, field);
    // The first category of that name, ignoring case, and only its fields.
    bool found = false;
    for (WORD c = 0; c < 0xFFFF && ProviderCategory(p, c, name); ++c) {
      if (lstrcmpi(name, category) != 0) continue;
      char provided[QCON_FIELDCATEGORY_MAX + 1];
      for (WORD f = 0; !found && f < 0xFFFF && ProviderField(p, name, f, provided); ++f)
        found = lstrcmpi(provided, field) == 0;
      break;
    }
    all = found;
  }
  GlobalUnlock(block);
  return all ? TRUE : FALSE;
}
