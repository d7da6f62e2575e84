// The open and save dialogs: a folder's files by the filter's patterns, its
// path and subfolders, the drives, and the checks OK makes before the name
// goes back qualified. The dialog navigates with the task's own current
// drive and directory, so hooks that build paths from them see the folder
// shown.
#include <cstring>
#include <string>
#include <vector>

#include "commdlg/common.h"

namespace win16::commdlg {
namespace {

// Control ids shared by the built-in template and the message handling. A caller's own template
// may leave some out, so the functions that fill a list or combo look the control up first and
// skip it when it is absent.
constexpr int kName = 1152, kFiles = 1120, kFolders = 1121, kFilter = 1136, kDrives = 1137,
              kReadOnly = 1040, kFolderText = 1088;
constexpr size_t kMaxText = 260;     // the longest filter text or name read
constexpr size_t kMaxFilters = 100;  // filter pairs looked at

// State of one dialog run. It lives on RunFileDialog's stack and reaches each message through the
// CommonDialog's `self`. The folder shown is not kept here: CurrentFolder asks DOS for it, so a
// successful Navigate has to be followed by Relist while the dialog stays open.
struct FileDialog {
  OPENFILENAME* ofn = nullptr;
  bool save = false;
  // Entry i belongs to item i of the filter combo, which is how a selection finds its patterns.
  std::vector<std::string> patterns;  // per filter entry (ANSI)
  std::string pattern;                // what the file list shows now
  std::vector<std::string> folders;   // OEM path of each item of the folder list
};

// Dialog text is ANSI while the Dos calls take OEM names. In the Windows 3.1 API a length of 0
// stands for 65,536 bytes, so an empty string must not reach the conversion.
std::string ToOem(const std::string& ansi) {
  std::string s = ansi;
  if (!s.empty()) AnsiToOemBuff(s.data(), s.data(), UINT(s.size()));
  return s;
}
std::string ToAnsi(const std::string& oem) {
  std::string s = oem;
  if (!s.empty()) OemToAnsiBuff(s.data(), s.data(), UINT(s.size()));
  return s;
}
std::string Lower(std::string s) {
  if (!s.empty()) AnsiLowerBuff(s.data(), UINT(s.size()));
  return s;
}
// Shown in the lists as Windows 3.1 shows names: lower case, ANSI.
std::string Shown(const std::string& oem) { return Lower(ToAnsi(oem)); }

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Reads at most `max` bytes, so an unterminated caller string is not overrun; null gives an empty
// string. A result of exactly `max` bytes means that no terminator was found within reach, which
// FillFilters tests for.
std::string Bounded(const char* s, size_t max) {
  return s ? std::string(s, strnlen(s, max)) : std::string();
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::vector<std::string> SplitPatterns(const std::string& patterns) {
  std::vector<std::string> out;
  size_t b = 0;
  // Runs one step past the end so that the last pattern is stored too. Empty pieces are dropped:
  // in "*.txt; *.doc" the ';' stores "*.txt", the space finds nothing between itself and the ';',
  // and the end stores "*.doc".
  for (size_t i = 0; i <= patterns.size(); ++i) {
    if (i == patterns.size() || patterns[i] == ';' || patterns[i] == ' ') {
      if (i > b) out.push_back(patterns.substr(b, i - b));
      b = i + 1;
    }
  }
  return out;
}

// The task's current folder, "C:\DATA" (OEM).
std::string CurrentFolder() {
  char dir[64] = "";
  DosGetCurrentDirectory(0, dir);
  // The directory comes without its leading backslash, so the root gives "C:\", three characters.
  // ListFolders relies on that length to tell the root from a deeper folder.
  return std::string(1, char('A' + DosGetCurrentDrive())) + ":\\" + dir;
}

bool IsFolder(const std::string& oem) {
  // -1 means the attributes could not be read. It has every bit set, _A_SUBDIR included, so it
  // must be ruled out before the bit is tested.
  int a = DosGetFileAttributes(oem.c_str());
  return a != -1 && (a & _A_SUBDIR);
}

// Makes `oem` (a folder, a drive "X:" or both) the current drive and
// directory; on failure nothing changes.
bool Navigate(const std::string& oem) {
  // Kept for the way back: the drive is switched before the directory is tried.
  int drive = DosGetCurrentDrive();
  std::string rest = oem;
  if (oem.size() >= 2 && oem[1] == ':') {
    if (DosSetCurrentDrive(files::OemUpper(uint8_t(oem[0])) - 'A') < 0) return false;
    rest = oem.substr(2);
    // "D:" alone only switches the drive and keeps the directory that is current on it.
    if (rest.empty()) return true;
  }
  if (DosChangeDirectory(oem.c_str()) != 0) {
    DosSetCurrentDrive(drive);
    return false;
  }
  return true;
}

// Every drive's current directory, to put back for OFN_NOCHANGEDIR.
struct SavedFolders {
  int drive = 0;
  std::vector<std::string> folders;  // "X:\DIR" per drive that exists
};
// DOS keeps a current directory for each drive, and the user may visit several, so one saved path
// would not be enough. GetDriveType counts drives from 0 but DosGetCurrentDirectory from 1, with 0
// for the current drive: C: is 2 for the first and 3 for the second.
SavedFolders SaveFolders() {
  SavedFolders s;
  s.drive = DosGetCurrentDrive();
  for (int d = 0; d < 26; ++d) {
    char dir[64];
    if (GetDriveType(d) && DosGetCurrentDirectory(d + 1, dir) == 0)
      s.folders.push_back(std::string(1, char('A' + d)) + ":\\" + dir);
  }
  return s;
}
void RestoreFolders(const SavedFolders& s) {
  // Each path carries its drive letter and sets that drive's directory; which drive is current is
  // put back separately, at the end. A folder that can no longer be entered is passed over.
  for (const std::string& f : s.folders) DosChangeDirectory(f.c_str());
  DosSetCurrentDrive(s.drive);
}

// Turns drawing off before emptying the control, so that it is not repainted for each item added.
// Each call needs its EndFill, or the control stays undrawn.
void BeginFill(HWND ctl, UINT reset) {
  SendMessage(ctl, WM_SETREDRAW, FALSE, 0);
  SendMessage(ctl, reset, 0, 0);
}
void EndFill(HWND ctl) {
  SendMessage(ctl, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(ctl, nullptr, TRUE);
}

void ListFiles(HWND dlg, const FileDialog& f) {
  HWND list = GetDlgItem(dlg, kFiles);
  if (!list) return;
  BeginFill(list, LB_RESETCONTENT);
  for (const std::string& p : SplitPatterns(f.pattern)) {
    DOSFINDDATA fd;
    // Attribute 0 leaves out folders and hidden or system files. A pattern without a match has
    // opened no search, so it skips the DosFindClose below.
    if (DosFindFirst(ToOem(p).c_str(), 0, &fd) != 0) continue;
    do {
      std::string name = Shown(std::string(fd.name, strnlen(fd.name, sizeof fd.name)));
      // A file that two patterns match is listed once.
      if (SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str())) < 0)
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(name.c_str()));
    } while (DosFindNext(&fd) == 0);
    DosFindClose(&fd);
  }
  EndFill(list);
}

// The folder list: the path from the root down to the current folder,
// then the folders inside it.
void ListFolders(HWND dlg, FileDialog& f) {
  std::string cur = CurrentFolder();
  SetDlgItemText(dlg, kFolderText, Shown(cur).c_str());
  // Cleared even when the template has no folder list, so no path of an earlier folder stays
  // behind.
  f.folders.clear();
  HWND list = GetDlgItem(dlg, kFolders);
  if (!list) return;
  BeginFill(list, LB_RESETCONTENT);
  // Adds the item and its path together; OpenSelectedFolder uses the item's index to find the
  // path.
  auto add = [&](const std::string& text, const std::string& path) {
    SendMessage(list, LB_ADDSTRING, 0, LPARAM(Shown(text).c_str()));
    f.folders.push_back(path);
  };
  // For "C:\DATA\TEXT" the items are "C:\", then "DATA" with the path "C:\DATA", then "TEXT" with
  // the whole path.
  add(cur.substr(0, 3), cur.substr(0, 3));
  for (size_t pos = 3; pos < cur.size();) {
    size_t next = cur.find('\\', pos);
    if (next == std::string::npos) next = cur.size();
    add(cur.substr(pos, next - pos), cur.substr(0, next));
    pos = next + 1;
  }
  // Has to come before the subfolders are added: only now is the last entry the current folder.
  SendMessage(list, LB_SETCURSEL, WPARAM(f.folders.size() - 1), 0);
  // The root already ends in a backslash; other folders need one before a name is joined on.
  std::string inside = cur.size() > 3 ? cur + "\\" : cur;
  DOSFINDDATA fd;
  if (DosFindFirst((inside + "*.*").c_str(), _A_SUBDIR, &fd) == 0) {
    do {
      std::string name(fd.name, strnlen(fd.name, sizeof fd.name));
      // A search with _A_SUBDIR returns plain files as well, so the attribute is tested again. "."
      // and ".." are left out because the path above already lists the parents.
      if ((fd.attrib & _A_SUBDIR) && name != "." && name != "..") add(name, inside + name);
    } while (DosFindNext(&fd) == 0);
    DosFindClose(&fd);
  }
  EndFill(list);
}

void ListDrives(HWND dlg) {
  HWND combo = GetDlgItem(dlg, kDrives);
  if (!combo) return;
  BeginFill(combo, CB_RESETCONTENT);
  int current = DosGetCurrentDrive();
  for (int d = 0; d < 26; ++d) {
    if (!GetDriveType(d)) continue;
    char text[3] = {char('a' + d), ':', 0};
    LRESULT i = SendMessage(combo, CB_ADDSTRING, 0, LPARAM(text));
    if (i < 0) continue;
    // Missing drives are skipped, so an item's position is not its drive number: with A:, C: and
    // D: present, C: is item 1 but drive 2. Command reads the number back from here.
    SendMessage(combo, CB_SETITEMDATA, WPARAM(i), LPARAM(d));
    if (d == current) SendMessage(combo, CB_SETCURSEL, WPARAM(i), 0);
  }
  EndFill(combo);
}

void Relist(HWND dlg, FileDialog& f) {
  ListFolders(dlg, f);
  ListFiles(dlg, f);
  ListDrives(dlg);
}

// Reads the filter pairs; a missing filter lists every file.
void FillFilters(HWND dlg, FileDialog& f) {
  const OPENFILENAME* ofn = f.ofn;
  HWND combo = GetDlgItem(dlg, kFilter);
  const char* p = ofn->lpstrFilter;
  // The filter is a run of string pairs, description then patterns, ended by an empty description.
  while (p && *p && f.patterns.size() < kMaxFilters) {
    std::string description = Bounded(p, kMaxText);
    p += description.size() + 1;
    // No terminator was found, so `p` no longer points at the start of a string and reading has to
    // stop.
    if (description.size() == kMaxText) break;
    std::string patterns = Bounded(p, kMaxText);
    p += patterns.size() + 1;
    if (combo) SendMessage(combo, CB_ADDSTRING, 0, LPARAM(description.c_str()));
    f.patterns.push_back(patterns);
    if (patterns.empty()) break;
  }
  // nFilterIndex counts from 1: 2 picks entry 1. Zero or a number past the last pair falls back to
  // the first.
  size_t index = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= f.patterns.size()
                     ? size_t(ofn->nFilterIndex - 1)
                     : 0;
  f.pattern = f.patterns.empty() ? "*.*" : f.patterns[index];
  if (combo && !f.patterns.empty()) SendMessage(combo, CB_SETCURSEL, WPARAM(index), 0);
}

BOOL Init(HWND dlg, FileDialog& f) {
  OPENFILENAME* ofn = f.ofn;
  std::string start = Bounded(ofn->lpstrInitialDir, kMaxText);
  // A folder that cannot be entered is ignored, and the dialog starts in the task's current
  // folder.
  if (!start.empty()) Navigate(ToOem(start));
  FillFilters(dlg, f);
  std::string first = Trimmed(Bounded(ofn->lpstrFile, ofn->nMaxFile));
  // Must follow FillFilters, which sets f.pattern from the filter: a pattern in lpstrFile takes
  // precedence over it. A plain name only goes into the edit control.
  if (HasWildcards(first)) f.pattern = first;
  SetDlgItemText(dlg, kName, (first.empty() ? f.pattern : first).c_str());
  SendDlgItemMessage(dlg, kName, EM_LIMITTEXT, WPARAM(kMaxText - 1), 0);
  CheckDlgButton(dlg, kReadOnly, (ofn->Flags & OFN_READONLY) ? BST_CHECKED : 0);
  if (ofn->Flags & OFN_HIDEREADONLY) {
    if (HWND ro = GetDlgItem(dlg, kReadOnly)) {
      ShowWindow(ro, SW_HIDE);
      EnableWindow(ro, FALSE);
    }
  }
  Relist(dlg, f);
  // TRUE leaves the first focus to the dialog manager. With a hook, CommonProc returns the hook's
  // answer instead.
  return TRUE;
}

void OpenFolder(HWND dlg, FileDialog& f, const std::string& oem) {
  if (!Navigate(oem)) {
    Message(dlg, ToAnsi(oem) + "\nPath not found.\nPlease verify the correct path was given.",
            MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  Relist(dlg, f);
}

void OpenSelectedFolder(HWND dlg, FileDialog& f) {
  LRESULT i = SendDlgItemMessage(dlg, kFolders, LB_GETCURSEL, 0, 0);
  // Passes a copy, because Relist clears f.folders and would destroy the string that OpenFolder
  // refers to.
  if (i >= 0 && size_t(i) < f.folders.size()) OpenFolder(dlg, f, std::string(f.folders[size_t(i)]));
}

// Copies the result into the caller's record; false (with the error set)
// when a buffer is too small for it.
bool WriteResult(FileDialog& f, HWND dlg, const std::string& fullOem) {
  OPENFILENAME* ofn = f.ofn;
  std::string path = ToAnsi(fullOem);
  size_t nameAt = path.find_last_of('\\') + 1;
  std::string title = path.substr(nameAt);
  size_t need = path.size() + 1;
  bool titleFits = !ofn->lpstrFileTitle || title.size() + 1 <= ofn->nMaxFileTitle;
  // Both buffers are checked before either is filled, so the caller never gets a path without its
  // title.
  if (need > ofn->nMaxFile || !titleFits) {
    // Never a cut name: the caller learns the size it needs.
    if (ofn->nMaxFile >= 2 && need > ofn->nMaxFile) {
      // The size goes in low byte first, counting the terminator: a path of 19 characters gives 20
      // and 0. A short title buffer alone sets only the error.
      ofn->lpstrFile[0] = char(need & 0xFF);
      ofn->lpstrFile[1] = char(need >> 8);
    }
    SetError(FNERR_BUFFERTOOSMALL);
    return false;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), need);
  if (ofn->lpstrFileTitle) std::memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
  size_t dot = title.find('.');
  // Both offsets count from the start of the path. "C:\DATA\README.TXT" gives 8 for the name and
  // 15 for the extension; without a dot the extension offset is that of the terminator.
  ofn->nFileOffset = UINT(nameAt);
  ofn->nFileExtension = UINT(dot == std::string::npos ? path.size() : nameAt + dot + 1);
  std::string ext = dot == std::string::npos ? "" : title.substr(dot + 1);
  std::string defExt = Bounded(ofn->lpstrDefExt, 3);
  // Compared without regard to case. The flag is written either way, so a value left from an
  // earlier call does not survive; without a default extension it is cleared.
  if (!defExt.empty() && lstrcmpi(ext.c_str(), defExt.c_str()) != 0)
    ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  else
    ofn->Flags &= ~DWORD(OFN_EXTENSIONDIFFERENT);
  HWND ro = GetDlgItem(dlg, kReadOnly);
  // A hidden or missing check box leaves the caller's OFN_READONLY as it was.
  if (ro && IsWindowVisible(ro)) {
    if (IsDlgButtonChecked(dlg, kReadOnly))
      ofn->Flags |= OFN_READONLY;
    else
      ofn->Flags &= ~DWORD(OFN_READONLY);
  }
  LRESULT filter = SendDlgItemMessage(dlg, kFilter, CB_GETCURSEL, 0, 0);
  if (GetDlgItem(dlg, kFilter) && filter >= 0) ofn->nFilterIndex = DWORD(filter + 1);
  return true;
}

// Decides in turn whether the text is a pattern, a folder or a file. The first two relist, and a
// refused name leaves the dialog open for another try. Command also calls this for a double-click
// in the file list, after putting the name into the edit control.
void Ok(HWND dlg, FileDialog& f) {
  // Enter in the folder list opens the folder picked there; once open (it
  // is the current one) OK takes the name.
  if (GetFocus() && GetFocus() == GetDlgItem(dlg, kFolders)) {
    LRESULT i = SendDlgItemMessage(dlg, kFolders, LB_GETCURSEL, 0, 0);
    if (i >= 0 && size_t(i) < f.folders.size() && f.folders[size_t(i)] != CurrentFolder()) {
      OpenSelectedFolder(dlg, f);
      return;
    }
  }
  std::string text = Trimmed(ItemText(dlg, kName, int(kMaxText)));
  if (text.empty()) return;
  const DWORD flags = f.ofn->Flags;
  std::string oem = ToOem(text);
  // The separator stays with the folder: "d:*.txt" splits into "d:" and "*.txt", and "C:\A.TXT"
  // keeps the root as "C:\".
  size_t cut = oem.find_last_of("\\:");
  std::string folder = cut == std::string::npos ? "" : oem.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? oem : oem.substr(cut + 1);
  auto refuse = [&](const std::string& what) { Message(dlg, what, MB_OK | MB_ICONEXCLAMATION); };
  if (HasWildcards(name) && !HasWildcards(folder)) {
    // A pattern relists instead of ending.
    if (!folder.empty() && !Navigate(folder)) {
      refuse(text + "\nPath not found.\nPlease verify the correct path was given.");
      return;
    }
    // Replaces only the pattern in use. f.patterns keeps the filter's own, so choosing a filter
    // brings its patterns back.
    f.pattern = ToAnsi(name);
    SetDlgItemText(dlg, kName, f.pattern.c_str());
    Relist(dlg, f);
    return;
  }
  // The name is empty when the text ends in a backslash or colon, as in "D:".
  if (name.empty() || IsFolder(oem)) {
    if (Navigate(oem)) {
      SetDlgItemText(dlg, kName, f.pattern.c_str());
      Relist(dlg, f);
    } else {
      refuse(text + "\nPath not found.\nPlease verify the correct path was given.");
    }
    return;
  }
  std::string defExt = Bounded(f.ofn->lpstrDefExt, 3);
  // A dot anywhere in the name keeps the default extension off: with "TXT", "REPORT" becomes
  // "REPORT.TXT" but "REPORT." stays as typed.
  if (name.find('.') == std::string::npos && !defExt.empty()) oem += "." + ToOem(defExt);
  char full[128] = "";
  // Wildcards can still be present here when they stand in the folder part.
  if (HasWildcards(oem) || DosFullPath(oem.c_str(), full, sizeof full) != 0) {
    refuse(text + "\nThe filename is not valid.\nPlease verify the correct filename was given.");
    return;
  }
  std::string fullOem = full;
  std::string shown = ToAnsi(fullOem);
  // Keeps the closing backslash, so a file in the root gives "C:\". A bare "C:" would make
  // Navigate switch the drive without changing its directory.
  std::string parent = fullOem.substr(0, fullOem.find_last_of('\\') + 1);
  int attrs = DosGetFileAttributes(full);
  bool exists = attrs != -1 && !(attrs & _A_SUBDIR);
  // OFN_FILEMUSTEXIST includes the folder check, so a missing folder is reported as such rather
  // than as a missing file.
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(parent)) {
    refuse(shown + "\nPath not found.\nPlease verify the correct path was given.");
    return;
  }
  if ((flags & OFN_FILEMUSTEXIST) && !exists) {
    refuse(shown + "\nFile not found.\nPlease verify the correct filename was given.");
    return;
  }
  if ((flags & OFN_NOREADONLYRETURN) && exists && (attrs & _A_RDONLY)) {
    refuse(shown +
           "\nThis file exists with Read Only attributes.\nPlease use a different filename.");
    return;
  }
  // Asked last, once no other check can refuse the name. Any answer but Yes returns to the dialog.
  if (f.save && (flags & OFN_OVERWRITEPROMPT) && exists &&
      Message(dlg, shown + " already exists.\nDo you want to replace it?",
              MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  if (!WriteResult(f, dlg, fullOem)) {
    // The caller sees FALSE as after Cancel; the error that WriteResult set tells the two apart.
    EndDialog(dlg, IDCANCEL);
    return;
  }
  // The folder of the chosen file stays the current one.
  Navigate(parent);
  EndDialog(dlg, IDOK);
}

BOOL Command(HWND dlg, FileDialog& f, WPARAM id, UINT code) {
  switch (id) {
    case IDOK:
      Ok(dlg, f);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, IDCANCEL);
      return TRUE;
    case kFiles: {
      if (code != LBN_SELCHANGE && code != LBN_DBLCLK) return FALSE;
      LRESULT i = SendDlgItemMessage(dlg, kFiles, LB_GETCURSEL, 0, 0);
      if (i < 0) return TRUE;
      char name[kMaxText] = "";
      LRESULT n = SendDlgItemMessage(dlg, kFiles, LB_GETTEXTLEN, WPARAM(i), 0);
      // LB_GETTEXT takes no buffer size, so the length is checked first, with room for the
      // terminator.
      if (n < 0 || size_t(n) >= sizeof name) return TRUE;
      SendDlgItemMessage(dlg, kFiles, LB_GETTEXT, WPARAM(i), LPARAM(name));
      SetDlgItemText(dlg, kName, name);
      if (code == LBN_DBLCLK) Ok(dlg, f);
      return TRUE;
    }
    case kFolders:
      if (code == LBN_DBLCLK) OpenSelectedFolder(dlg, f);
      return TRUE;
    case kFilter: {
      if (code != CBN_SELCHANGE) return FALSE;
      LRESULT i = SendDlgItemMessage(dlg, kFilter, CB_GETCURSEL, 0, 0);
      if (i < 0 || size_t(i) >= f.patterns.size()) return TRUE;
      f.pattern = f.patterns[size_t(i)];
      std::string typed = Trimmed(ItemText(dlg, kName, int(kMaxText)));
      // Shows the new pattern only over an empty field or another pattern; a file name already
      // typed is kept.
      if (typed.empty() || HasWildcards(typed)) SetDlgItemText(dlg, kName, f.pattern.c_str());
      ListFiles(dlg, f);
      return TRUE;
    }
    case kDrives: {
      if (code != CBN_SELCHANGE) return FALSE;
      LRESULT i = SendDlgItemMessage(dlg, kDrives, CB_GETCURSEL, 0, 0);
      if (i < 0) return TRUE;
      int drive = int(SendDlgItemMessage(dlg, kDrives, CB_GETITEMDATA, WPARAM(i), 0));
      std::string oem = std::string(1, char('A' + drive)) + ":";
      OpenFolder(dlg, f, oem);
      // When the drive could not be entered, the combo still shows the failed choice; refilling it
      // selects the current drive again.
      if (DosGetCurrentDrive() != drive) ListDrives(dlg);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL FileProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam, void* self) {
  FileDialog& f = *static_cast<FileDialog*>(self);
  switch (msg) {
    case WM_INITDIALOG:
      return Init(dlg, f);
    case WM_COMMAND:
      return Command(dlg, f, wParam, HIWORD(lParam));
    default:
      return FALSE;
  }
}

// The built-in template, as Windows 3.1 lays it out.
const std::vector<uint8_t>& FileTemplate(bool save) {
  // One template for each kind, Open at 0 and Save As at 1, built at first use and kept, since
  // CommonDialog holds only a pointer to the bytes.
  static std::vector<uint8_t> built[2];
  std::vector<uint8_t>& t = built[save];
  if (!t.empty()) return t;
  DialogTemplateBuilder w(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 36, 24, 264, 134,
                          save ? "Save As" : "Open", 8, "MS Sans Serif");
  const DWORD tab = WS_TABSTOP | WS_GROUP;
  // Each label comes directly before its control, because a label's Alt key moves the focus to the
  // next control that can take it.
  w.Item(6, 6, 76, 9, 1090, SS_LEFT, kDlgStatic, "File &Name:");
  w.Item(6, 16, 90, 12, kName, ES_AUTOHSCROLL | ES_OEMCONVERT | WS_BORDER | tab, kDlgEdit, "");
  w.Item(6, 32, 90, 68, kFiles,
         LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | tab, kDlgListBox, "");
  w.Item(110, 6, 92, 9, -1, SS_LEFT, kDlgStatic, "&Directories:");
  w.Item(110, 18, 92, 9, kFolderText, SS_LEFT | SS_NOPREFIX, kDlgStatic, "");
  // Unlike the file list this one has no LBS_SORT: its order must stay that of f.folders.
  w.Item(110, 32, 92, 68, kFolders, LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | tab,
         kDlgListBox, "");
  w.Item(6, 104, 90, 9, 1089, SS_LEFT, kDlgStatic,
         save ? "Save File as &Type:" : "List Files of &Type:");
  w.Item(6, 114, 90, 36, kFilter, CBS_DROPDOWNLIST | WS_VSCROLL | tab, kDlgComboBox, "");
  w.Item(110, 104, 92, 9, 1091, SS_LEFT, kDlgStatic, "Dri&ves:");
  w.Item(110, 114, 92, 68, kDrives, CBS_DROPDOWNLIST | WS_VSCROLL | tab, kDlgComboBox, "");
  w.Item(208, 6, 50, 14, IDOK, BS_DEFPUSHBUTTON | tab, kDlgButton, "OK");
  w.Item(208, 24, 50, 14, IDCANCEL, BS_PUSHBUTTON | tab, kDlgButton, "Cancel");
  // Present in every built-in template; CommonProc hides and disables it unless the caller set
  // OFN_SHOWHELP.
  w.Item(208, 46, 50, 14, kHelpButton, BS_PUSHBUTTON | tab, kDlgButton, "&Help");
  w.Item(208, 68, 50, 12, kReadOnly, BS_AUTOCHECKBOX | tab, kDlgButton, "&Read Only");
  t.assign(w.Data(), w.Data() + w.Size());
  return t;
}

BOOL RunFileDialog(LPOPENFILENAME ofn, bool save) {
  // Clears what an earlier dialog left, so that FALSE with error 0 can mean a plain Cancel.
  SetError(0);
  if (!ofn) {
    SetError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (ofn->lStructSize != OPENFILENAME_SIZE) {
    SetError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!ofn->lpstrFile || !ofn->nMaxFile) {
    SetError(CDERR_INITIALIZATION);
    return FALSE;
  }
  // Copied before the run because WriteResult changes ofn->Flags; the OFN_NOCHANGEDIR test at the
  // end goes by the caller's original value.
  const DWORD flags = ofn->Flags;
  CommonDialog d;
  RecordParts parts;
  parts.owner = ofn->hwndOwner;
  parts.instance = ofn->hInstance;
  parts.templateName = ofn->lpTemplateName;
  parts.hook = ofn->lpfnHook;
  parts.record = LPARAM(reinterpret_cast<intptr_t>(ofn));
  parts.enableHook = flags & OFN_ENABLEHOOK;
  parts.enableTemplate = flags & OFN_ENABLETEMPLATE;
  parts.enableTemplateHandle = flags & OFN_ENABLETEMPLATEHANDLE;
  parts.showHelp = flags & OFN_SHOWHELP;
  if (!Prepare(parts, &d)) return FALSE;
  FileDialog f;
  f.ofn = ofn;
  f.save = save;
  d.builtIn = &FileTemplate(save);
  std::string title = Bounded(ofn->lpstrTitle, kMaxText);
  d.caption = title.empty() ? (save ? "Save As" : "Open") : title;
  d.proc = FileProc;
  d.self = &f;
  // Taken before Run, since Init may already change the folder. With OFN_NOCHANGEDIR it is put
  // back after OK, Cancel and failure alike.
  SavedFolders start = SaveFolders();
  int r = Run(d);
  if (flags & OFN_NOCHANGEDIR) RestoreFolders(start);
  return r == IDOK ? TRUE : FALSE;
}

}  // namespace
}  // namespace win16::commdlg

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return win16::commdlg::RunFileDialog(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return win16::commdlg::RunFileDialog(ofn, true); }
