// The generic file browse that modules offer next to a path field: the
// open-file dialog starting in the console's data directory.
#include <cstring>

#include "console.h"
#include "kovgui7.h"
#include "kovkrnl7.h"
#include "kovnet7.h"

namespace {

constexpr DWORD kBrowseFlags =
    OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;  // 0x1824

// The data directory in its drive form; when none is configured, or it is
// a network path that no drive maps, the current directory (converted to
// ANSI, as the dialog takes its start folder).
void StartDirectory(HWND dialog, char (&dir)[QCON_BROWSE_PATH_SIZE]) {
  dir[0] = '\0';
  if (QCON_GETCOMMONDIREX(QconConsoleOfDialog(dialog), sizeof dir, dir, 0, 0) < 0) dir[0] = '\0';
  bool network = dir[0] == '\\' && dir[1] == '\\';
  if (dir[0] && (KovNetUncToDrivePath(0, dir, dir, sizeof dir) > 0 || !network)) return;
  if (!KovKrnlGetCurrentDirectory(dir, sizeof dir)) dir[0] = '\0';
  OemToAnsi(dir, dir);
}

}  // namespace

BOOL QCON_GENERICBROWSE(HINSTANCE instance, HWND dialog, WORD control, WORD titleId, BOOL toUnc,
                        LPSTR result, int16_t size, LPCSTR filter) {
  char title[QCON_BROWSE_PATH_SIZE] = "";
  LoadString(instance, titleId, title, sizeof title);
  char dir[QCON_BROWSE_PATH_SIZE];
  StartDirectory(dialog, dir);
  char file[QCON_BROWSE_PATH_SIZE] = "", fileTitle[QCON_BROWSE_PATH_SIZE] = "";

  OPENFILENAME ofn = {};
  ofn.lStructSize = 72;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = fileTitle;
  ofn.nMaxFileTitle = sizeof fileTitle;
  ofn.lpstrInitialDir = dir;
  ofn.lpstrTitle = title;
  ofn.Flags = kBrowseFlags;
  ofn.lpstrDefExt = "";
  ofn.lpfnHook = QCON_GENERICBROWSEHOOK;
  if (!GetOpenFileName(&ofn)) return FALSE;

  file[sizeof file - 1] = '\0';
  AnsiLower(file);
  if (toUnc) QconPathToUnc(file, sizeof file);
  if (control) SetDlgItemText(dialog, control, file);
  QconCopyText(result, size, file);
  return TRUE;
}
