// File Rebuild: a database file of a type that allows rebuilding is
// picked, optionally backed up, and rebuilt through the outside database
// library KOVDB7, bound by name and only when a program has loaded it.
#include <cstring>
#include <vector>

#include "console.h"
#include "kovdb7.h"
#include "kovgui7.h"
#include "kovkrnl7.h"
#include "qautil.h"

namespace {

typedef BOOL (*DbInitProc)(DWORD* context);
typedef void (*DbDoneProc)(DWORD* context);
typedef WORD (*DbRebuildProc)(DWORD context, LPCSTR path, DWORD headerTag, WORD version,
                              KOVDBPROGRESS callback);

constexpr DWORD kRebuildFlags = OFN_NOREADONLYRETURN | OFN_PATHMUSTEXIST | OFN_ENABLETEMPLATE |
                                OFN_ENABLEHOOK | OFN_SHOWHELP | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                                OFN_OVERWRITEPROMPT;  // 0x887E
constexpr DWORD kCursorStepMs = 1000;
constexpr int kCursorFrames = 4;

// The animated cursor, for the length of one rebuild.
struct RebuildCursor {
  HCURSOR frames[kCursorFrames] = {};
  int shown = 0;
  DWORD lastStep = 0;
} cursor;

template <typename Fn>
Fn Bind(HMODULE module, LPCSTR name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The backup box's state into the record's custom data.
void StoreBackupChoice(HWND dialog) {
  if (auto* ofn = reinterpret_cast<OPENFILENAME*>(GetWindowLong(dialog, DWL_USER)))
    ofn->lCustData = MAKELONG(IsDlgButtonChecked(dialog, QCON_IDC_BACKUP), 0);
}

// The rebuild dialog's hook: the record is the dialog's window data while
// it lives; the backup box starts checked and its state goes into the
// record's custom data. It follows the box from the start, since a
// double-click on a file ends the dialog without passing its OK button.
UINT RebuildHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLong(dialog, DWL_USER, lParam);
      KovGuiCenterDialog(dialog, 2);
      CheckDlgButton(dialog, QCON_IDC_BACKUP, BST_CHECKED);
      StoreBackupChoice(dialog);
      return 1;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == QCON_IDC_BACKUP) {
        StoreBackupChoice(dialog);
      } else if (wParam == 1038) {
        QCON_HELPFROMDIALOG(QCON_HELP_FILENAME, qconHelpContexts, dialog, QCON_HELPID_REBUILD);
        return 1;
      }
      return 0;
    case WM_ACTIVATE:
      if (wParam)
        QCON_HELPSETCONTEXT(QCON_HELP_FILENAME, qconHelpContexts, dialog, QCON_HELPID_REBUILD, 0);
      return 0;
    case WM_DESTROY:
      SetWindowLong(dialog, DWL_USER, 0);
      return 0;
  }
  return 0;
}

// The rebuild dialog; false when cancelled. `backup` tells whether the box
// was checked.
bool AskDatabase(HWND console, LPCSTR filter, LPSTR file, DWORD size, bool* backup) {
  char directory[QCON_DIRBUFFER_SIZE] = "";
  QconDialogDirectory(console, directory, sizeof directory);
  OPENFILENAME ofn = {};
  ofn.lStructSize = OPENFILENAME_SIZE;
  ofn.hwndOwner = console;
  ofn.hInstance = qconLibrary.instance;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = size;
  ofn.lpstrInitialDir = directory;
  ofn.Flags = kRebuildFlags;
  ofn.lpfnHook = RebuildHook;
  ofn.lpTemplateName = MAKEINTRESOURCE(QCON_DLG_REBUILD);
  if (!GetOpenFileName(&ofn)) return false;
  *backup = LOWORD(ofn.lCustData) != 0;
  return true;
}

// Sends a zero-filled movable record, filled by `fill`, to the owner;
// `read` sees it after the answer. False when it cannot be allocated.
template <typename Record, typename Fill, typename Read>
bool SendRecord(HWND console, HINSTANCE owner, WORD command, Fill fill, Read read) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(Record));
  auto* record = block ? static_cast<Record*>(GlobalLock(block)) : nullptr;
  if (!record) {
    if (block) GlobalFree(block);
    return false;
  }
  fill(record);
  QCON_SENDCOMMAND(console, owner, command, 0, LPARAM(record));
  read(*record);
  GlobalUnlock(block);
  GlobalFree(block);
  return true;
}

// Once the file, its owner and the room are settled: the busy window, the
// module's header wish, the rebuild under the animated cursor and the
// notice. True when rebuilt.
bool Rebuild(HWND console, HINSTANCE owner, LPSTR file, DWORD context, DbRebuildProc rebuild,
             KOVDBPROGRESS callback) {
  HWND busy = CreateDialogParam(qconLibrary.instance, MAKEINTRESOURCE(QCON_DLG_BUSY), console,
                                BUSYDLGPROC, LPARAM(file));
  if (busy) QAutilCenterWindow(busy, console);
  REBUILDINFO info = {};
  char extension[QCON_DIRBUFFER_SIZE] = "";
  KovKrnlGetExtension(file, extension, sizeof extension);
  bool asked = SendRecord<REBUILDINFO>(
      console, owner, QNL_CMD_PREREBUILD,
      [&](REBUILDINFO* r) {
        lstrcpyn(r->extension, extension, sizeof r->extension);
        AnsiUpper(r->extension);
      },
      [&](const REBUILDINFO& r) { info = r; });
  bool rebuilt = false;
  if (asked) {
    for (int i = 0; i < kCursorFrames; ++i)
      cursor.frames[i] = LoadCursor(qconLibrary.instance, MAKEINTRESOURCE(QCON_CURSOR_REBUILD + i));
    cursor.shown = 0;
    cursor.lastStep = GetTickCount();
    HCURSOR before = SetCursor(cursor.frames[0]);
    ShowCursor(TRUE);
    WORD result = rebuild(context, file, info.headerTag, info.version, callback);
    ShowCursor(FALSE);
    if (result == KOVDB_OK) {
      rebuilt = true;
      SendRecord<REBUILDNOTICE>(
          console, owner, QNL_CMD_POSTREBUILD,
          [&](REBUILDNOTICE* r) { lstrcpyn(r->path, file, sizeof r->path); },
          [](const REBUILDNOTICE&) {});
    }
    SetCursor(before);
    for (HCURSOR& frame : cursor.frames) {
      if (frame) DestroyCursor(frame);
      frame = 0;
    }
  }
  if (busy) DestroyWindow(busy);
  return rebuilt;
}

}  // namespace

WORD REBUILDCALLBACK(WORD, WORD, WORD) {
  DWORD now = GetTickCount();
  if (now - cursor.lastStep >= kCursorStepMs) {
    Yield();
    cursor.shown = (cursor.shown + 1) % kCursorFrames;
    if (cursor.frames[cursor.shown]) SetCursor(cursor.frames[cursor.shown]);
    cursor.lastStep = now;
  }
  return 0;
}

BOOL BUSYDLGPROC(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  QAutilCenterWindow(dialog, GetWindow(dialog, GW_OWNER));
  char format[80] = "", text[QCON_DIRBUFFER_SIZE + 80] = "";
  LoadString(qconLibrary.instance, IDS_QCON_REBUILDING, format, sizeof format);
  char path[QCON_DIRBUFFER_SIZE] = "";
  QconCopyText(path, sizeof path, reinterpret_cast<LPCSTR>(lParam));
  wsprintf(text, format, path);
  SetDlgItemText(dialog, QCON_IDC_BUSYTEXT, text);
  ShowWindow(dialog, SW_SHOW);
  return TRUE;
}

int16_t QCON_DATABASEREBUILD(HWND console) {
  HMODULE library = GetModuleHandle("KOVDB7");
  if (!library) return 0;
  auto init = Bind<DbInitProc>(library, "DBInit");
  auto done = Bind<DbDoneProc>(library, "DBDone");
  auto rebuild = Bind<DbRebuildProc>(library, "DBRebuild");
  if (!init || !done || !rebuild) return 0;
  // Through void (*)(): the instance keeps the callback's own type.
  FARPROC callback =
      MakeProcInstance(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(REBUILDCALLBACK)),
                       qconLibrary.instance);

  int16_t result = 0;
  std::vector<FILETYPERECORD> types = QconFileTypes(console);
  HGLOBAL filterBlock = QconFilterBlock(types, QCON_FILETYPE_REBUILD);
  char file[128] = "";
  bool backup = false;
  DWORD context = 0;
  if (!filterBlock) {
    // no type allows rebuilding
  } else if (!AskDatabase(console, static_cast<LPCSTR>(GlobalLock(filterBlock)), file, sizeof file,
                          &backup)) {
    result = 1;  // cancelled
  } else {
    bool failed = false;
    if (init(&context)) {
      char extension[sizeof file] = "";
      KovKrnlGetExtension(file, extension, sizeof extension);
      HINSTANCE owner =
          EXTENSIONFINDQNLID(types.data(), WORD(types.size()), extension, QCON_FILETYPE_REBUILD);
      if (owner) {
        UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
        QCONBACKUP copied = backup ? QconBackupFile(console, file) : QCON_BACKUP_DONE;
        bool rebuilt = false;
        if (copied == QCON_BACKUP_DONE) {
          InvalidateRect(console, nullptr, TRUE);
          UpdateWindow(console);
          rebuilt =
              QconRoomForRebuild(file) &&
              Rebuild(console, owner, file, context, rebuild,
                      reinterpret_cast<KOVDBPROGRESS>(reinterpret_cast<void (*)()>(callback)));
        }
        SetErrorMode(errorMode);
        // A refused backup (No, or the meter cancelled) is the user's choice.
        failed = !rebuilt && copied != QCON_BACKUP_REFUSED;
        result = rebuilt ? 1 : 0;
      }
    }
    // Every way out from the library's start ends its session, a failed
    // start included; the failure is told once it is over.
    done(&context);
    if (failed)
      QAutilErrorBox(qconLibrary.instance, 1, IDS_QCON_CRITICALERROR, IDS_QCON_REBUILDFAILED);
  }
  if (filterBlock) {
    GlobalUnlock(filterBlock);
    GlobalFree(filterBlock);
  }
  FreeProcInstance(callback);
  return result;
}
