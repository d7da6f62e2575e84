// One-dimensional arrays that built-ins fill and sort: resizing, the drive,
// file, directory and INI-name lists, and the sorts. An array is a block of
// the run's heap: {dimension count, element size, then per dimension its
// {upper, lower} pair, the last dimension's first, then the elements}.
// Every descriptor is checked against its block before it is used.
#include <cstring>
#include <string>
#include <vector>

#include "runtime.h"

namespace {

constexpr uint32_t kMaxArrayData = 32767;
constexpr UINT kIniNamesSize = 4096;
constexpr int kDefaultFileMask = 0x71;  // read-only, directory, archive, normal
constexpr BYTE kNormalBit = 0x40;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t(v >> 8);
}

// The array's descriptor and element count, checked against its block;
// null for handle 0 (never dimensioned). More than one dimension is 311.
struct ArrayView {
  uint8_t* base = nullptr;
  uint16_t dims = 0;
  uint16_t elementSize = 0;
  uint32_t count = 0;
  uint8_t* elements = nullptr;
  int16_t lower = 0;
};

ArrayView ViewArray(RunContext* c, WORD array) {
  ArrayView v;
  if (array == 0) return v;
  UINT size = StrHeapBlockSize(c->hHeap, array);
  if (size < 4) RaiseFatal(c);
  v.base = StrHeapBase(c->hHeap) + array;
  v.dims = Get16(v.base);
  v.elementSize = Get16(v.base + 2);
  if (v.dims > 1) RaiseRuntimeError(c, 311, 311);
  uint32_t header = 4 + 4u * v.dims;
  if (header > size) RaiseFatal(c);
  if (v.dims == 1) {
    int32_t upper = int16_t(Get16(v.base + 4));
    v.lower = int16_t(Get16(v.base + 6));
    int32_t extent = upper - v.lower + 1;
    if (extent < 0 || header + uint64_t(extent) * v.elementSize > size) RaiseFatal(c);
    v.count = uint32_t(extent);
  }
  v.elements = v.base + header;
  return v;
}

// Makes the array one-dimensional with `count` zeroed elements of `width`
// bytes (no dimension for 0), the lower bound kept; false when the block
// cannot grow.
bool Reshape(RunContext* c, WORD* array, uint32_t count, uint16_t width, int16_t lower) {
  uint32_t data = count * width;
  if (data > kMaxArrayData) return false;
  UINT bytes = UINT(count == 0 ? 4 : 8 + data);
  WORD h = *array == 0 ? StrHeapAlloc(c->hHeap, bytes) : StrHeapReAlloc(c->hHeap, *array, bytes);
  if (h == 0) return false;
  *array = h;
  uint8_t* p = StrHeapBase(c->hHeap) + h;
  Put16(p, count == 0 ? 0 : 1);
  Put16(p + 2, width);
  if (count != 0) {
    Put16(p + 4, uint16_t(lower + int32_t(count) - 1));
    Put16(p + 6, uint16_t(lower));
    std::memset(p + 8, 0, data);
  }
  return true;
}

// The string array at parameter n filled with `texts`, or (301, 1) after
// it has been left describing the elements filled.
void FillStringArray(RunContext* c, int16_t n, const std::vector<std::string>& texts) {
  WORD array = GetArgString(c, n);
  bool ok = ResizeStringArray(c, &array, WORD(texts.size() > 0xFFFF ? 0 : texts.size())) != 0 &&
            texts.size() <= 0xFFFF;
  SetArgWord(c, n, array);
  if (!ok) RaiseRuntimeError(c, 301, 1);
  for (size_t i = 0; i < texts.size(); ++i) {
    WORD s = CreateStringValue(c, texts[i].c_str());
    ArrayView v = ViewArray(c, array);
    if (s == 0) {
      // Only the elements filled stay.
      if (i == 0) {
        Put16(v.base, 0);
      } else {
        Put16(v.base + 4, uint16_t(v.lower + int32_t(i) - 1));
      }
      RaiseRuntimeError(c, 301, 1);
    }
    Put16(v.elements + 2 * i, s);
  }
}

// ---- lists ------------------------------------------------------------------------

void DriveList(RunContext* c) {
  std::vector<std::string> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (DosDriveExists(letter) != 0) drives.emplace_back(1, letter);
  FillStringArray(c, 0, drives);
}

std::string OptionalText(RunContext* c, int16_t n, const char* otherwise) {
  if (int16_t(GetArgWord(c, -1)) <= n) return otherwise;
  ArgText t(c, n);
  return std::string(t.text, strnlen(t.text, t.length));
}

// Find-first and next in a transfer area of the call's own; `take` decides
// per entry. Answers the final DOS error (18 when the search ran out).
template <typename Take>
int ListFiles(const std::string& pattern, int mask, std::vector<std::string>* names, Take take) {
  DOSFINDDATA find{};
  DOSFINDDATA* previous = DosGetDta();
  DosSetDta(&find);
  for (int rc = RtDosFindFirst(pattern.c_str(), mask);; rc = RtDosFindNext()) {
    if (rc != 0) {
      DosFindClose(&find);
      DosSetDta(previous);
      return rc;
    }
    char oem[sizeof(find.name) + 1] = {};
    std::memcpy(oem, find.name, sizeof(find.name));
    if (take(find.attrib, oem)) {
      char ansi[sizeof(oem)];
      OemToAnsi(oem, ansi);
      names->emplace_back(ansi);
    }
  }
}

void FinishList(RunContext* c, int rc, const std::vector<std::string>& names) {
  FillStringArray(c, 0, names);
  if (rc != DOSERR_NO_MORE_FILES) RaiseDosError(c, rc, 0);
}

void FileList(RunContext* c) {
  std::string pattern = OptionalText(c, 1, "*.*");
  int mask = int16_t(GetArgWord(c, -1)) >= 3 ? GetArgInt(c, 2) & 0xFF : 0;
  if (mask == 0) mask = kDefaultFileMask;
  ViewArray(c, GetArgString(c, 0));  // 311 before anything is searched
  std::vector<std::string> names;
  int rc = ListFiles(pattern, mask, &names, [&](BYTE attributes, const char*) {
    int a = attributes == 0 ? kNormalBit : attributes;
    return (a & ~mask) == 0;
  });
  FinishList(c, rc, names);
}

void DirList(RunContext* c) {
  std::string pattern = OptionalText(c, 1, "*.*");
  ViewArray(c, GetArgString(c, 0));
  std::vector<std::string> names;
  int rc = ListFiles(pattern, _A_SUBDIR, &names, [](BYTE attributes, const char* name) {
    return (attributes & _A_SUBDIR) != 0 && name[0] != '.';
  });
  FinishList(c, rc, names);
}

void IniNames(RunContext* c) {
  std::string section = OptionalText(c, 0, "");
  bool withFile = int16_t(GetArgWord(c, -1)) >= 3;
  std::string file = OptionalText(c, 2, "");
  ViewArray(c, GetArgString(c, 1));
  std::vector<char> buffer(kIniNamesSize, 0);
  // An empty section name is passed as null, which lists nothing.
  const char* s = section.empty() ? nullptr : section.c_str();
  int n = withFile ? GetPrivateProfileString(s, nullptr, "", buffer.data(), int(kIniNamesSize),
                                             file.c_str())
                   : GetProfileString(s, nullptr, "", buffer.data(), int(kIniNamesSize));
  std::vector<std::string> names;
  for (size_t at = 0; at < size_t(n) && at < kIniNamesSize && buffer[at] != 0;) {
    size_t len = strnlen(buffer.data() + at, kIniNamesSize - at);
    names.emplace_back(buffer.data() + at, len);
    at += len + 1;
  }
  FillStringArray(c, 1, names);
}

// ---- sorts ------------------------------------------------------------------------

RunContext* g_sortRun = nullptr;

int16_t CompareStringElements(const void* a, const void* b) {
  WORD x = Get16(static_cast<const uint8_t*>(a));
  WORD y = Get16(static_cast<const uint8_t*>(b));
  const char* p = LockStringValue(g_sortRun, x);
  const char* q = LockStringValue(g_sortRun, y);
  int d = CompareTexts(p, q);
  UnlockStringValue(g_sortRun, x);
  UnlockStringValue(g_sortRun, y);
  return int16_t(d);
}

template <typename T>
int16_t CompareElements(const void* a, const void* b) {
  T x, y;
  std::memcpy(&x, a, sizeof(T));
  std::memcpy(&y, b, sizeof(T));
  return x < y ? -1 : y < x ? 1 : 0;
}

void SortArray(RunContext* c, uint16_t width, QSORTCOMPAREPROC compare) {
  ArrayView v = ViewArray(c, GetArgString(c, 0));
  if (v.count < 2) return;
  if (v.elementSize != width) RaiseFatal(c);
  g_sortRun = c;
  QuickSort(v.elements, int(v.count), width, compare);
  g_sortRun = nullptr;
}

void SortStrings(RunContext* c) { SortArray(c, 2, CompareStringElements); }
void SortIntegers(RunContext* c) { SortArray(c, 2, CompareElements<int16_t>); }
void SortLongs(RunContext* c) { SortArray(c, 4, CompareElements<int32_t>); }
void SortDoubles(RunContext* c) { SortArray(c, 8, CompareElements<double>); }
void SortSingles(RunContext* c) { SortArray(c, 4, CompareElements<float>); }

}  // namespace

int ResizeStringArray(RunContext* c, WORD* array, WORD count) {
  ArrayView v = ViewArray(c, *array);
  for (uint32_t i = 0; i < v.count && v.elementSize == 2; ++i) {
    FreeStringValue(c, Get16(v.elements + 2 * i));
    Put16(v.elements + 2 * i, 0);
  }
  return Reshape(c, array, count, 2, v.dims == 1 ? v.lower : 0) ? 1 : 0;
}

int ResizeIntArray(RunContext* c, WORD* array, WORD count) {
  ArrayView v = ViewArray(c, *array);
  if (v.dims == 1 && v.count == count && v.elementSize == 2) return 1;
  return Reshape(c, array, count, 2, v.dims == 1 ? v.lower : 0) ? 1 : 0;
}

void FillArrayListBuiltins(BUILTINPROC* table) {
  table[74] = DriveList;
  table[83] = FileList;
  table[84] = DirList;
  table[106] = IniNames;
  table[224] = SortStrings;
  table[225] = SortIntegers;
  table[226] = SortLongs;
  table[250] = SortDoubles;
  table[251] = SortSingles;
}
