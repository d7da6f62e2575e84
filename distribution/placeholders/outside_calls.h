// Calls of units and libraries not yet built that the queue window makes,
// declared here until they land; see README.md.
#pragma once

#include "qfdrec.h"

struct QFDDATA;

// The job editor's block: the job, then the queue handle.
struct QFD_EDITORBLOCK {
  JOBINFO job;
  WORD queue;
  HWND dialog;
  WORD reserved;
  WORD changed;
  DWORD storedRecipients;
};

extern "C" {
// Job editor (dialog 701): 1 for OK, 0 for Cancel.
int16_t QFDINVOKEMODIFY(HWND owner, QFD_EDITORBLOCK* block);
// The package list (dialog 717).
int16_t QFD_PACKAGELIST(HWND owner, LPVOID block, WORD queue, WORD dialogId);
}
