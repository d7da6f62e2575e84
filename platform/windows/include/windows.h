// The Windows 3.1 API subset that the deliverables use. Each area of the
// session keeps its declarations in its own header under win16/.
#pragma once

#include "win16/commdlg.h"
#include "win16/faults.h"
#include "win16/files.h"
#include "win16/gdi.h"
#include "win16/kernel.h"
#include "win16/keyboard.h"
#include "win16/messages.h"
#include "win16/resources.h"
#include "win16/shell.h"
#include "win16/toolhelp.h"
#include "win16/types.h"
#include "win16/unwind.h"
#include "win16/user.h"
