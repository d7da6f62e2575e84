// The job editor (dialog 701): title, recipients chosen through the
// network library's selection, schedule, Server Install and the action
// list; on OK it writes the recipients that changed and the actions.
#include <algorithm>
#include <cstring>

#include "kovgui7.h"
#include "kovnet7.h"
#include "kovutil7.h"
#include "qfd.h"

namespace {

// Edits one job in a modal dialog whose window data points to the caller's editor block.
// QFDINVOKEMODIFY prepares the cache, drag cursor and stored-recipient list, runs the dialog and
// tears them down again. On opening, the queue's recipients go both into the stored list and, in
// OEM, into the list box; the network library's callback later replaces only the list box. OK
// compares the two to find what to add or delete, saves the actions and reads the controls back
// into the job record. The cache, cursor and Server Install state are globals, so the code serves
// one open editor at a time.
constexpr int kTitle = 101, kPriority = 108, kFrequency = 109, kDate = 110, kRecipients = 114,
              kAdd = 115, kModify = 116, kDelete = 117, kRecipientsButton = 159, kSettings = 161,
              kLoad = 183, kSave = 184, kTime = 187, kActions = 193, kPrint = 232,
              kServerInstall = 285;

// A recipient stored when the editor opened: its network object with the
// name in OEM (as listed), the exact stored image, and whether OK found it
// still listed.
struct StoredRecipient {
  NSO_OBJECT oem;
  NSO_OBJECT ansi;
  // Zero when the node is made; SaveRecipients sets it on a match, which also keeps one stored
  // recipient from being paired with two rows.
  WORD kept;
};

// The network library's cache for the open editor (its rows' bitmap).
BYTE g_cache[KOVNET_CACHE_SIZE];
// Registered message ids, 0 until the first editor opens; the dialog procedure tests for 0 first,
// because 0 is also the value of WM_NULL.
UINT g_dragMessage = 0;
UINT g_helpMessage = 0;
HCURSOR g_dragCursor = 0;

// Null until WM_INITDIALOG has stored the block, so messages that arrive earlier must not rely on
// it.
QFD_EDITORBLOCK* Block(HWND dialog) {
  return reinterpret_cast<QFD_EDITORBLOCK*>(QAutilGetWindowData(dialog));
}

// A list node starts with a WORD holding the distance from the node's start to its data. A null
// node gives null.
StoredRecipient* Payload(void* node) {
  if (!node) return nullptr;
  WORD offset;
  memcpy(&offset, node, sizeof offset);
  return reinterpret_cast<StoredRecipient*>(static_cast<BYTE*>(node) + offset);
}

// Adds a copy of the object to the recipient list, which owns it.
bool ListRecipient(HWND dialog, const NSO_OBJECT& object) {
  auto* copy = static_cast<NSO_OBJECT*>(GlobalAllocPtr(GMEM_MOVEABLE, sizeof(NSO_OBJECT)));
  if (!copy) return false;
  *copy = object;
  // The pointer itself becomes the item data, which the list later hands back for drawing,
  // comparing and saving; WM_DELETEITEM frees it when the row goes.
  SendDlgItemMessage(dialog, kRecipients, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy));
  return true;
}

// Two objects match when name, location and site id agree; other fields take no part. Each
// comparison ends at a NUL or at the field's end, so bytes behind a NUL don't matter and an
// unterminated field isn't overrun.
bool SameRecipient(const NSO_OBJECT& a, const NSO_OBJECT& b) {
  auto same = [](const char* x, const char* y, size_t n) {
    return strncmp(x, y, n) == 0;  // byte for byte within the field
  };
  return same(a.name, b.name, sizeof a.name) && same(a.location, b.location, sizeof a.location) &&
         same(a.siteId, b.siteId, sizeof a.siteId);
}

// Call this after every change to the title, the actions, their selection or the recipients. OK
// and Print need a title and at least one action, Delete needs a selection, and Modify needs
// exactly one selected row.
void UpdateButtons(HWND dialog) {
  HWND actions = GetDlgItem(dialog, kActions);
  bool ready = GetWindowTextLength(GetDlgItem(dialog, kTitle)) > 0 &&
               SendMessage(actions, LB_GETCOUNT, 0, 0) > 0;
  QfdEnable(dialog, IDOK, ready);
  QfdEnable(dialog, kPrint, ready);
  LRESULT selected = SendMessage(actions, LB_GETSELCOUNT, 0, 0);
  QfdEnable(dialog, kDelete, selected != 0 && selected != LB_ERR);
  QfdEnable(dialog, kModify, selected == 1);
  // Server Install decides which kinds of object ChooseRecipients offers, so it can be switched
  // only while no recipient is listed.
  QfdEnable(dialog, kServerInstall,
            SendDlgItemMessage(dialog, kRecipients, LB_GETCOUNT, 0, 0) == 0);
}

void SetServerInstall(HWND dialog, JOBINFO* job) {
  bool on = QfdChecked(dialog, kServerInstall);
  qfdServerInstall = on;
  if (on) {
    job->flags2 |= JOBF2_USERSONLY;
    job->hold |= JOBHOLD_SERVERINSTALL;
  } else {
    // Clears one bit and leaves the rest: a hold word of 0x8002 becomes 0x8000, so a job on hold
    // stays on hold.
    job->hold &= WORD(~JOBHOLD_SERVERINSTALL);
  }
}

// Each item's data is a string resource id, not text; Draw loads the string when the row is
// painted. The ids must be in the order of the values they stand for, since the schedule code
// works with the item's index.
void FillCombo(HWND dialog, int id, WORD first, WORD last) {
  for (WORD s = first; s <= last; ++s) SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, s);
}

void ShowSchedule(HWND dialog, const JOBINFO& job) {
  // Priorities count from 1 and combo rows from 0, so 2 selects row 1. A value outside 1 to 3
  // shows the first row.
  BYTE p = job.priority >= 1 && job.priority <= 3 ? BYTE(job.priority - 1) : 0;
  SendDlgItemMessage(dialog, kPriority, CB_SETCURSEL, p, 0);
  // Frequency is the row index itself, 0 to 10 for the strings 1103 to 1113. A larger value leaves
  // the combo without a selection, and ReadSchedule then keeps the job's value.
  SendDlgItemMessage(dialog, kFrequency, CB_SETCURSEL, job.frequency, 0);
  char text[16];
  SetDlgItemText(dialog, kDate, QAutilFormatDate(&job.startDate, text));
  SetDlgItemText(dialog, kTime, QAutilFormatTime(&job.startTime, text, 0));
  CheckDlgButton(dialog, kServerInstall, job.hold & JOBHOLD_SERVERINSTALL ? 1 : 0);
  qfdServerInstall = (job.hold & JOBHOLD_SERVERINSTALL) != 0;
}

void ReadSchedule(HWND dialog, JOBINFO* job) {
  LRESULT p = SendDlgItemMessage(dialog, kPriority, CB_GETCURSEL, 0, 0);
  // The reverse of ShowSchedule: row 1 becomes priority 2. Without a selection the old priority
  // stays.
  if (p != CB_ERR) job->priority = BYTE(p + 1);
  // Frequency too only from a valid selection.
  LRESULT f = SendDlgItemMessage(dialog, kFrequency, CB_GETCURSEL, 0, 0);
  if (f != CB_ERR) job->frequency = BYTE(f);
  char text[16] = "";
  GetDlgItemText(dialog, kDate, text, sizeof text);
  QAutilParseDate(text, &job->startDate);
  GetDlgItemText(dialog, kTime, text, sizeof text);
  QAutilParseTime(text, &job->startTime);
  SetServerInstall(dialog, job);
}

void ReadTitle(HWND dialog, JOBINFO* job) {
  // The whole field is cleared first, so a shorter title leaves no tail of the former one in the
  // record.
  memset(job->title, 0, sizeof job->title);
  GetDlgItemText(dialog, kTitle, job->title, 64);
  job->title[63] = '\0';
}

// Works in two passes. The first pairs each listed row with an unmatched stored recipient and adds
// the rows that find none; the second deletes the stored recipients left unpaired. With A and B
// stored and B and C listed, B is kept, C is added and A is deleted.
void SaveRecipients(HWND dialog, QFD_EDITORBLOCK* block) {
  HWND list = GetDlgItem(dialog, kRecipients);
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  // LB_ERR is negative and counts as no recipients.
  block->job.recipientCount = DWORD(count < 0 ? 0 : count);
  for (LRESULT i = 0; i < count; ++i) {
    auto* object =
        reinterpret_cast<const NSO_OBJECT*>(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0));
    if (!object || LRESULT(object) == LB_ERR) continue;
    StoredRecipient* found = nullptr;
    for (void* n = KovUtilListNextItem(block->storedRecipients, nullptr); n && !found;
         n = KovUtilListNextItem(block->storedRecipients, n))
      if (StoredRecipient* r = Payload(n); !r->kept && SameRecipient(r->oem, *object)) found = r;
    if (found) {
      found->kept = 1;  // beside the copy: a recipient named NODELETE is one like any other
      continue;
    }
    RECIPRECORD rec = {};
    // Rows hold OEM names while the queue wants ANSI, so a copy is converted and the row stays as
    // it is listed. The name goes into the record twice, in its own field and inside the object.
    NSO_OBJECT ansi = *object;
    OemToAnsiBuff(ansi.name, ansi.name, sizeof ansi.name);
    ansi.name[sizeof ansi.name - 1] = '\0';
    memcpy(rec.name, ansi.name, sizeof rec.name);
    memcpy(rec.object, &ansi, sizeof rec.object);
    QDqRecipientAdd(block->queue, block->job.key, &rec);
  }
  // Deletion uses the ANSI image kept from loading. A name turned to OEM and back can lose
  // characters and would then no longer equal the stored one.
  for (void* n = KovUtilListNextItem(block->storedRecipients, nullptr); n;
       n = KovUtilListNextItem(block->storedRecipients, n))
    if (StoredRecipient* r = Payload(n); !r->kept)
      QDqRecipientDelete(block->queue, block->job.key, &r->ansi);  // the stored image itself
}

// The selection itself travels through QFDNSOCALLBACK, which fills the library's dialog from the
// list box and writes the choice back. The queue is not touched before OK.
void ChooseRecipients(HWND dialog, QFD_EDITORBLOCK* block) {
  char title[QFD_TEXT_SIZE];
  QFD_LOADSTRING(1020, title, sizeof title);
  NETSELECTOBJECTS request{};
  request.size = NETSELECTOBJECTS_SIZE;
  request.owner = dialog;
  request.instance = qfdModule.instance;
  request.title = title;
  bool server = QfdChecked(dialog, kServerInstall);
  // The object kinds on offer depend on Server Install, which is why that box is locked once
  // recipients are listed.
  request.kindMask1 = server ? 0x0000 : 0x06C0;
  request.kindMask2 = server ? 0x0223 : 0x002B;
  request.callback = QFDNSOCALLBACK;
  // The callback casts this back to the editor block; without it the callback does nothing.
  request.callerData = block;
  request.helpId = 800;
  KovNetSelectObjects(&request);
}

void DeleteActions(HWND dialog) {
  MessageBeep(MB_ICONEXCLAMATION);
  if (KovUtilFormatMessageBox(qfdModule.instance, dialog, 2002, 3000, MB_YESNO | MB_ICONEXCLAMATION,
                              3024) != IDYES)
    return;
  HWND list = GetDlgItem(dialog, kActions);
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  if (count == 1) {
    LRESULT current = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (current == LB_ERR)
      MessageBeep(0);
    else
      SendMessage(list, LB_DELETESTRING, WPARAM(current), 0);
  } else {
    // Runs from the last row up, because a deletion moves the later rows down by one. With rows 1
    // and 2 selected, removing 2 first leaves 1 in place. The test for more than 0 also passes
    // over LB_ERR.
    for (LRESULT i = count - 1; i >= 0; --i)
      if (SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0)
        SendMessage(list, LB_DELETESTRING, WPARAM(i), 0);
  }
  SetFocus(list);
}

// The selected action of the extended-selection list (not the caret's).
LRESULT SelectedAction(HWND list) {
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0) return i;
  return LB_ERR;
}

// Moves an action within the list. The answer to the begin and over steps goes back in
// info->accept: a drag must start in the action list, and it is accepted over that list only while
// exactly one row is selected.
void Drag(HWND dialog, WPARAM over, KOVDRAGINFO* info) {
  HWND list = GetDlgItem(dialog, kActions);
  switch (info->code) {
    case KOVDRAG_BEGIN:
      info->accept = over == WPARAM(kActions) && info->sourceId == kActions;
      return;
    case KOVDRAG_OVER:
      if (over == WPARAM(kActions)) info->accept = SendMessage(list, LB_GETSELCOUNT, 0, 0) == 1;
      return;
    case KOVDRAG_DROP: {
      // The target is taken before the old row is removed, so the action ends at that index in
      // either direction: A dragged onto C in A, B, C gives B, C, A, and C dragged onto A gives C,
      // A, B. A target of -1 makes LB_INSERTSTRING append.
      int16_t target = KovGuiListItemFromPoint(list, info->point);
      LRESULT from = SelectedAction(list);
      if (from == LB_ERR) return;
      auto* old =
          reinterpret_cast<ACTION_GENERIC*>(SendMessage(list, LB_GETITEMDATA, WPARAM(from), 0));
      if (!old || LRESULT(old) == LB_ERR) return;
      // The copy must exist before the row is deleted, because the deletion sends WM_DELETEITEM
      // for the old record. If copying fails, the list is unchanged.
      ACTION_GENERIC* copy = QfdActionCopy(old);
      if (!copy) return;
      // The file list moves with the record.
      if (old->type == ACTION_TYPE_COPYFILES)
        reinterpret_cast<ACTION_COPYFILES*>(old)->firstFile = 0;
      SendMessage(list, LB_DELETESTRING, WPARAM(from), 0);
      // An index of -1 clears the selection of all rows, so that afterwards only the moved action
      // is selected.
      SendMessage(list, LB_SETSEL, 0, -1);
      LRESULT at =
          SendMessage(list, LB_INSERTSTRING, WPARAM(target), reinterpret_cast<LPARAM>(copy));
      SendMessage(list, LB_SETSEL, 1, at);
      UpdateButtons(dialog);
      return;
    }
    default:
      return;
  }
}

// Actions and recipients have painters of their own; what remains are the combo rows, whose item
// data is a string id.
void Draw(HWND dialog, DRAWITEMSTRUCT* item) {
  if (item->CtlID == kActions) {
    QFD_ACTIONDRAWITEM(dialog, item);
    return;
  }
  if (item->CtlID == kRecipients) {
    if (item->itemData && item->itemData != LB_ERR)
      KovNetDrawObjectItem(dialog, item, reinterpret_cast<const void*>(item->itemData), 0);
    return;
  }
  // A change of focus alone needs no repainting here.
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  char text[QFD_TEXT_SIZE] = "";
  // Item data outside the range of a string id, such as the -1 of an empty combo, leaves the text
  // empty and paints just the background.
  if (item->itemData > 0 && item->itemData <= 0xFFFF) {
    QFD_LOADSTRING(WORD(item->itemData), text, 129);
  }
  bool selected = item->itemState & ODS_SELECTED;
  COLORREF oldText =
      SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  COLORREF oldBack = SetBkColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // ETO_OPAQUE fills the whole row with the background colour, so an earlier highlight is erased
  // even where the text is short or empty.
  ExtTextOut(item->hDC, item->rcItem.left + 2, item->rcItem.top, ETO_OPAQUE, &item->rcItem, text,
             UINT(strlen(text)), nullptr);
  SetTextColor(item->hDC, oldText);
  SetBkColor(item->hDC, oldBack);
}

void InitDialog(HWND dialog, QFD_EDITORBLOCK* block) {
  // Stored first, since filling the controls below can send notifications that look the block up.
  QAutilSetWindowData(dialog, reinterpret_cast<LPARAM>(block));
  KovGuiCenterDialog(dialog, 0);
  KovGuiDialogSetup(dialog, 0, 0);
  QfdSetButtonFont(dialog, {kAdd, kModify, kDelete});
  CheckDlgButton(dialog, kServerInstall, block->job.hold & JOBHOLD_SERVERINSTALL ? 1 : 0);
  char title[JOB_TITLE_SIZE + 1] = "";
  // The record's title may fill all 65 bytes without a NUL; the extra zeroed byte of the buffer
  // ends it.
  memcpy(title, block->job.title, sizeof block->job.title);
  SendDlgItemMessage(dialog, kTitle, EM_LIMITTEXT, 63, 0);
  SetDlgItemText(dialog, kTitle, title);
  HWND recipients = GetDlgItem(dialog, kRecipients);
  SendMessage(recipients, WM_SETREDRAW, 0, 0);
  SendMessage(recipients, LB_RESETCONTENT, 0, 0);
  // Must precede the enumeration, whose callback finds the recipient list through this handle.
  block->dialog = dialog;
  QDqRecipientsEnum(block->queue, block->job.key, QFDFILLRECIPLISTBOXCB,
                    reinterpret_cast<LPARAM>(block));
  SendMessage(recipients, WM_SETREDRAW, 1, 0);
  QFD_ACTIONLOADLISTBOX(block->queue, GetDlgItem(dialog, kActions), block->job.key);
  KovGuiListSetTextSource(recipients, KovNetObjectItemCallback);
  FillCombo(dialog, kPriority, 1100, 1102);
  FillCombo(dialog, kFrequency, 1103, 1113);
  ShowSchedule(dialog, block->job);
  KovGuiMakeDragList(GetDlgItem(dialog, kActions), 37, g_dragCursor, 0, kActions);
  UpdateButtons(dialog);
  // Comes last, because setting the texts above can itself report a change; otherwise Cancel would
  // ask about edits nobody made.
  block->changed = 0;
}

}  // namespace

// Receives one stored recipient per call and records it twice: as a node for the comparison on OK,
// and as a row of the list box. It returns 1 on success and 0 after an error message or a null
// argument.
QFD_EXPORT BOOL QFDFILLRECIPLISTBOXCB(void* record, LPARAM value) {
  auto* block = reinterpret_cast<QFD_EDITORBLOCK*>(value);
  if (!block || !record) return 0;
  StoredRecipient node = {};
  memcpy(&node.ansi, static_cast<const RECIPRECORD*>(record)->object, sizeof node.ansi);
  // Only the name is converted to OEM, and only in this copy; the ANSI object keeps the exact
  // bytes needed to delete the recipient.
  node.oem = node.ansi;
  AnsiToOemBuff(node.oem.name, node.oem.name, sizeof node.oem.name);
  if (QFD_LISTITEMADD(block->storedRecipients, &node, sizeof node) != 0 ||
      !ListRecipient(block->dialog, node.oem)) {
    QfdStopBox(3009);
    return 0;
  }
  return 1;
}

// Answers the network library's requests while the selection dialog runs. Every request returns 1,
// handled or not; results go into the object or buffer passed in value, or through the request.
QFD_EXPORT WORD QFDNSOCALLBACK(HWND, WORD kind, LPARAM value, NETSELECTOBJECTS* request) {
  auto* block = request ? reinterpret_cast<QFD_EDITORBLOCK*>(request->callerData) : nullptr;
  if (!block) return 1;
  HWND editor = block->dialog;
  // If the editor window is gone, the list is 0 and the two requests that need it do nothing.
  HWND list = IsWindow(editor) ? GetDlgItem(editor, kRecipients) : 0;
  switch (kind) {
    case NSO_CB_OFFERCHOSEN:
      if (!list) break;
      // Offers the listed recipients as already chosen and stops at the first one that is refused.
      for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
        auto* object =
            reinterpret_cast<NSO_OBJECT*>(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0));
        if (object && LRESULT(object) != LB_ERR && !NsoOffer(request, object)) break;
      }
      break;
    case NSO_CB_TAKESELECTION: {
      if (!list) break;
      SendMessage(list, WM_SETREDRAW, 0, 0);
      // The choice replaces the whole list, and the reset frees the old copies through
      // WM_DELETEITEM. The stored list stays as loaded, so OK can still tell what was added or
      // removed.
      SendMessage(list, LB_RESETCONTENT, 0, 0);
      NSO_OBJECT object;
      for (WORD i = 0; NsoTake(request, i, &object); ++i) ListRecipient(editor, object);
      SendMessage(list, WM_SETREDRAW, 1, 0);
      InvalidateRect(list, nullptr, TRUE);
      break;
    }
    // The location is described by the server path worked out from the queue's own path.
    case NSO_CB_DESCRIBELOCATION: {
      char path[NSO_DATADIRECTORY_SIZE] = "", server[NSO_DATADIRECTORY_SIZE] = "";
      QDqGetPath(block->queue, path, sizeof path);
      KovNetPathToServerPath(0, path, server, sizeof server);
      // At byte 93, at most 60 characters and a NUL: nothing past 153.
      if (value) NsoDescribeLocation(reinterpret_cast<NSO_OBJECT*>(value), server);
      break;
    }
    case NSO_CB_DATADIRECTORY:
      if (value) {
        char* out = reinterpret_cast<char*>(value);
        char directory[NSO_DATADIRECTORY_SIZE + 1] = "";
        QCON_GETCOMMONDIREX(QCON_GETCONSOLEWINDOW(), NSO_DATADIRECTORY_SIZE, directory, 0, 0);
        lstrcpyn(out, directory, NSO_DATADIRECTORY_SIZE);  // 255 characters and a NUL
      }
      break;
    case NSO_CB_SITEID:
      if (value) {
        char site[16] = "";
        QCON_GETSITEID(QCON_GETCONSOLEWINDOW(), site, sizeof site);
        NsoSetSiteId(reinterpret_cast<NSO_OBJECT*>(value), site);
      }
      break;
    default:
      break;
  }
  return 1;
}

// The record is changed in place and the row keeps its pointer, so the list notices nothing and
// has to be repainted by hand. Without a selection nothing happens.
QFD_EXPORT void QFD_MODIFYACTION(HWND editor) {
  HWND list = GetDlgItem(editor, kActions);
  LRESULT at = SelectedAction(list);
  if (at == LB_ERR) return;
  LRESULT data = SendMessage(list, LB_GETITEMDATA, WPARAM(at), 0);
  if (data == 0 || data == LB_ERR) return;
  QFD_ACTIONMODIFY(editor, reinterpret_cast<ACTION_GENERIC*>(data));
  InvalidateRect(list, nullptr, TRUE);
}

QFD_EXPORT void QFD_DELETEACTIONS(HWND editor) { DeleteActions(editor); }

// Returns 1 when the editor was closed with OK, and 0 on Cancel, a null block or a dialog that
// could not be created. The job record is changed through the block; storing it is not done here.
QFD_EXPORT int16_t QFDINVOKEMODIFY(HWND owner, QFD_EDITORBLOCK* block) {
  if (!block) return 0;
  // The cache is set up before the dialog exists, because the height of the recipient rows is
  // measured from it while the dialog is being created.
  memset(g_cache, 0, sizeof g_cache);
  g_cache[0] = KOVNET_CACHE_SIZE;
  KovNetCacheBegin(g_cache);
  // A registered message keeps its id for the whole Windows session, so one registration serves
  // every later editor.
  if (!g_dragMessage) g_dragMessage = RegisterWindowMessage(KOVDRAG_MESSAGE);
  if (!g_helpMessage) g_helpMessage = RegisterWindowMessage("commdlg_help");
  g_dragCursor = LoadCursor(qfdModule.instance, MAKEINTRESOURCE(50));
  // The list has to exist before the dialog starts, since WM_INITDIALOG fills it, and it must
  // outlive the dialog because OK reads it.
  block->storedRecipients = KovUtilListCreate(0);
  qfdServerInstall = (block->job.hold & JOBHOLD_SERVERINSTALL) != 0;
  int result = DialogBoxParam(qfdModule.instance, MAKEINTRESOURCE(701), owner, QFDINVOKEMODIFYPROC,
                              reinterpret_cast<LPARAM>(block));
  KovUtilListDestroy(block->storedRecipients);
  block->storedRecipients = 0;
  if (g_dragCursor) DestroyCursor(g_dragCursor);
  g_dragCursor = 0;
  KovNetCacheEnd(g_cache);
  qfdServerInstall = FALSE;  // the package editor never sees a stale state
  // DialogBoxParam gives 0 or -1 on failure, and both become 0 like Cancel.
  return int16_t(result > 0 ? 1 : 0);
}

// The two registered messages are tested ahead of the switch, as their ids are known only at run
// time and can't be case labels.
QFD_EXPORT BOOL QFDINVOKEMODIFYPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (QfdDialogHelp(dialog, message, wParam, 701)) return TRUE;
  if (g_dragMessage && message == g_dragMessage) {
    if (lParam) Drag(dialog, wParam, reinterpret_cast<KOVDRAGINFO*>(lParam));
    return TRUE;
  }
  if (g_helpMessage && message == g_helpMessage) {
    KovUtilHelpShowContext(dialog, 805);
    return TRUE;
  }
  QFD_EDITORBLOCK* block = Block(dialog);
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog, reinterpret_cast<QFD_EDITORBLOCK*>(lParam));
      return TRUE;
    // Can arrive before WM_INITDIALOG, so it uses the global cache and not the block.
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      HDC dc = GetDC(dialog);
      HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessage(dialog, WM_GETFONT, 0, 0)));
      TEXTMETRIC tm;
      GetTextMetrics(dc, &tm);
      SelectObject(dc, old);
      ReleaseDC(dialog, dc);
      int height = tm.tmHeight;
      // Recipient rows must also hold the bitmap: with a font height of 16, a bitmap of 16 and a
      // metric of 1, the row is 18 high.
      if (m->CtlID == kRecipients)
        height = std::max(height, KovNetCacheBitmapHeight(g_cache) + 2 * GetSystemMetrics(6));
      m->itemHeight = UINT(height);
      return TRUE;
    }
    case WM_DRAWITEM:
      Draw(dialog, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    // The single place where row data is given up, whether a row is deleted, the list is reset or
    // the dialog closes. Code that removes rows must not free their data as well.
    case WM_DELETEITEM: {
      auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
      if (d->CtlID == kActions)
        QFD_ACTIONDELETEITEM(dialog, d);
      else if (d->CtlID == kRecipients && d->itemData && d->itemData != LB_ERR)
        GlobalFreePtr(reinterpret_cast<void*>(d->itemData));
      return TRUE;
    }
    // Orders recipients by name. This is one of the messages whose result a dialog procedure
    // returns directly, so -1, 0 or 1 goes straight back to the list.
    case WM_COMPAREITEM: {
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      if (c->CtlID != kRecipients || !c->itemData1 || !c->itemData2) return 0;
      int order = lstrcmp(reinterpret_cast<const NSO_OBJECT*>(c->itemData1)->name,
                          reinterpret_cast<const NSO_OBJECT*>(c->itemData2)->name);
      return BOOL(order < 0 ? -1 : order > 0 ? 1 : 0);
    }
    case WM_DESTROY:
      QfdDeleteButtonFont(dialog);
      return FALSE;
    case WM_COMMAND: {
      // Controls can send notifications while the dialog is still being created, before there is a
      // block.
      if (!block) return FALSE;
      WORD code = HIWORD(lParam);
      switch (wParam) {
        case kTitle:
          if (code == EN_CHANGE) block->changed = 1;
          UpdateButtons(dialog);
          return TRUE;
        case kDate:
        case kTime:
          if (code == EN_CHANGE) block->changed = 1;
          return TRUE;
        case kRecipientsButton:
          ChooseRecipients(dialog, block);
          block->changed = 1;
          UpdateButtons(dialog);
          return TRUE;
        case kServerInstall:
          SetServerInstall(dialog, &block->job);
          return TRUE;
        case kSettings:
          if (QFD_GENERALSETTINGS(dialog, &block->job)) block->changed = 1;
          UpdateButtons(dialog);
          return TRUE;
        case kActions:
          if (code == LBN_DBLCLK) {
            QFD_MODIFYACTION(dialog);
            block->changed = 1;
          }
          UpdateButtons(dialog);
          return TRUE;
        case kAdd: {
          ACTION_GENERIC* action = nullptr;
          if (QFD_ACTIONLIST(dialog, &action, 1) && action) {
            // From here the list owns the new action, as it does the loaded ones.
            SendDlgItemMessage(dialog, kActions, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(action));
            block->changed = 1;
          }
          UpdateButtons(dialog);
          return TRUE;
        }
        case kModify:
          QFD_MODIFYACTION(dialog);
          block->changed = 1;
          UpdateButtons(dialog);
          return TRUE;
        case kDelete:
          QFD_DELETEACTIONS(dialog);
          block->changed = 1;
          UpdateButtons(dialog);
          return TRUE;
        case kLoad:
          // The file is loaded into the job record, so the schedule and title controls are then
          // set again from it.
          QFD_ACTIONLOADFILE(dialog, &block->job);
          ShowSchedule(dialog, block->job);
          SetDlgItemText(dialog, kTitle, block->job.title);
          block->changed = 1;
          return TRUE;
        case kSave:
          // The controls are read into the job first, so the file holds what is on the screen and
          // not the values from opening.
          ReadSchedule(dialog, &block->job);
          ReadTitle(dialog, &block->job);
          QFD_ACTIONSAVEFILE(dialog, &block->job);
          return TRUE;
        case kPrint: {
          // Printing takes the title from the screen into a copy, so the job being edited stays as
          // it was.
          JOBINFO copy = block->job;
          ReadTitle(dialog, &copy);
          QFD_PRINTJOB(dialog, &copy, GetDlgItem(dialog, kRecipients),
                       GetDlgItem(dialog, kActions));
          return TRUE;
        }
        case IDOK: {
          HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
          SetServerInstall(dialog, &block->job);
          ReadTitle(dialog, &block->job);
          // Also sets the job's recipient count, so it must run before the caller stores the
          // record.
          SaveRecipients(dialog, block);
          QFD_ACTIONSAVELISTBOX(block->queue, GetDlgItem(dialog, kActions), block->job.key);
          ReadSchedule(dialog, &block->job);
          SetCursor(old);
          return QfdEndDialog(dialog, 1);
        }
        case IDCANCEL:
          // Asks only after a change; answering No leaves the editor open.
          if (block->changed) {
            MessageBeep(MB_ICONEXCLAMATION);
            if (KovUtilFormatMessageBox(qfdModule.instance, dialog, 2002, 3000,
                                        MB_YESNO | MB_ICONEXCLAMATION, 3025) == IDNO)
              return TRUE;
          }
          return QfdEndDialog(dialog, 0);
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}
