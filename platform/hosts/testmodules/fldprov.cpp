// A field provider for the console's tests: fixed categories and fields,
// answering only for the context and parameter the tests pass. Built twice:
// with the enumerators at ordinals 10 and 11, and with other functions
// there and the enumerators by name only (FLDPROV_SHIFTED).
#include <cstring>

#include "win16/module.h"
#include "windows.h"

namespace {

struct Category {
  const char* name;
  const char* fields[4];
};
// "USERS" repeats "Users" in another case: a field only under the second
// is not found. The long names pass 63 characters.
const Category kCategories[] = {
    {"Users", {"Name", "Full Name", "Last Login", nullptr}},
    {"Disks", {"Volume", "Free Space", nullptr, nullptr}},
    {"USERS", {"Groups", nullptr, nullptr, nullptr}},
    {"Category name of eighty characters, longer than a console name holds.........",
     {"Field name of seventy characters, longer than a provider name may be..", nullptr, nullptr,
      nullptr}},
};
constexpr DWORD kContext = 0x00C0FFEE;
constexpr WORD kParameter = 7;

}  // namespace

extern "C" BOOL DIEnumCategories(DWORD context, WORD parameter, WORD index, LPSTR buffer) {
  if (context != kContext || parameter != kParameter || index >= std::size(kCategories)) return 0;
  strcpy(buffer, kCategories[index].name);
  return 1;
}

extern "C" BOOL DIEnumFields(LPCSTR category, WORD index, LPSTR buffer) {
  for (const Category& c : kCategories) {
    if (strcmp(c.name, category) != 0) continue;
    if (index >= 4 || !c.fields[index]) return 0;
    strcpy(buffer, c.fields[index]);
    return 1;
  }
  return 0;
}

// What a module may have at those ordinals instead.
extern "C" BOOL OtherTen(DWORD, WORD, WORD, LPSTR) { return 0; }
extern "C" BOOL OtherEleven(LPCSTR, WORD, LPSTR) { return 0; }

WIN16_EXPORTS_BEGIN
#ifdef FLDPROV_SHIFTED
WIN16_EXPORT(10, "OtherTen", OtherTen, "idwws")
WIN16_EXPORT(11, "OtherEleven", OtherEleven, "isws")
WIN16_EXPORT(20, "DIEnumCategories", DIEnumCategories, "idwws")
WIN16_EXPORT(21, "DIEnumFields", DIEnumFields, "isws")
#else
WIN16_EXPORT(10, "DIEnumCategories", DIEnumCategories, "idwws")
WIN16_EXPORT(11, "DIEnumFields", DIEnumFields, "isws")
#endif
WIN16_EXPORTS_END
