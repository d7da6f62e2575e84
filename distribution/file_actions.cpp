// The execute (703) and delete (712) actions' dialogs: one file named by
// its path or found by a search definition, and the options of each.
#include <cstring>
#include <initializer_list>

#include "kovgui7.h"
#include "kovutil7.h"
#include "qfd.h"

namespace {

// Runs two dialogs with one procedure, each described by a constant FileActionKind that holds its
// control ids, option bits and limits. Fill moves the record into the controls, ApplyRules keeps
// the choice of source and the OK button consistent, and Store writes options and path back on OK.
// The dialogs work directly on the caller's record. The delete record is handled through
// ACTION_EXECUTECOMMAND as well, so head, search and path must lie at the same places in both
// types.
constexpr int kBrowse = 112, kSummary = 182, kDefine = 199;

// What tells the two dialogs apart.
struct FileActionKind {
  WORD dialog;
  int specify, searchFor, pathEdit;
  int pathLimit;
  // Must be less than the size of the record's path, as Store writes a terminator at this index.
  size_t stored;  // characters kept of the path
  WORD searchBit;
  int unc;
  // The list refers to an array that lives as long as the constant holding it, so a FileActionKind
  // belongs at namespace scope, not in a temporary.
  std::initializer_list<std::pair<int, WORD>> boxes;  // option boxes and their bits
  WORD browseTitle, fileHelp;
  std::initializer_list<WORD> filters;
  // Commands outside this list, apart from the buttons FileActionProc handles itself, are left
  // unhandled and change nothing.
  std::initializer_list<int> rulesAfter;  // commands that run the rules
  bool filter;                            // the path edit's input filter
};

const FileActionKind kExecute = {703,
                                 262,
                                 263,
                                 195,
                                 128,
                                 127,
                                 0x0004,
                                 289,
                                 {{196, 0x0001}, {197, 0x0002}, {289, 0x0008}},
                                 1021,
                                 804,
                                 {3123, 3125, 3127},
                                 {182, 195, 262, 263, 289},
                                 false};
// The bits are not those of kExecute: 0x0004 means search there, but here it belongs to box 288,
// and search is 0x0002.
const FileActionKind kDelete = {712,
                                257,
                                258,
                                256,
                                250,
                                249,
                                0x0002,
                                288,
                                {{168, 0x0001}, {288, 0x0004}},
                                1057,
                                802,
                                {3119},
                                {256, 257, 258, 288},
                                true};

struct DialogState {
  const FileActionKind* kind;
  ACTION_EXECUTECOMMAND* action;
};

UINT g_helpMessage = 0;
WORD g_fileHelp = 0;  // the help id the file dialog shows

// Reads nothing but the controls, so it can follow any change. With the unc box checked, the path
// choice is forced and searching is barred.
void ApplyRules(HWND dialog, const FileActionKind& k) {
  if (QfdChecked(dialog, k.unc)) {
    CheckDlgButton(dialog, k.searchFor, 0);
    CheckDlgButton(dialog, k.specify, 1);
    QfdEnable(dialog, k.searchFor, false);
  } else {
    QfdEnable(dialog, k.searchFor, true);
  }
  // Taken after the forced choice above, so the enabling below agrees with what is now checked.
  bool specify = QfdChecked(dialog, k.specify), search = QfdChecked(dialog, k.searchFor);
  QfdEnable(dialog, k.pathEdit, specify);
  QfdEnable(dialog, kBrowse, specify);
  QfdEnable(dialog, kSummary, search);
  QfdEnable(dialog, kDefine, search);
  // Only the chosen source counts: a path typed earlier doesn't enable OK while searching is
  // chosen and the summary is empty.
  bool ok = (specify && GetWindowTextLength(GetDlgItem(dialog, k.pathEdit)) > 0) ||
            (search && GetWindowTextLength(GetDlgItem(dialog, kSummary)) > 0);
  QfdEnable(dialog, IDOK, ok);
}

// Checks exactly one of the two source buttons, which ApplyRules relies on when it runs next.
void Fill(HWND dialog, const FileActionKind& k, const ACTION_EXECUTECOMMAND& a) {
  bool search = a.head.options & k.searchBit;
  CheckDlgButton(dialog, k.searchFor, search ? 1 : 0);
  CheckDlgButton(dialog, k.specify, search ? 0 : 1);
  QfdSearchSummary(dialog, kSummary, a.search, 0);
  // One byte more than the field, so a path that fills it without a terminator still ends.
  char path[sizeof a.path + 1] = "";
  memcpy(path, a.path, sizeof a.path);
  SendDlgItemMessage(dialog, k.pathEdit, EM_LIMITTEXT, WPARAM(k.pathLimit), 0);
  SetDlgItemText(dialog, k.pathEdit, path);
  QfdSetButtonFont(dialog, {kBrowse, kDefine});
  for (const auto& [box, bit] : k.boxes) CheckDlgButton(dialog, box, a.head.options & bit ? 1 : 0);
}

// Starts from the stored options, so bits that no box of this dialog shows survive.
void Store(HWND dialog, const FileActionKind& k, ACTION_EXECUTECOMMAND* a) {
  WORD options = a->head.options;
  options = WORD(QfdChecked(dialog, k.searchFor) ? options | k.searchBit : options & ~k.searchBit);
  for (const auto& [box, bit] : k.boxes)
    options = WORD(QfdChecked(dialog, box) ? options | bit : options & ~bit);
  a->head.options = options;
  memset(a->path, 0, sizeof a->path);
  // The count includes the terminator: for kExecute, 128 keeps up to 127 characters. The field was
  // zeroed first, so nothing of a longer old path remains behind the new one.
  GetDlgItemText(dialog, k.pathEdit, a->path, int(k.stored + 1));
  a->path[k.stored] = '\0';
}

void Browse(HWND dialog, const FileActionKind& k) {
  char filter[4 * QFD_TEXT_SIZE] = {};
  QfdBuildFilter(filter, sizeof filter, k.filters);
  // Set before the file dialog opens, because its Help button reports back to this window while it
  // is still running.
  g_fileHelp = k.fileHelp;
  QFD_UTILBROWSE(dialog, WORD(k.pathEdit), k.browseTitle, 1, nullptr, 0, filter);
}

BOOL FileActionProc(const FileActionKind& k, HWND dialog, UINT message, WPARAM wParam,
                    LPARAM lParam) {
  if (QfdDialogHelp(dialog, message, wParam, k.dialog)) return TRUE;
  if (g_helpMessage && message == g_helpMessage) {
    KovUtilHelpShowContext(dialog, g_fileHelp);
    return TRUE;
  }
  // Null until WM_INITDIALOG has stored the record, hence the tests before each use below.
  auto* action = reinterpret_cast<ACTION_EXECUTECOMMAND*>(QAutilGetWindowData(dialog));
  switch (message) {
    case WM_INITDIALOG:
      if (!g_helpMessage) g_helpMessage = RegisterWindowMessage("commdlg_help");
      action = reinterpret_cast<ACTION_EXECUTECOMMAND*>(lParam);
      QAutilSetWindowData(dialog, lParam);
      KovGuiCenterDialog(dialog, 0);
      Fill(dialog, k, *action);
      if (k.filter) QAutilEditFilter(dialog, k.pathEdit, 0, 0x0140);
      // Comes after Fill, whose check marks and texts decide what is enabled.
      ApplyRules(dialog, k);
      return TRUE;
    case WM_DESTROY:
      QAutilEditFilterDone(dialog);
      QfdDeleteButtonFont(dialog);
      return FALSE;
    case WM_COMMAND:
      if (wParam == kBrowse) {
        Browse(dialog, k);
        ApplyRules(dialog, k);
        return TRUE;
      }
      if (wParam == kDefine) {
        if (action) QFD_SEARCHDEF(dialog, &action->search);
        // The summary is renewed before the rules run, as OK depends on whether it has text.
        if (action) QfdSearchSummary(dialog, kSummary, action->search, 0);
        ApplyRules(dialog, k);
        return TRUE;
      }
      if (wParam == IDOK) {
        if (action) Store(dialog, k, action);
        return QfdEndDialog(dialog, 1);
      }
      if (wParam == IDCANCEL) return QfdEndDialog(dialog, 0);
      for (int id : k.rulesAfter)
        if (int(wParam) == id) {
          ApplyRules(dialog, k);
          return TRUE;
        }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Passes the dialog's result on unchanged, so a dialog that could not be created gives -1, not 0;
// callers should test for a positive value.
QFD_EXPORT int16_t QFD_COMMANDTOEXECUTE(HWND owner, ACTION_EXECUTECOMMAND* action) {
  return int16_t(DialogBoxParam(qfdModule.instance, MAKEINTRESOURCE(703), owner,
                                QFD_COMMANDTOEXECUTEPROC, reinterpret_cast<LPARAM>(action)));
}

QFD_EXPORT int16_t QFD_DELETEFILE(HWND owner, ACTION_DELETEFILE* action) {
  return int16_t(DialogBoxParam(qfdModule.instance, MAKEINTRESOURCE(712), owner, QFD_DELETEFILEPROC,
                                reinterpret_cast<LPARAM>(action)));
}

// Windows gives a dialog procedure no room for an extra argument, so each dialog has its own thin
// procedure that supplies its kind.
QFD_EXPORT BOOL QFD_COMMANDTOEXECUTEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return FileActionProc(kExecute, dialog, message, wParam, lParam);
}

QFD_EXPORT BOOL QFD_DELETEFILEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return FileActionProc(kDelete, dialog, message, wParam, lParam);
}
