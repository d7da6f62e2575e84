// The console hands its in-memory records to the stand-ins field by field;
// these checks keep QCONCMD's declarations in step with theirs.
#include "kovgui7.h"
#include "kovutil7.h"
#include "qconcmd.h"

// Compares, while compiling, the size of each console record and the offsets of selected members
// with those of its counterpart, and adds nothing to the running program. A member that is moved
// or resized in only one of two paired declarations stops the build here, provided it shifts a
// checked offset or the total size.
static_assert(sizeof(ABOUTINFO) == sizeof(KOVABOUTINFO));
static_assert(offsetof(ABOUTINFO, owner) == offsetof(KOVABOUTINFO, owner));
static_assert(offsetof(ABOUTINFO, productName) == offsetof(KOVABOUTINFO, title));
static_assert(offsetof(ABOUTINFO, shortText) == offsetof(KOVABOUTINFO, shortText));
// The names differ on purpose of the check: what counts is that both members begin at the same
// byte.
static_assert(offsetof(ABOUTINFO, reserved50) == offsetof(KOVABOUTINFO, furtherLine));

static_assert(sizeof(HELPINFO) == sizeof(KOVHELPINFO));
static_assert(offsetof(HELPINFO, statusTray) == offsetof(KOVHELPINFO, statusTray));
static_assert(offsetof(HELPINFO, contextTable) == offsetof(KOVHELPINFO, tail));
// Only the size of a table row is compared, so two members swapped within a row would pass.
static_assert(sizeof(HELPCONTEXTTABLE) == sizeof(KOVHELPCONTEXT));

static_assert(sizeof(BUTTONRECORD) == sizeof(KOVBUTTONRECORD));
static_assert(offsetof(BUTTONRECORD, text) == offsetof(KOVBUTTONRECORD, label));

// The size matters beyond the single record, since it is also the stride wherever pages stand in
// an array.
static_assert(sizeof(CONFIGPAGE) == sizeof(KOVPAGE));
static_assert(offsetof(CONFIGPAGE, proc) == offsetof(KOVPAGE, proc));
static_assert(offsetof(CONFIGPAGE, instance) == offsetof(KOVPAGE, instance));
static_assert(offsetof(CONFIGPAGE, icon) == offsetof(KOVPAGE, icon));
static_assert(offsetof(CONFIGPAGE, dialogId) == offsetof(KOVPAGE, templateId));
static_assert(offsetof(CONFIGPAGE, titleId) == offsetof(KOVPAGE, titleId));
static_assert(offsetof(CONFIGPAGE, shortNameId) == offsetof(KOVPAGE, shortNameId));
static_assert(offsetof(CONFIGPAGE, parameter) == offsetof(KOVPAGE, data));
static_assert(offsetof(CONFIGPAGE, reserved30) == offsetof(KOVPAGE, okWord));

// The page count and page pointer are checked along with the rest; a shift in either would make
// the reader walk the wrong pages.
static_assert(sizeof(CONFIGSHEET) == sizeof(KOVPAGEHEADER));
static_assert(offsetof(CONFIGSHEET, owner) == offsetof(KOVPAGEHEADER, owner));
static_assert(offsetof(CONFIGSHEET, instance) == offsetof(KOVPAGEHEADER, instance));
static_assert(offsetof(CONFIGSHEET, labelId) == offsetof(KOVPAGEHEADER, listLabelId));
static_assert(offsetof(CONFIGSHEET, listWidth) == offsetof(KOVPAGEHEADER, listWidth));
static_assert(offsetof(CONFIGSHEET, pageCount) == offsetof(KOVPAGEHEADER, pageCount));
static_assert(offsetof(CONFIGSHEET, pages) == offsetof(KOVPAGEHEADER, pages));
static_assert(offsetof(CONFIGSHEET, listRows) == offsetof(KOVPAGEHEADER, listRows));
static_assert(offsetof(CONFIGSHEET, reserved24) == offsetof(KOVPAGEHEADER, startPage));
