// A library that only carries resources: its version information is read
// from its file.

#include "win16/module.h"

extern "C" int KtVerValue() { return 7; }

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "KtVerValue", KtVerValue, "n")
WIN16_EXPORTS_END
