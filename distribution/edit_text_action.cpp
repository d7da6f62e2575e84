// The edit-text and edit-INI actions' dialog (711 text, 713 INI): one
// dialog procedure over an operation table. Each operation's controls lie
// outside the template's visible area and are moved onto the anchor (212)
// while it is chosen; hidden groups keep what was typed.
#include <cstring>
#include <vector>

#include "kovgui7.h"
#include "kovutil7.h"
#include "qfd.h"

namespace {

// Works on a private copy of the action record, which goes back to the caller only when the dialog
// ends with a positive result. Initialise fills the shared controls and every group, Show swaps
// the visible group, ApplyRules enables controls from the boxes, and Store reads back the shared
// controls and the chosen group alone. They start in that order, because Show needs the group
// state Initialise builds and ApplyRules reads boxes already set. g_current names the group on
// show and is reset when a dialog starts and when it is destroyed.
constexpr int kBrowse = 112, kSummary = 182, kDefine = 199, kIgnoreSpaces = 208, kIgnoreCase = 209,
              kOperation = 210, kAnchor = 212, kName = 259, kSearch = 260, kPath = 261, kUnc = 290;

// One control of a group and what the dialog keeps of it while hidden.
struct GroupControl {
  WORD id;
  HWND window;
  bool enabled;
  char* kept;  // a global block, or null
};

// A flag a check box shows: the byte (725 or 726) and its bit.
struct FlagBox {
  int box;
  int byte;
  BYTE bit;
};

// One row of the table. The code is both the value of the record's operation field and the combo
// item's data; flags, match and enables tell Init, Done and Check what to do, so a new operation
// needs a row here and its controls in the template. Hide and Show also run on state, which
// Initialise rebuilds from controls.
struct Operation {
  BYTE code;
  WORD nameId;
  std::vector<WORD> controls;
  int text[4];  // the control of texts 1-4; 0 clears the text, -1 leaves it
  std::vector<FlagBox> flags;
  int match;                                 // checked: 725 bit 5, else bit 4 (0: none)
  std::vector<std::pair<int, int>> enables;  // (control, enabled while this is checked)
  std::vector<GroupControl> state;           // run-time
};

// Row 1 as an example: texts 1, 2 and 3 are edited in 402, 407 and 408, text 4 is cleared on OK,
// and 407 can be typed in only while box 405 is checked.
std::vector<Operation> MakeText() {
  return {
      {1,
       1135,
       {401, 402, 403, 404, 405, 406, 407, 408},
       {402, 407, 408, 0},
       {{403, 725, 0x01}, {404, 725, 0x02}, {405, 725, 0x04}, {406, 725, 0x08}},
       0,
       {{407, 405}, {408, 406}},
       {}},
      {2, 1136, {409, 410, 412}, {410, 0, 0, 0}, {}, 412, {}, {}},
      {3, 1137, {413, 414, 416, 419, 417, 418}, {414, 417, 0, 0}, {{418, 725, 0x40}}, 416, {}, {}},
      {4, 1138, {420, 421, 423, 424, 425}, {421, 425, 0, 0}, {}, 423, {}, {}},
  };
}

// Boxes 466 and 477 both show bit 0x08 of byte 726. They don't clash, since Done runs for the
// chosen operation alone.
std::vector<Operation> MakeIni() {
  return {
      {5, 1144, {444, 445, 446, 447, 448}, {445, 0, 0, 447}, {{448, 726, 0x04}}, 0, {}, {}},
      {6, 1145, {449, 450}, {450, 0, 0, 0}, {}, 0, {}, {}},
      {8,
       1141,
       {451, 453, 456, 452, 454, 457, 458, 459, 460},
       {452, 454, 457, 0},
       {{458, 726, 0x10}, {459, 726, 0x20}, {460, 726, 0x40}},
       0,
       {},
       {}},
      {9,
       1142,
       {461, 462, 464, 465, 466, 467, 468, 469},
       {464, 465, 467, -1},
       {{466, 726, 0x08}, {468, 725, 0x80}, {469, 726, 0x01}},
       0,
       {{467, 466}},
       {}},
      {7,
       1140,
       {472, 473, 474, 475, 476, 477, 478, 479},
       {475, 476, 478, 479},
       {{477, 726, 0x08}},
       0,
       {{478, 477}},
       {}},
  };
}

// Handed to the dialog procedure as the LPARAM of WM_INITDIALOG. It points at locals of
// QFD_EDITTEXT, which outlive the dialog because the call is modal.
struct EditParams {
  ACTION_EDITTEXTFILE* work;
  std::vector<Operation>* operations;
  WORD templateId;
  BOOL ini;
  // The record's own operation when the list has none for it: kept whole.
  bool unknown;
  // From here on, a snapshot of the record's operation data, taken before Initialise blanks the
  // texts in the work copy. Store puts it back when no operation is selected.
  BYTE code, flags1, flags2;
  char texts[3][EDITTEXT_TEXT_SIZE];
  char text4[EDITTEXT_TEXT4_SIZE];
};

Operation* g_current = nullptr;  // the group shown
UINT g_helpMessage = 0;
WORD g_helpContext = 0;

// n counts from 0, so text 4 is n = 3, the one with a size of its own. The size is that of the
// whole field, not of the text in it.
char* TextField(ACTION_EDITTEXTFILE* a, int n, size_t* size) {
  char* fields[4] = {a->text1, a->text2, a->text3, a->text4};
  *size = n == 3 ? sizeof a->text4 : EDITTEXT_TEXT_SIZE;
  return fields[n];
}

BYTE* FlagByte(ACTION_EDITTEXTFILE* a, int byte) {
  return byte == 725 ? &a->opFlags1 : &a->opFlags2;
}

int Limit(int n) { return n == 3 ? 1024 : 250; }

// Loads a group from the record. It may run for a hidden group: the text then sits in the hidden
// control until Show finds it there.
void Init(HWND dialog, const Operation& op, ACTION_EDITTEXTFILE* a) {
  for (int n = 0; n < 4; ++n) {
    if (op.text[n] <= 0) continue;
    size_t size;
    char* field = TextField(a, n, &size);
    // A field may be full with no terminator, so it is copied into a buffer one zeroed byte longer
    // before it is used as a string.
    std::vector<char> text(size + 1, 0);
    memcpy(text.data(), field, size);
    SendDlgItemMessage(dialog, op.text[n], EM_LIMITTEXT, WPARAM(Limit(n)), 0);
    SetDlgItemText(dialog, op.text[n], text.data());
  }
  for (const FlagBox& f : op.flags)
    CheckDlgButton(dialog, f.box, *FlagByte(a, f.byte) & f.bit ? 1 : 0);
  if (op.match) CheckDlgButton(dialog, op.match, a->opFlags1 & 0x20 ? 1 : 0);
}

// The reverse of Init for the chosen operation. Each field is zeroed before it is read, so no
// remains of a longer old text follow the new one, and a field with entry 0 ends up empty. Flag
// bits the row doesn't list keep their values.
void Done(HWND dialog, const Operation& op, ACTION_EDITTEXTFILE* a) {
  for (int n = 0; n < 4; ++n) {
    if (op.text[n] < 0) continue;
    size_t size;
    char* field = TextField(a, n, &size);
    memset(field, 0, size);
    if (op.text[n] > 0) GetDlgItemText(dialog, op.text[n], field, Limit(n));
  }
  for (const FlagBox& f : op.flags) {
    BYTE* b = FlagByte(a, f.byte);
    *b = BYTE(QfdChecked(dialog, f.box) ? *b | f.bit : *b & ~f.bit);
  }
  // With opFlags1 at 0x91, a checked box gives 0xA1 and an unchecked one 0x91; bits outside 0x30
  // stay.
  if (op.match)  // exactly one of the two match bits
    a->opFlags1 = BYTE((a->opFlags1 & ~0x30) | (QfdChecked(dialog, op.match) ? 0x20 : 0x10));
}

// Has to follow Show, which sets the enabled state saved at hiding time; this then corrects the
// controls that depend on a box.
void Check(HWND dialog, const Operation& op) {
  for (const auto& [control, box] : op.enables) QfdEnable(dialog, control, QfdChecked(dialog, box));
}

// Saves text and enabled state before changing either: once the control is emptied and disabled,
// both could no longer be read from it. A block kept from an earlier hiding is freed first, so a
// control owns at most one.
void Hide(HWND dialog, Operation& op) {
  for (GroupControl& c : op.state) {
    if (!c.window) continue;
    int length = GetWindowTextLength(c.window);
    if (c.kept) GlobalFreePtr(c.kept);
    c.kept = static_cast<char*>(GlobalAllocPtr(GMEM_MOVEABLE, DWORD(length + 1)));
    if (c.kept)
      GetWindowText(c.window, c.kept, length + 1);
    else
      QfdStopBox(3009);  // that control's text is lost while hidden
    // Emptying matters to Show, which puts the kept text back only into an empty control. A text
    // that Init writes after this is therefore not overwritten.
    SetWindowText(c.window, "");
    c.enabled = IsWindowEnabled(c.window) != 0;
    EnableWindow(c.window, FALSE);
    ShowWindow(c.window, SW_HIDE);
  }
  (void)dialog;
}

// A null operation just hides the current group and leaves none on show. Choosing the shown
// operation again also works: the group is hidden, then restored from what was just kept.
void Show(HWND dialog, Operation* op) {
  if (g_current) Hide(dialog, *g_current);
  g_current = op;
  if (!op || op->state.empty()) return;
  RECT anchor;
  GetWindowRect(GetDlgItem(dialog, kAnchor), &anchor);
  POINT to = {anchor.left, anchor.top};
  ScreenToClient(dialog, &to);
  RECT first;
  // The first control is the group's origin. Its place is read before the loop, because the loop
  // moves that control too. With the anchor at client x 20, the first control at screen x 500 and
  // another at 540, the other goes to 20 + 40 = 60, so the layout within the group is kept.
  GetWindowRect(op->state.front().window ? op->state.front().window : GetDlgItem(dialog, kAnchor),
                &first);
  for (GroupControl& c : op->state) {
    if (!c.window) continue;
    // A text the operation's INIT wrote stays; otherwise the kept one.
    if (c.kept && GetWindowTextLength(c.window) == 0) SetWindowText(c.window, c.kept);
    RECT r;
    GetWindowRect(c.window, &r);
    SetWindowPos(c.window, 0, to.x + (r.left - first.left), to.y + (r.top - first.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    EnableWindow(c.window, c.enabled);
    ShowWindow(c.window, SW_SHOW);
  }
}

// Matches by the code in the item data, not by list position, so the order of the combo box has no
// bearing. Null means that nothing is selected or that the code isn't in this table.
Operation* Selected(HWND dialog, std::vector<Operation>& ops) {
  LRESULT at = SendDlgItemMessage(dialog, kOperation, CB_GETCURSEL, 0, 0);
  if (at == CB_ERR) return nullptr;
  BYTE code = BYTE(SendDlgItemMessage(dialog, kOperation, CB_GETITEMDATA, WPARAM(at), 0));
  for (Operation& op : ops)
    if (op.code == code) return &op;
  return nullptr;
}

void ShowSearchName(HWND dialog, const SEARCHDEF& def) {
  QfdSearchSummary(dialog, kSummary, def, 0);
}

// Safe to repeat after any command, as it derives everything from the present state of the
// controls. A checked kUnc box forces the path choice and bars the search choice.
void ApplyRules(HWND dialog, EditParams* p) {
  if (QfdChecked(dialog, kUnc)) {
    CheckDlgButton(dialog, kSearch, 0);
    CheckDlgButton(dialog, kName, 1);
    QfdEnable(dialog, kSearch, false);
  } else {
    QfdEnable(dialog, kSearch, true);
  }
  // Read after the kUnc step, which may just have changed both.
  bool name = QfdChecked(dialog, kName), search = QfdChecked(dialog, kSearch);
  QfdEnable(dialog, kPath, name);
  QfdEnable(dialog, kBrowse, name);
  QfdEnable(dialog, kSummary, search);
  QfdEnable(dialog, kDefine, search);
  // OK needs a source that is both chosen and filled in: a typed path under kName, or a non-empty
  // summary under kSearch. Text left in the source not chosen doesn't count.
  QfdEnable(dialog, IDOK,
            (name && GetWindowTextLength(GetDlgItem(dialog, kPath)) > 0) ||
                (search && GetWindowTextLength(GetDlgItem(dialog, kSummary)) > 0));
  if (Operation* op = Selected(dialog, *p->operations)) Check(dialog, *op);
}

// Bits of head.options used here: 0x0008 for kUnc, 0x0004 for search instead of path, 0x0001 for
// ignoring spaces and 0x0002 for ignoring case. Store writes the same four.
void Initialise(HWND dialog, EditParams* p) {
  ACTION_EDITTEXTFILE* a = p->work;
  CheckDlgButton(dialog, kUnc, a->head.options & 0x0008 ? 1 : 0);
  bool search = a->head.options & 0x0004;
  CheckDlgButton(dialog, search ? kSearch : kName, 1);
  SetFocus(GetDlgItem(dialog, search ? kDefine : kPath));
  ShowSearchName(dialog, a->search);
  char path[sizeof a->path + 1] = "";
  memcpy(path, a->path, sizeof a->path);
  SendDlgItemMessage(dialog, kPath, EM_LIMITTEXT, 250, 0);
  SetDlgItemText(dialog, kPath, path);
  QfdSetButtonFont(dialog, {kBrowse, kDefine});
  EnableWindow(GetDlgItem(dialog, kAnchor), FALSE);
  ShowWindow(GetDlgItem(dialog, kAnchor), SW_HIDE);
  if (GetDlgItem(dialog, kIgnoreSpaces)) {
    CheckDlgButton(dialog, kIgnoreSpaces, a->head.options & 0x0001 ? 1 : 0);
    CheckDlgButton(dialog, kIgnoreCase, a->head.options & 0x0002 ? 1 : 0);
  }
  Operation* own = nullptr;
  for (Operation& op : *p->operations) {
    op.state.clear();
    for (WORD id : op.controls) op.state.push_back({id, GetDlgItem(dialog, id), true, nullptr});
    // Must come before the Init calls below. Run after them, it would move the loaded texts out of
    // the controls; run here, it records the template's own text and enabled state, replacing the
    // true set above.
    Hide(dialog, op);
    char name[QFD_TEXT_SIZE];
    QFD_LOADSTRING(op.nameId, name, sizeof name);
    LRESULT at =
        SendDlgItemMessage(dialog, kOperation, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // The index CB_ADDSTRING returned is used, not a running count, since a sorted combo box may
    // insert the name anywhere.
    SendDlgItemMessage(dialog, kOperation, CB_SETITEMDATA, WPARAM(at), op.code);
    if (op.code == a->operation) own = &op;
  }
  p->unknown = own == nullptr;
  // The snapshot has to be complete before the first bytes of the texts are zeroed below.
  p->code = a->operation;
  p->flags1 = a->opFlags1;
  p->flags2 = a->opFlags2;
  memcpy(p->texts[0], a->text1, sizeof a->text1);
  memcpy(p->texts[1], a->text2, sizeof a->text2);
  memcpy(p->texts[2], a->text3, sizeof a->text3);
  memcpy(p->text4, a->text4, sizeof a->text4);
  if (own) {
    Init(dialog, *own, a);
    char name[QFD_TEXT_SIZE];
    QFD_LOADSTRING(own->nameId, name, sizeof name);
    SendDlgItemMessage(dialog, kOperation, CB_SELECTSTRING, WPARAM(-1),
                       reinterpret_cast<LPARAM>(name));
  }
  // The other groups start empty; their flags still set their boxes.
  a->text1[0] = a->text2[0] = a->text3[0] = a->text4[0] = '\0';
  // The record's own group was loaded above with the real texts; these get empty ones. The work
  // copy now lacks its texts, so it must not be returned unless Store has run, which IDOK sees to.
  for (Operation& op : *p->operations)
    if (&op != own) Init(dialog, op, a);
}

void Store(HWND dialog, EditParams* p) {
  ACTION_EDITTEXTFILE* a = p->work;
  WORD options = a->head.options;
  options = WORD(QfdChecked(dialog, kUnc) ? options | 0x0008 : options & ~0x0008);
  options = WORD(QfdChecked(dialog, kSearch) ? options | 0x0004 : options & ~0x0004);
  // In a template without these two boxes, bits 0x0001 and 0x0002 stay as the record had them.
  if (GetDlgItem(dialog, kIgnoreSpaces)) {
    options = WORD(QfdChecked(dialog, kIgnoreSpaces) ? options | 0x0001 : options & ~0x0001);
    options = WORD(QfdChecked(dialog, kIgnoreCase) ? options | 0x0002 : options & ~0x0002);
  }
  a->head.options = options;
  memset(a->path, 0, sizeof a->path);
  GetDlgItemText(dialog, kPath, a->path, 250);
  if (Operation* op = Selected(dialog, *p->operations)) {
    a->operation = op->code;
    Done(dialog, *op, a);
  } else {
    // No operation of this dialog was chosen: the record's own stays whole.
    a->operation = p->code;
    a->opFlags1 = p->flags1;
    a->opFlags2 = p->flags2;
    memcpy(a->text1, p->texts[0], sizeof a->text1);
    memcpy(a->text2, p->texts[1], sizeof a->text2);
    memcpy(a->text3, p->texts[2], sizeof a->text3);
    memcpy(a->text4, p->text4, sizeof a->text4);
  }
}

// Runs on OK or Cancel and again at WM_DESTROY; nulling the pointers makes the second pass find
// nothing.
void FreeKept(EditParams* p) {
  for (Operation& op : *p->operations)
    for (GroupControl& c : op.state)
      if (c.kept) {
        GlobalFreePtr(c.kept);
        c.kept = nullptr;
      }
}

}  // namespace

// Returns the positive dialog result, or 0 for Cancel, for a failed allocation and for a dialog
// that could not be created (-1 folded to 0). In those cases the caller's record is unchanged.
QFD_EXPORT int16_t QFD_EDITTEXT(HWND owner, ACTION_EDITTEXTFILE* action, BOOL ini) {
  auto* work = reinterpret_cast<ACTION_EDITTEXTFILE*>(QfdActionAlloc(ACTION_EDITTEXTFILE_SIZE));
  if (!work) {
    QfdStopBox(3009);
    return 0;
  }
  memcpy(work, action, ACTION_EDITTEXTFILE_SIZE);
  std::vector<Operation> operations = ini ? MakeIni() : MakeText();
  EditParams params = {};
  params.work = work;
  params.operations = &operations;
  params.templateId = ini ? 713 : 711;
  params.ini = ini;
  int result = DialogBoxParam(qfdModule.instance, MAKEINTRESOURCE(params.templateId), owner,
                              QFD_EDITTEXTPROC, reinterpret_cast<LPARAM>(&params));
  if (result > 0) memcpy(action, work, ACTION_EDITTEXTFILE_SIZE);
  GlobalFreePtr(work);
  return int16_t(result > 0 ? result : 0);
}

QFD_EXPORT BOOL QFD_EDITTEXTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG has stored the pointer, hence the
  // tests of p below.
  auto* p = reinterpret_cast<EditParams*>(QAutilGetWindowData(dialog));
  if (g_helpMessage && message == g_helpMessage) {
    KovUtilHelpShowContext(dialog, g_helpContext);
    return TRUE;
  }
  if (p && QfdDialogHelp(dialog, message, wParam, p->templateId)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      if (!g_helpMessage) g_helpMessage = RegisterWindowMessage("commdlg_help");
      p = reinterpret_cast<EditParams*>(lParam);
      QAutilSetWindowData(dialog, lParam);
      KovGuiCenterDialog(dialog, 0);
      g_current = nullptr;
      g_helpContext = p->templateId;
      Initialise(dialog, p);
      Show(dialog, Selected(dialog, *p->operations));
      ApplyRules(dialog, p);
      QAutilEditFilter(dialog, kPath, 0, 320);
      // FALSE keeps the focus Initialise set; TRUE would let Windows move it to the first control.
      return FALSE;
    case WM_DESTROY:
      if (p) FreeKept(p);  // an end by other means than OK and Cancel
      g_current = nullptr;
      QfdDeleteButtonFont(dialog);
      QAutilEditFilterDone(dialog);
      return FALSE;
    case WM_COMMAND:
      if (!p) return FALSE;
      switch (wParam) {
        case IDOK:
          Store(dialog, p);
          FreeKept(p);
          return QfdEndDialog(dialog, TRUE);
        case IDCANCEL:
          FreeKept(p);
          return QfdEndDialog(dialog, FALSE);
        case kBrowse: {
          // The file dialog's Help button sends the registered message to this window, its owner,
          // which then shows this context.
          g_helpContext = 803;
          char filter[4 * QFD_TEXT_SIZE] = {};
          if (p->ini)
            QfdBuildFilter(filter, sizeof filter, {3129, 3119});
          else
            QfdBuildFilter(filter, sizeof filter, {3131, 3119});
          QFD_UTILBROWSE(dialog, kPath, 1058, p->ini, nullptr, 0, filter);
          ApplyRules(dialog, p);
          return FALSE;
        }
        case kDefine:
          // Edits the work copy, so Cancel still discards a new definition. The summary is redrawn
          // before the rules, which test its text.
          QFD_SEARCHDEF(dialog, &p->work->search);
          ShowSearchName(dialog, p->work->search);
          ApplyRules(dialog, p);
          return FALSE;
        case kOperation:
          // The notification code is in the high word of lParam, as in 16-bit Windows. Other
          // notifications must not reach Show, which would hide and rebuild the group for nothing.
          if (HIWORD(lParam) == CBN_SELCHANGE) Show(dialog, Selected(dialog, *p->operations));
          ApplyRules(dialog, p);
          return FALSE;
        default:
          ApplyRules(dialog, p);
          return FALSE;
      }
    default:
      return FALSE;
  }
}
