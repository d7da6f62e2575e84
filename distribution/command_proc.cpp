// The command procedure: the module's answer to every console command, its
// start and stop, opening the queue, a new queue file, the configuration
// sheet, a new store and the replication steps.
#include <cstring>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "kovnet7.h"
#include "qautil.h"
#include "qfd.h"

namespace {

// Answers the console's commands through one switch in QNL_COMMANDPROC, which passes the longer
// tasks to the helpers above it. Load and unload set up and tear down the module's windows, queue
// layer and menu, the last held in qfdModule. Queue files are created and closed first and then
// opened again by path in a window, so no queue handle travels between helpers. Replication
// commands carry a context record and a step number, and the table name in the context picks the
// writer or reader.
void Start() {
  QFD_MDIINIT();
  JOBSTATUSINIT();
  MACHINELOGINIT();
  QDqInit();
  qfdModule.menu = LoadMenu(qfdModule.instance, "DISTRIBUTION_MENU");
}

// The menu handle is cleared after DestroyMenu, so a second stop would not destroy it again.
void Stop() {
  if (qfdModule.menu) DestroyMenu(qfdModule.menu);
  qfdModule.menu = 0;
  QFD_MDIDONE();
  JOBSTATUSDONE();
  MACHINELOGDONE();
  QDqDone();
}

// Creates an empty queue at `path`, replacing a file there when the user
// agrees. True when the new queue exists.
bool CreateQueue(LPCSTR path) {
  // A result of 0 means a file is there. The user must agree and the removal must succeed before
  // QDqCreate runs; either failure leaves without a new queue.
  if (QAutilFileAccess(path, 0) == 0) {
    if (QAutilQuestionBox(qfdModule.instance, 1001, 1074, path) != IDYES) return false;
    if (QAutilFileRemove(path) != 0) {
      QAutilErrorBox(qfdModule.instance, 1, 1001, 1075, path);
      return false;
    }
  }
  WORD queue = 0;
  WORD error = QDqCreate(path, &queue);
  if (error) {
    QFD_DISPLAYQDQERROR(queue, error);
    return false;
  }
  // The handle is given up at once: the caller needs only the file and opens it by its path.
  QDqClose(queue);
  return true;
}

// Command 18: a new queue at the path lParam gives, opened in one window.
void NewQueueFile(HWND console, LPCSTR path) {
  if (path && CreateQueue(path)) QFD_MDIEXECUTE(console, path);
}

// Command 3 with id 10.
void OpenQueue(HWND console) {
  char path[QFD_PATH_SIZE];
  if (!QfdQueuePath(console, path)) {
    QfdStopBox(1015);
    return;
  }
  // For a missing file the call goes back through the command procedure to NewQueueFile.
  // CreateQueue then finds nothing to replace, so no question appears, and the window opens after
  // the file is made.
  if (QAutilFileAccess(path, 0) == 0)
    QFD_MDIEXECUTE(console, path);
  else  // missing: nothing to ask; command 18 opens the window itself
    QNL_COMMANDPROC(console, QNL_CMD_NEWFILE, 0, reinterpret_cast<LPARAM>(path));
}

// Command 3 with id 11: the one-page settings sheet.
void ConfigurationSheet(HWND console) {
  KOVPAGE page = {};
  page.size = QFD_CONFIG_PAGESIZE;
  page.proc = reinterpret_cast<DLGPROC>(QFD_CONFIGDLGPROC);
  page.instance = qfdModule.instance;
  page.icon = LoadIcon(qfdModule.instance, "QFD_CONFIG_ICON");
  page.templateId = QFD_CONFIG_DIALOG;
  page.titleId = 1022;
  page.shortNameId = 1023;
  KOVPAGEHEADER sheet = {};
  sheet.size = QFD_CONFIG_SHEETSIZE;
  sheet.owner = console;
  sheet.instance = qfdModule.instance;
  sheet.listLabelId = 1048;
  sheet.listWidth = 75;
  sheet.pageCount = 1;
  // The sheet points at the local page, so both must stay alive until KovGuiRunPageDialog returns.
  // pageCount has to match the number of pages here.
  sheet.pages = &page;
  sheet.listRows = 8;
  KovGuiRunPageDialog(&sheet, 0, 0);
}

// Command 36: an empty store at the path at byte 16 of the record.
void CreateStore(LPARAM lParam) {
  LPCSTR path = reinterpret_cast<LPCSTR>(lParam) + 16;
  // An existing path is left untouched and without a question, unlike in CreateQueue; a failed
  // create is not reported either.
  if (KovKrnlPathExists(path)) return;
  WORD queue = 0;
  if (QDqCreate(path, &queue) == 0) QDqClose(queue);
}

// Writes the bytes 00 01 00 00, which read as a little-endian 32-bit value give 0x100. Bytewise
// writes need no alignment of the block.
void MarkTransfer(QFD_REPCONTEXT* context) {
  LPBYTE block = context->transfer;
  if (!block) return;
  block[QFD_REPTRANSFER_MARK] = 0x00;
  block[QFD_REPTRANSFER_MARK + 1] = 0x01;
  block[QFD_REPTRANSFER_MARK + 2] = 0;
  block[QFD_REPTRANSFER_MARK + 3] = 0;
}

// Turns a missing table or name into an empty string, so callers can pass the result straight to
// lstrcmp. The context itself must not be null.
LPCSTR TableName(const QFD_REPCONTEXT* context) {
  return context->table && context->table->name ? context->table->name : "";
}

// Step 1 marks the transfer block for whatever table is named; step 3 writes by table name. Other
// steps and unknown tables do nothing.
void ReplicationWrite(HWND console, WORD step, LPARAM lParam) {
  auto* context = reinterpret_cast<QFD_REPCONTEXT*>(lParam);
  if (!context) return;
  if (step == 1) {
    MarkTransfer(context);
  } else if (step == 3) {
    LPCSTR name = TableName(context);
    if (lstrcmp(name, QFD_TABLE_RECIPIENTS) == 0)
      QFD_FANOUTINITWRITE(console, context);
    else if (lstrcmp(name, QFD_TABLE_LOG) == 0)
      QFD_LOGWRITETFILE(console, context);
    else if (lstrcmp(name, QFD_TABLE_LOGHEADERS) == 0)
      QFD_LOGHEADERWRITETFILE(console, context);
  }
}

// Only step 1 matters here. The block is marked for any table, but only the recipients table has a
// read of its own to start.
void ReplicationRead(HWND console, WORD step, LPARAM lParam) {
  auto* context = reinterpret_cast<QFD_REPCONTEXT*>(lParam);
  if (!context || step != 1) return;
  MarkTransfer(context);
  if (lstrcmp(TableName(context), QFD_TABLE_RECIPIENTS) == 0) QFD_FANOUTINITREAD(console, context);
}

// The command stored here comes back as wParam of QNL_CMD_COMMAND when it is to be carried out, so
// it must match the test there.
LRESULT Button(LPARAM lParam) {
  auto* button = reinterpret_cast<BUTTONRECORD*>(lParam);
  if (!button) return 1;
  button->command = QFD_CMD_OPENQUEUE;
  button->style = QCON_BUTTON_STYLE_PICTURETEXT;
  button->bitmap = LoadBitmap(qfdModule.instance, "QFD_BITMAP");
  if (button->text) QFD_LOADSTRING(1046, button->text, QCON_BUTTONTEXT_SIZE);
  return 1;
}

LRESULT FileType(LPARAM lParam) {
  auto* type = reinterpret_cast<FILETYPERECORD*>(lParam);
  if (!type) return 1;
  type->flags = QCON_FILETYPE_NEW | QCON_FILETYPE_OPEN | QCON_FILETYPE_REBUILD;
  QFD_LOADSTRING(1044, type->description, sizeof type->description);
  QFD_LOADSTRING(1045, type->pattern, sizeof type->pattern);
  return 1;
}

}  // namespace

// The buffer must hold QFD_PATH_SIZE bytes. It receives the common directory with the queue file
// name appended, then mapped in place for access. On false it holds an empty string, never a
// half-built path.
bool QfdQueuePath(HWND console, LPSTR path) {
  memset(path, 0, QFD_PATH_SIZE);
  if (QCON_GETCOMMONDIREX(console, QFD_PATH_SIZE, path, 0, 0) < 0 || !path[0]) {
    path[0] = '\0';
    return false;
  }
  if (KovKrnlAppendPath(path, QFD_QUEUE_FILENAME, QFD_PATH_SIZE) != 0) {
    path[0] = '\0';
    return false;
  }
  KovNetMapPathForAccess(0, path, path, QFD_PATH_SIZE);
  return path[0] != '\0';
}

QFD_EXPORT LRESULT QNL_COMMANDPROC(HWND console, WORD command, WORD wParam, LPARAM lParam) {
  switch (command) {
    case QNL_CMD_LOAD:
      Start();
      return 1;
    case QNL_CMD_UNLOAD:
      Stop();
      return 1;
    case QNL_CMD_COMMAND:
      if (wParam == QFD_CMD_OPENQUEUE)
        OpenQueue(console);
      else if (wParam == QFD_CMD_CONFIGURE)
        ConfigurationSheet(console);
      return 1;
    case QNL_CMD_BUTTONCOUNT:
      return 1;
    case QNL_CMD_GETBUTTON:
      return Button(lParam);
    case QNL_CMD_ADDMETERINGJOB:
      QfdAddMeteringJob(console);
      return 1;
    case QNL_CMD_GETID:
      return QFD_MODULE_ID;
    case QNL_CMD_TOOLSCOUNT:
      return 1;
    case QNL_CMD_GETTOOLSITEM:
      if (lParam) QFD_LOADSTRING(1006, reinterpret_cast<LPSTR>(lParam), QCON_MENUTEXT_SIZE);
      return QFD_CMD_OPENQUEUE;
    case QNL_CMD_FILETYPECOUNT:
      return 1;
    case QNL_CMD_GETFILETYPE:
      return FileType(lParam);
    case QNL_CMD_CONFIGCOUNT:
      return 1;
    case QNL_CMD_GETCONFIGITEM:
      if (auto* text = reinterpret_cast<LPSTR>(lParam)) {
        // Three bytes are held back so that the dots still fit behind a text that fills the rest:
        // the terminator moves from the last byte of the shortened size to the last byte of the
        // full one.
        QFD_LOADSTRING(1006, text, QCON_MENUTEXT_SIZE - 3);
        lstrcat(text, "...");
      }
      return QFD_CMD_CONFIGURE;
    case QNL_CMD_NEWFILE:
      NewQueueFile(console, reinterpret_cast<LPCSTR>(lParam));
      return 1;
    case QNL_CMD_OPENFILE:
      if (lParam) QFD_MDIEXECUTE(console, reinterpret_cast<LPCSTR>(lParam));
      return 1;
    case QNL_CMD_PREREBUILD:
      if (auto* info = reinterpret_cast<REBUILDINFO*>(lParam))
        QDqSubmitRequest(&info->version, &info->headerTag, 0, 0, 0);
      return 1;
    case QNL_CMD_GETMENUHELP:
      if (auto* help = reinterpret_cast<HELPINFO*>(lParam)) {
        lstrcpyn(help->helpFile, QFD_HELP_FILENAME, sizeof help->helpFile);
        help->contextTable = qfdHelpContexts;
      }
      return wParam ? 1998 : 1999;
    case QNL_CMD_GETSTATUSTABLE:
      if (auto* instance = reinterpret_cast<WORD*>(lParam)) *instance = qfdModule.instance;
      return reinterpret_cast<LRESULT>(qfdStatusTexts);
    case QNL_CMD_GETSPOOLTYPE:
      if (!lParam) return 0;
      // No size is passed, so the caller's buffer must hold the whole spool type with its
      // terminator.
      lstrcpy(reinterpret_cast<LPSTR>(lParam), QFD_SPOOL_TYPE);
      return 3;
    case QNL_CMD_DESPOOL:
      return QFD_DESPOOLDLDFILE(console, reinterpret_cast<LPVOID>(lParam));
    case QNL_CMD_REPTABLECOUNT:
      // Matches the three table names that ReplicationWrite tells apart.
      return 3;
    case QNL_CMD_GETREPTABLEINFO:
      return LRESULT(QFD_GETREPTABLEINFOWRITE(console, wParam, lParam));  // sign-extended
    case QNL_CMD_REPWRITE:
      ReplicationWrite(console, wParam, lParam);
      return 1;
    case QNL_CMD_REPREAD:
      ReplicationRead(console, wParam, lParam);
      return 1;
    case QNL_CMD_CREATESTORE:
      // Tested here because CreateStore adds 16 to the address first, after which a null would no
      // longer look like one.
      if (!lParam) return 0;
      CreateStore(lParam);
      return 1;
    default:
      return 0;
  }
}
