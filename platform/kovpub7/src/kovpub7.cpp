// KOVPUB7 stand-in: the editor's entries for compiling and running.
#include "kovpub7.h"

#include "win16/module.h"

namespace {

constexpr char kCompilerCaption[] = "Kovrant BASIC Compiler";
int g_initCount = 0;

}  // namespace

void InitPublics() { ++g_initCount; }

// A call without a matching InitPublics leaves the count at 0 rather than taking it below.
void TermPublics() {
  if (g_initCount > 0) --g_initCount;
}

void UnRegisterExtensions(HINSTANCE) {}

WORD Compile(HINSTANCE, HWND window, LPCSTR source, PROGRAMRECORD* program, void*, void*) {
  char message[300];
  WORD result = KovComCompile(source, program, message, sizeof message);
  // The box is modal, so the caller gets the line number only after the user has closed it.
  if (result != 0) MessageBox(window, message, kCompilerCaption, MB_OK | MB_ICONEXCLAMATION);
  return result;
}

// The first letter of each signature is the result and the rest are the parameters in order, so it
// must change along with the function.
WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "InitPublics", InitPublics, "v")
WIN16_EXPORT(2, "TermPublics", TermPublics, "v")
WIN16_EXPORT(3, "Compile", Compile, "wwwsppp")
WIN16_EXPORT(4, "Execute", Execute, "wp")
WIN16_EXPORT(5, "UnRegisterExtensions", UnRegisterExtensions, "vw")
WIN16_EXPORTS_END
