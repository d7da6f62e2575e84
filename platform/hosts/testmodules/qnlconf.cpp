// A configurable test module, built under several file names (QNL_NAME).
// Its settings are keys of section [<QNL_NAME>] of WIN.INI:
//   Accept     answer to QNL_CMD_LOAD (default 1)
//   Id         registered id (default 100)
//   Tools      Tools items, separated by '|': "-" a separator, "!" an item
//              the console skips; item i answers 200 + i
//   Configure  Configure items as Tools; item i answers 300 + i
//   Buttons    number of buttons; button j has command 400 + j
//   FileType   file type descriptions, separated by '|'; Pattern their
//              patterns and FileFlags their flags (default 3, New and
//              Open), in the same order
//   RebuildTag, RebuildVersion  what the module asks a rebuilt file's
//              header to show (QNL_CMD_PREREBUILD)
//   ViewOn37   1: open the child view when every module is loaded
//   ViewOn     a module command id that opens the child view (0: none)
//   Handled    answer to QNL_CMD_COMMAND (default 1)
//   FailTable  1: the session's next GlobalAlloc fails once the module has
//              told its id, so that the console cannot grow its table
// On QNL_CMD_SITECHANGED it also logs "<QNL_NAME> datadir <directory>", the
// data directory the console reports to it then; on the file commands
// "<QNL_NAME> newfile|openfile <path>", "<QNL_NAME> prerebuild <extension>"
// and "<QNL_NAME> postrebuild <path>".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "qnl_trace.h"
#include "win16/faults.h"
#include "win16/module.h"

namespace {

const char kModule[] = QNL_NAME;
const char kViewClass[] = QNL_NAME "View";
HINSTANCE moduleInstance = 0;

// Item i of a '|'-separated list, or false past its end.
bool ListItem(const char* key, int index, char* out, int size) {
  char list[256] = "";
  GetProfileString(kModule, key, "", list, sizeof list);
  char* item = list;
  for (int i = 0; i < index && item; ++i) {
    item = strchr(item, '|');
    if (item) ++item;
  }
  if (!item || !*list) return false;
  char* end = strchr(item, '|');
  if (end) *end = '\0';
  lstrcpyn(out, item, size);
  return true;
}

int ListCount(const char* key) {
  char item[128];
  int n = 0;
  while (ListItem(key, n, item, sizeof item)) ++n;
  return n;
}

LRESULT MenuItem(const char* key, int base, WORD index, LPARAM lParam) {
  char item[128];
  if (!ListItem(key, index, item, sizeof item)) return 0;
  if (strcmp(item, "-") == 0) return QNL_MENUITEM_SEPARATOR;
  if (strcmp(item, "!") == 0) return 0;
  if (lParam) lstrcpyn(reinterpret_cast<char*>(lParam), item, QCON_MENUTEXT_SIZE);
  return base + index;
}

template <typename Fn>
Fn ConsoleCall(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandle(QCON_LIBRARY_FILENAME), name)));
}

LRESULT ViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(view, &ps);
    char title[128] = "";
    GetWindowText(view, title, sizeof title);
    TextOut(dc, 8, 8, title, int16_t(strlen(title)));
    EndPaint(view, &ps);
    return 0;
  }
  // The console's default for its views, when the console has one.
  static auto childDefault = ConsoleCall<WNDPROC>("QCON_CHILDDEFWNDPROC");
  if (childDefault) return childDefault(view, message, wParam, lParam);
  return DefMDIChildProc(view, message, wParam, lParam);
}

void OpenView(HWND console) {
  char title[64] = "";
  GetProfileString(kModule, "ViewTitle", kModule, title, sizeof title);
  using ChildCreate = HWND (*)(HWND, LPCSTR, LPCSTR, DWORD, LPVOID);
  static auto childCreate = ConsoleCall<ChildCreate>("QCON_CHILDCREATE");
  if (childCreate) {
    childCreate(console, kViewClass, title, QCON_VIEW_STYLE, nullptr);
    return;
  }
  HWND client = QCON_CONSOLEGETCLIENTWINDOW(console);
  MDICREATESTRUCT mcs = {kViewClass,    title,           moduleInstance,
                         CW_USEDEFAULT, CW_USEDEFAULT,   CW_USEDEFAULT,
                         CW_USEDEFAULT, QCON_VIEW_STYLE, 0};
  if (client) SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs));
}

}  // namespace

extern "C" LRESULT QNL_COMMANDPROC(HWND console, WORD command, WORD wParam, LPARAM lParam) {
  TraceCommand(kModule, command, wParam);
  switch (command) {
    case QNL_CMD_LOAD: {
      moduleInstance = wParam;
      // Global: the console creates the views under its own instance.
      WNDCLASS wc = {};
      wc.style = CS_GLOBALCLASS;
      wc.lpfnWndProc = ViewProc;
      wc.hInstance = moduleInstance;
      wc.hCursor = LoadCursor(0, IDC_ARROW);
      wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
      wc.lpszClassName = kViewClass;
      RegisterClass(&wc);
      return Setting(kModule, "Accept", 1);
    }
    case QNL_CMD_UNLOAD:
      UnregisterClass(kViewClass, moduleInstance);
      return 0;
    case QNL_CMD_GETID:
      if (Setting(kModule, "FailTable", 0)) win16::InjectFailure("GlobalAlloc");
      return WORD(Setting(kModule, "Id", 100));
    case QNL_CMD_SITECHANGED: {
      char directory[QCON_DIRBUFFER_SIZE] = "", line[QCON_DIRBUFFER_SIZE + 32];
      QCON_GETCOMMONDIREX(console, sizeof directory, directory, 0, 0);
      snprintf(line, sizeof line, "%s datadir %s", kModule, directory);
      OutputDebugString(line);
      return 0;
    }
    case QNL_CMD_COMMAND:
      if (wParam != 0 && wParam == Setting(kModule, "ViewOn", 0)) OpenView(console);
      return Setting(kModule, "Handled", 1);
    case QNL_CMD_BUTTONCOUNT:
      return Setting(kModule, "Buttons", 0);
    case QNL_CMD_GETBUTTON: {
      auto* button = reinterpret_cast<BUTTONRECORD*>(lParam);
      if (!button) return 0;
      button->command = WORD(400 + wParam);
      button->style = QCON_BUTTON_STYLE_PICTURETEXT;
      if (button->text)
        snprintf(button->text, QCON_BUTTONTEXT_SIZE, "%s %u", kModule, unsigned(wParam));
      return 1;
    }
    case QNL_CMD_TOOLSCOUNT:
      return ListCount("Tools");
    case QNL_CMD_GETTOOLSITEM:
      return MenuItem("Tools", 200, wParam, lParam);
    case QNL_CMD_CONFIGCOUNT:
      return ListCount("Configure");
    case QNL_CMD_GETCONFIGITEM:
      return MenuItem("Configure", 300, wParam, lParam);
    case QNL_CMD_FILETYPECOUNT:
      return ListCount("FileType");
    case QNL_CMD_GETFILETYPE: {
      auto* type = reinterpret_cast<FILETYPERECORD*>(lParam);
      char flags[16] = "";
      if (!type || !ListItem("FileType", wParam, type->description, sizeof type->description))
        return 0;
      ListItem("Pattern", wParam, type->pattern, sizeof type->pattern);
      type->flags = ListItem("FileFlags", wParam, flags, sizeof flags) ? WORD(atoi(flags)) : 3;
      return 1;
    }
    case QNL_CMD_NEWFILE:
    case QNL_CMD_OPENFILE:
    case QNL_CMD_POSTREBUILD: {
      const char* path = reinterpret_cast<const char*>(lParam);
      if (command == QNL_CMD_POSTREBUILD) path = reinterpret_cast<REBUILDNOTICE*>(lParam)->path;
      const char* what = command == QNL_CMD_NEWFILE    ? "newfile"
                         : command == QNL_CMD_OPENFILE ? "openfile"
                                                       : "postrebuild";
      char line[300];
      snprintf(line, sizeof line, "%s %s %.260s", kModule, what, path);
      OutputDebugString(line);
      return 0;
    }
    case QNL_CMD_PREREBUILD: {
      auto* info = reinterpret_cast<REBUILDINFO*>(lParam);
      char tag[16] = "", line[64];
      GetProfileString(kModule, "RebuildTag", "0", tag, sizeof tag);
      info->headerTag = DWORD(strtoul(tag, nullptr, 0));
      info->version = WORD(Setting(kModule, "RebuildVersion", 0));
      snprintf(line, sizeof line, "%s prerebuild %.4s", kModule, info->extension);
      OutputDebugString(line);
      return 0;
    }
    case QNL_CMD_ALLLOADED:
      if (Setting(kModule, "ViewOn37", 0)) OpenView(console);
      return 0;
  }
  return 0;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "QNL_COMMANDPROC", QNL_COMMANDPROC, "qwwwq")
WIN16_EXPORTS_END
