// The common open and save dialog with the editor's filters, default
// extension and help context.
#include <cstring>

#include "wbedit.h"

namespace {

// The help context that was current when the dialog was opened; the hook
// makes it current again whenever the dialog is activated.
WORD g_dialogContext = 0;

UINT HookProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_ACTIVATE && wParam != WA_INACTIVE) KovUtilHelpSetContext(g_dialogContext, 0);
  return 0;
}

}  // namespace

int FileNameDialog(HWND owner, char* name, const char* title, int kind, int options,
                   UINT filterId) {
  EditorState& a = App();
  char filter[258] = {};
  lstrcpyn(filter, GetResString(filterId ? filterId : IDS_FILTER_ALL), 256);
  size_t n = std::strlen(filter);
  if (n > 0) {
    char separator = filter[n - 1];
    for (size_t i = 0; i < n; ++i)
      if (filter[i] == separator) filter[i] = 0;
  }
  char fileTitle[MAX_PATHNAME] = {};
  char defaultExt[8] = {};
  WORD second = 0;
  g_dialogContext = KovUtilHelpGetCurrent(nullptr, 0, &second);

  OPENFILENAME ofn;
  std::memset(&ofn, 0, sizeof(ofn));
  ofn.lStructSize = 72;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name;
  ofn.nMaxFile = MAX_PATHNAME;
  ofn.lpstrFileTitle = fileTitle;
  ofn.nMaxFileTitle = sizeof(fileTitle);
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK;
  if (options & FND_MUSTEXIST) ofn.Flags |= OFN_FILEMUSTEXIST;
  ofn.lpfnHook = HookProc;
  BOOL chosen;
  if (kind == FND_SAVE) {
    lstrcpyn(defaultExt, GetResString(a.basicMode ? IDS_DEFEXT_BASIC : IDS_DEFEXT_PLAIN),
             sizeof(defaultExt));
    ofn.lpstrDefExt = defaultExt;
    chosen = GetSaveFileName(&ofn);
  } else {
    chosen = GetOpenFileName(&ofn);
  }
  if (!chosen) {
    name[0] = 0;
    return 0;
  }
  return 1;
}
