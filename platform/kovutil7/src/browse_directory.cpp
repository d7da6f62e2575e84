// The directory browser: a modal dialog over an edit with the directory and
// a list of its subdirectories and the drives. The session's current
// directory is left alone; the caller decides what to do with the choice.
#include <cstring>
#include <string>

#include "kovutil7.h"
#include "win16/dialog_template.h"

namespace {

// Runs a modal dialog in which a directory is typed or picked from a list, and hands the choice
// back through the caller's buffer. One record on the entry function's stack, reached through
// DWL_USER, ties the request to the directory being shown. Typed text and list entries go through
// the same resolver, which answers with a full path or an empty string, so a result that is not
// empty names an existing directory. Paths are held in OEM and turned to ANSI only for the edit.
constexpr int kIdPath = 4200;
constexpr int kIdList = 4201;
constexpr int kIdHelp = 4202;
constexpr int kIdLabel = 4203;
constexpr WORD kRequestSize = 36;
constexpr int kMaxPath = 80;

struct Browse {
  KOVBROWSEDIRINFO* request;
  std::string dir;  // OEM, fully qualified, no trailing backslash but at a root
};

std::string ToAnsi(const std::string& oem) {
  std::string ansi(oem.size(), '\0');
  OemToAnsiBuff(oem.c_str(), ansi.data(), UINT(ansi.size()));
  return ansi;
}
std::string ToOem(const std::string& ansi) {
  std::string oem(ansi.size(), '\0');
  AnsiToOemBuff(ansi.c_str(), oem.data(), UINT(oem.size()));
  return oem;
}

bool IsRoot(const std::string& p) { return p.size() == 3 && p[1] == ':' && p[2] == '\\'; }

// A root is checked as a drive, since it has no directory entry to carry attributes. GetDriveType
// counts drives from 0, so "C:\" asks for 2; the letter must be upper case.
bool IsDirectory(const std::string& full) {
  if (IsRoot(full)) return GetDriveType(full[0] - 'A') != 0;
  int attributes = DosGetFileAttributes(full.c_str());
  return attributes != -1 && (attributes & _A_SUBDIR) != 0;
}

// `typed` (OEM) taken relative to the shown directory; the full path of an
// existing directory, or "" for anything else.
std::string Resolve(const Browse& b, const std::string& typed) {
  std::string path;
  if (typed.empty()) {
    path = b.dir;
  } else if (typed.size() == 2 && typed[1] == ':') {
    char sub[80] = {};
    uint8_t letter = win16::files::OemUpper(uint8_t(typed[0]));
    // Drives count from 1 here, unlike in IsDirectory, so "c:" asks for 3. The answer has no drive
    // and no leading backslash: "WORK" becomes "C:\WORK".
    if (letter < 'A' || letter > 'Z' || DosGetCurrentDirectory(letter - 'A' + 1, sub) != 0)
      return "";
    sub[sizeof(sub) - 1] = 0;
    path = std::string(1, char(letter)) + ":\\" + sub;
  } else if (typed.size() >= 2 && typed[1] == ':') {
    path = typed;
  } else if (typed[0] == '\\') {
    path = b.dir.substr(0, 2) + typed;
  } else {
    // A root already ends in a backslash: "C:\" with "DOS" gives "C:\DOS", while "C:\WORK" with
    // "SUB" needs one added.
    path = b.dir + (IsRoot(b.dir) ? "" : "\\") + typed;
  }
  char full[kMaxPath + 1];
  if (DosFullPath(path.c_str(), full, int(sizeof(full))) != 0) return "";
  std::string result = full;
  return IsDirectory(result) ? result : "";
}

void Show(HWND dlg, Browse* b, const std::string& dir) {
  // Relative input is resolved against this value, so it has to change together with the edit and
  // the list.
  b->dir = dir;
  SetDlgItemText(dlg, kIdPath, ToAnsi(dir).c_str());
  SendDlgItemMessage(dlg, kIdList, LB_RESETCONTENT, 0, 0);
  std::string pattern = dir + (IsRoot(dir) ? "" : "\\") + "*.*";
  SendDlgItemMessage(dlg, kIdList, LB_DIR, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE,
                     LPARAM(pattern.c_str()));
}

// What a list entry ("[NAME]", "[..]", "[-c-]") names, as text to resolve.
std::string EntryTarget(HWND dlg) {
  LRESULT i = SendDlgItemMessage(dlg, kIdList, LB_GETCURSEL, 0, 0);
  if (i == LB_ERR) return "";
  LRESULT n = SendDlgItemMessage(dlg, kIdList, LB_GETTEXTLEN, WPARAM(i), 0);
  // The two brackets alone make 2 characters, so an entry that names something has at least 3.
  if (n <= 2 || n > kMaxPath) return "";
  std::string item(size_t(n) + 1, '\0');
  SendDlgItemMessage(dlg, kIdList, LB_GETTEXT, WPARAM(i), LPARAM(item.data()));
  item.resize(size_t(n));
  if (item.front() != '[' || item.back() != ']') return "";
  item = item.substr(1, item.size() - 2);
  // A drive entry "[-c-]" is "-c-" by now and becomes "c:", which Resolve takes as that drive's
  // current directory, not its root.
  if (item.size() == 3 && item[0] == '-' && item[2] == '-') return std::string(1, item[1]) + ":";
  return item;
}

void Complain(HWND dlg, const char* text) {
  char caption[128] = {};
  GetWindowText(dlg, caption, sizeof(caption));
  MessageBox(dlg, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void Choose(HWND dlg, Browse* b) {
  char typed[kMaxPath + 1] = {};
  GetDlgItemText(dlg, kIdPath, typed, sizeof(typed));
  std::string dir = Resolve(*b, ToOem(typed));
  if (dir.empty()) {
    Complain(dlg, "The directory does not exist.");
    return;
  }
  KOVBROWSEDIRINFO* r = b->request;
  // The size counts the NUL: a buffer of 4 holds "C:\" but not "C:\A". After a refusal the dialog
  // stays open and the buffer is untouched.
  if (dir.size() >= r->directorySize) {
    Complain(dlg, "The directory's path is too long.");
    return;
  }
  std::memcpy(r->directory, dir.c_str(), dir.size() + 1);
  EndDialog(dlg, 1);
}

BOOL BrowseProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    Browse* b = reinterpret_cast<Browse*>(lParam);
    SetWindowLong(dlg, DWL_USER, lParam);
    std::string start = Resolve(*b, b->dir);
    if (start.empty()) start = Resolve(*b, "");
    Show(dlg, b, start);
    return TRUE;
  }
  Browse* b = reinterpret_cast<Browse*>(GetWindowLong(dlg, DWL_USER));
  // Messages can arrive before WM_INITDIALOG has stored the pointer; they find null here and get
  // the default handling.
  if (msg != WM_COMMAND || b == nullptr) return FALSE;
  switch (wParam) {
    case IDOK:
      Choose(dlg, b);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, 0);
      return TRUE;
    case kIdHelp:
      KovUtilHelpShowContext(dlg, b->request->helpContext);
      return TRUE;
    case kIdList: {
      // A selection offers the entry's directory; a double-click enters it.
      std::string target = EntryTarget(dlg);
      std::string dir = target.empty() ? "" : Resolve(*b, target);
      if (dir.empty()) return TRUE;
      // Only the edit changes, not b->dir: with C:\A shown, selecting [B] and then [D] offers
      // C:\A\B and then C:\A\D.
      if (HIWORD(lParam) == LBN_SELCHANGE) SetDlgItemText(dlg, kIdPath, ToAnsi(dir).c_str());
      if (HIWORD(lParam) == LBN_DBLCLK) Show(dlg, b, dir);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

KOVUTIL7_API int16_t KovUtilBrowseDirectory(KOVBROWSEDIRINFO* request) {
  // Four bytes is the least that holds a root such as "C:\" with its NUL.
  if (request == nullptr || request->size != kRequestSize || request->directory == nullptr ||
      request->directorySize < 4)
    return 0;
  // The length is bounded by the buffer size, so a text without a NUL is not read past its end.
  Browse b{request,
           std::string(request->directory, strnlen(request->directory, request->directorySize))};
  bool help = request->helpContext != 0;
  win16::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 212,
                                 help ? 150 : 132, request->title ? request->title : "");
  // The label has to come right before the edit, because its Alt+D mnemonic moves the focus to the
  // next control that accepts it.
  t.Item(8, 6, 140, 8, kIdLabel, SS_LEFT, win16::kDlgStatic, "&Directory:");
  t.Item(8, 16, 140, 12, kIdPath, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, win16::kDlgEdit, "");
  // LBS_NOTIFY makes the list send the LBN_SELCHANGE and LBN_DBLCLK codes that BrowseProc acts on.
  t.Item(8, 32, 140, 92, kIdList, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT,
         win16::kDlgListBox, "");
  t.Item(156, 16, 48, 14, IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, win16::kDlgButton,
         request->okText ? request->okText : "OK");
  t.Item(156, 34, 48, 14, IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, win16::kDlgButton,
         request->cancelText ? request->cancelText : "Cancel");
  if (help)
    t.Item(156, 52, 48, 14, kIdHelp, WS_TABSTOP | BS_PUSHBUTTON, win16::kDlgButton, "&Help");
  HINSTANCE instance =
      request->owner ? HINSTANCE(GetWindowWord(request->owner, GWW_HINSTANCE)) : HINSTANCE(0);
  int result = DialogBoxIndirectParam(instance, static_cast<const void*>(t.Data()), request->owner,
                                      BrowseProc, LPARAM(&b));
  // Only Choose ends the dialog with 1; Cancel gives 0 and a dialog that could not be created
  // gives -1, both reported as 0.
  return result == 1 ? 1 : 0;
}
