// Common dialogs (COMMDLG): the open and save dialogs, the font dialog and
// the printer set-up form. Each is a real dialog of the session whose modal
// loop is of kind "commondialog": a test rule answers it by the caller's
// template id (with a template of the caller's) or by its caption.
#pragma once

#include "win16/types.h"

// ---- errors -------------------------------------------------------------

// ---- open and save ------------------------------------------------------

// ---- font ---------------------------------------------------------------

// ---- printer set-up -----------------------------------------------------
