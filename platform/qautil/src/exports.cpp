// The export table of QAUTIL.DLL. The library's ordinals are not known to
// its callers here; everything is found by name.
#include "qautil.h"
#include "win16/module.h"

// Maps exported names to the library's functions, so that a caller that looks a service up by name
// reaches the C++ function behind it. Each entry gives an ordinal, the public name, the function
// and a string describing the call. That string must agree with the function's declaration: its
// first letter stands for the result and the rest for the parameters in order, so "iwq" on
// QAutilSetWindowData covers a BOOL result, an HWND and an LPARAM. A change to a parameter list
// therefore needs the same change here, and a new service needs its own entry before a lookup by
// name can find it.
WIN16_EXPORTS_BEGIN
WIN16_EXPORT(0, "QAutilSetWindowData", QAutilSetWindowData, "iwq")
WIN16_EXPORT(0, "QAutilGetWindowData", QAutilGetWindowData, "qw")
WIN16_EXPORT(0, "QAutilRemoveWindowData", QAutilRemoveWindowData, "qw")
WIN16_EXPORT(0, "QAutilListMeasureItem", QAutilListMeasureItem, "wwi")
WIN16_EXPORT(0, "QAutilListWidestItem", QAutilListWidestItem, "iw")
WIN16_EXPORT(0, "QAutilFormatDate", QAutilFormatDate, "spp")
WIN16_EXPORT(0, "QAutilFormatTime", QAutilFormatTime, "sppi")
WIN16_EXPORT(0, "QAutilParseDate", QAutilParseDate, "isp")
WIN16_EXPORT(0, "QAutilParseTime", QAutilParseTime, "isp")
WIN16_EXPORT(0, "QAutilCopyListBox", QAutilCopyListBox, "iwww")
WIN16_EXPORT(0, "QAutilEditFilter", QAutilEditFilter, "iwiww")
WIN16_EXPORT(0, "QAutilEditFilterCallback", QAutilEditFilterCallback, "iwiwwf")
WIN16_EXPORT(0, "QAutilEditFilterDone", QAutilEditFilterDone, "vw")
WIN16_EXPORT(0, "QAutilListSetExtent", QAutilListSetExtent, "iwii")
WIN16_EXPORT(0, "QAutilInit", QAutilInit, "iw")
WIN16_EXPORT(0, "QAutilDone", QAutilDone, "v")
WIN16_EXPORT(0, "QAutilInitCount", QAutilInitCount, "i")
WIN16_EXPORT(0, "QAutilCheckResources", QAutilCheckResources, "iwwwww")
WIN16_EXPORT(0, "QAutilGetDateTime", QAutilGetDateTime, "vpp")
WIN16_EXPORT(0, "QAutilFormatDateTime", QAutilFormatDateTime, "pppp")
WIN16_EXPORT(0, "QAutilExpandEnvironment", QAutilExpandEnvironment, "ipi")
WIN16_EXPORT(0, "QAutilPathToUnc", QAutilPathToUnc, "ispi")
WIN16_EXPORT(0, "QAutilCompareDateTime", QAutilCompareDateTime, "ipppp")
WIN16_EXPORT(0, "QAutilNextOccurrence", QAutilNextOccurrence, "iwpppp")
WIN16_EXPORT(0, "QAutilQuestionBox", QAutilQuestionBox, "")
WIN16_EXPORT(0, "QAutilErrorBox", QAutilErrorBox, "")
WIN16_EXPORT(0, "QAutilFileAccess", QAutilFileAccess, "isw")
WIN16_EXPORT(0, "QAutilFileRemove", QAutilFileRemove, "is")
WIN16_EXPORT(0, "QAutilConvertDatabase", QAutilConvertDatabase, "is")
WIN16_EXPORTS_END
