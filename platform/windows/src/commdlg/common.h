// What the common dialogs share: the extended error and the modal run
// that loads the caller's template, puts the hook in front of the
// dialog's own procedure and answers Help.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win16/dialog_template.h"
#include "windows.h"

namespace win16::commdlg {

// Ids every common dialog uses.
constexpr int kHelpButton = 1038;

// Sets the value CommDlgExtendedError reports (0 clears it).
void SetError(DWORD code);

// The dialog's own procedure: called for WM_INITDIALOG before the hook,
// and for every other message the hook left alone. `self` is the
// CommonDialog's `self`.
using OwnProc = BOOL (*)(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, void* self);

struct CommonDialog {
  HWND owner = 0;
  // The caller's template: resource `templateName` of `instance`, or, with
  // `templateIsBlock`, the global block `instance`. Without either the
  // built-in template is used.
  bool callerTemplate = false;
  bool templateIsBlock = false;
  HINSTANCE instance = 0;
  LPCSTR templateName = nullptr;
  const std::vector<uint8_t>* builtIn = nullptr;
  std::string caption;
  // The hook (0 = none) and the caller's record it gets at WM_INITDIALOG.
  UINT (*hook)(HWND, UINT, WPARAM, LPARAM) = nullptr;
  LPARAM record = 0;
  bool showHelp = false;
  OwnProc proc = nullptr;
  void* self = nullptr;
};

// The fields and flags every record has.
struct RecordParts {
  HWND owner = 0;
  HINSTANCE instance = 0;
  LPCSTR templateName = nullptr;
  UINT (*hook)(HWND, UINT, WPARAM, LPARAM) = nullptr;
  LPARAM record = 0;
  bool enableHook = false, enableTemplate = false, enableTemplateHandle = false, showHelp = false;
};
// Checks the hook and template flags (false with the error set when
// ENABLEHOOK has no hook or a template flag no template) and fills the
// dialog's part that comes from the record.
bool Prepare(const RecordParts& parts, CommonDialog* dialog);

// Runs the dialog modally (modal kind "commondialog", its template id when
// the template is the caller's resource). Returns the EndDialog value, or
// -1 with the error set (CDERR_FINDRESFAILURE, CDERR_LOADRESFAILURE,
// CDERR_DIALOGFAILURE).
int Run(const CommonDialog& dialog);

// A message box over a running common dialog, captioned with its title.
int Message(HWND dialog, const std::string& text, UINT flags);

// A control's text (at most `max` characters).
std::string ItemText(HWND dialog, int id, int max = 255);

}  // namespace win16::commdlg
