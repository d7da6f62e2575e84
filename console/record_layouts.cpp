// The console hands its in-memory records to the stand-ins field by field;
// these checks keep QCONCMD's declarations in step with theirs.
#include "kovgui7.h"
#include "kovutil7.h"
#include "qconcmd.h"

static_assert(sizeof(ABOUTINFO) == sizeof(KOVABOUTINFO));
static_assert(offsetof(ABOUTINFO, owner) == offsetof(KOVABOUTINFO, owner));
static_assert(offsetof(ABOUTINFO, productName) == offsetof(KOVABOUTINFO, title));
static_assert(offsetof(ABOUTINFO, shortText) == offsetof(KOVABOUTINFO, shortText));
static_assert(offsetof(ABOUTINFO, reserved50) == offsetof(KOVABOUTINFO, furtherLine));

static_assert(sizeof(HELPINFO) == sizeof(KOVHELPINFO));
static_assert(offsetof(HELPINFO, statusTray) == offsetof(KOVHELPINFO, statusTray));
static_assert(offsetof(HELPINFO, contextTable) == offsetof(KOVHELPINFO, tail));
static_assert(sizeof(HELPCONTEXTTABLE) == sizeof(KOVHELPCONTEXT));

static_assert(sizeof(BUTTONRECORD) == sizeof(KOVBUTTONRECORD));
static_assert(offsetof(BUTTONRECORD, text) == offsetof(KOVBUTTONRECORD, label));
