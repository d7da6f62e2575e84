// The site identity: the site id and name in the console block and the
// configuration file, the site registration dialog, the site file for the
// workstation agent and the start-up authentication through the module
// with registered id 2.
#include <cstring>

#include "console.h"
#include "kovgui7.h"
#include "kovkrnl7.h"
#include "kovnet7.h"
#include "kovutil7.h"
#include "qautil.h"

// Holds the site id and name in the console block, loading each from the configuration file when
// it is first asked for. At start QCON_VALIDATESITEID selects that file, reads the id and, while
// it is empty, runs the registration dialog; its OK stores the entries in the block, where the
// loop reads them again. Dialog code reaches the console through QconConsoleOfDialog, which
// accepts the window found from the dialog only if it is another window whose block can be locked,
// and otherwise takes the console window.
HWND QconConsoleOfDialog(HWND dialog) {
  HWND console = QCON_CONSOLEFROMCHILD(dialog);
  HGLOBAL handle = 0;
  if (console && console != dialog && QCON_PROPLOCK(console, &handle)) {
    QCON_PROPUNLOCK(handle);
    return console;
  }
  return QCON_GETCONSOLEWINDOW();
}

void QconPathToUnc(LPSTR path, int16_t size) {
  if (!path || size < 1) return;
  char unc[QCON_DIRBUFFER_SIZE];
  // The conversion may fill neither the local buffer nor the caller's beyond its end, so the
  // smaller size applies.
  int16_t room = size < int16_t(sizeof unc) ? size : int16_t(sizeof unc);
  // Without a UNC form the path stays as given; it is normalized either way.
  if (QAutilPathToUnc(path, unc, room) > 0) lstrcpyn(path, unc, size);
  KovKrnlNormalizePath(path, size);
}

namespace {

// The site file for the workstation agent: [Options] SITEID in QADMIN.DAT
// of the agent directory in its drive form. Nothing without an agent
// directory (the file would otherwise land in the Windows directory) or
// when the path does not fit.
void WriteSiteFile(HWND console, LPCSTR siteId) {
  char agent[QCON_DIRBUFFER_SIZE] = "";
  QCON_DIRGETAGENTEX(console, sizeof agent, agent, 0, 0);
  if (!agent[0]) return;
  char drivePath[QCON_DIRBUFFER_SIZE] = "";
  KovNetUncToDrivePath(0, agent, drivePath, sizeof drivePath);
  if (!drivePath[0]) return;
  if (KovKrnlAppendPath(drivePath, QCON_SITE_FILENAME, sizeof drivePath) != 0) return;
  WritePrivateProfileString("Options", "SITEID", siteId, drivePath);
}

// The id as the dialog takes it: at most three characters, upper case.
void TakeSiteId(HWND dialog, LPSTR id) {
  GetDlgItemText(dialog, QCON_IDC_SITEID, id, QCON_SITEID_SIZE);
  AnsiUpper(id);
}

// Serves two dialogs: setting the text of a control that a dialog lacks does nothing, so both sets
// of ids can be tried.
void FillSiteFields(HWND dialog) {
  HWND console = QconConsoleOfDialog(dialog);
  char id[QCON_SITEID_SIZE] = "", name[QCON_PATH_SIZE] = "", data[QCON_DIRBUFFER_SIZE] = "";
  QCON_GETSITEID(console, id, sizeof id);
  QCON_GETSITENAME(console, name, QCON_SITENAME_MAX + 1);
  if (QCON_GETCOMMONDIREX(console, sizeof data, data, 0, 0) != 0) data[0] = '\0';
  // The registration dialog's edits, or the General page's texts.
  for (int control : {QCON_IDC_SITEID, QCON_IDC_SITEIDTEXT}) SetDlgItemText(dialog, control, id);
  for (int control : {QCON_IDC_SITENAME, QCON_IDC_SITENAMETEXT})
    SetDlgItemText(dialog, control, name);
  SetDlgItemText(dialog, QCON_IDC_DATASOURCE, data);
}

}  // namespace

// ---- the site id and name ------------------------------------------------------------

int16_t QCON_GETSITEID(HWND console, LPSTR buffer, int16_t size) {
  // 0 stands for the console window here and in QCON_GETSITENAME; the two setters take the handle
  // as it is.
  if (!console) console = QCON_GETCONSOLEWINDOW();
  ConsoleLock block(console);
  if (!block) return -1;
  // An id already in the block wins over the file. While it is empty, each call reads the file
  // again.
  if (!block->siteId[0]) {
    QCON_CFGREADSTRINGEX(console, "Console", "SiteID", "", block->siteId, QCON_SITEID_SIZE);
    AnsiUpper(block->siteId);
    // Called without a buffer only to load the name into the block. It locks the block a second
    // time while this lock is held, so the locks have to nest.
    QCON_GETSITENAME(console, nullptr, 0);
  }
  QconCopyText(buffer, size, block->siteId);
  return 0;
}

int16_t QCON_GETSITENAME(HWND console, LPSTR buffer, int16_t size) {
  if (!console) console = QCON_GETCONSOLEWINDOW();
  ConsoleLock block(console);
  if (!block) return -1;
  if (!block->siteName[0])
    QCON_CFGREADSTRINGEX(console, "Console", "SiteName", "", block->siteName, QCON_PATH_SIZE);
  QconCopyText(buffer, size, block->siteName);
  return 0;
}

// Changes the block only; the file is written by QCON_VALIDATESITEID. The id is cut to its size
// but not put in upper case, which TakeSiteId does for the dialog.
int16_t QCON_SETSITEID(HWND console, LPCSTR siteId) {
  ConsoleLock block(console);
  if (!block || !siteId) return -1;
  lstrcpyn(block->siteId, siteId, QCON_SITEID_SIZE);
  return 0;
}

int16_t QCON_SETSITENAME(HWND console, LPCSTR siteName) {
  ConsoleLock block(console);
  if (!block || !siteName) return -1;
  lstrcpyn(block->siteName, siteName, QCON_PATH_SIZE);
  return 0;
}

// ---- validation at start ---------------------------------------------------------------

int16_t QCON_VALIDATESITEID(HWND console) {
  char directory[QCON_DIRBUFFER_SIZE];
  QCON_DIRGETCONSOLEEX(console, sizeof directory, directory, 0, 0);
  // Has to come before the reads below, which take the id and name from this file.
  QCON_CFGSETCONFIGFILE(console, directory);
  char data[QCON_DIRBUFFER_SIZE];
  QCON_GETCOMMONDIREX(console, sizeof data, data, 0, 0);
  char id[QCON_SITEID_SIZE] = "", name[QCON_SITENAME_MAX + 1] = "";
  QCON_GETSITEID(console, id, sizeof id);
  QCON_GETSITENAME(console, name, sizeof name);

  // Ends with an id or with any answer but Yes to the retry question. An OK that still leaves the
  // id empty goes on to the beep and the question, just as Cancel does.
  while (!id[0]) {
    if (DialogBoxParam(qconLibrary.instance, MAKEINTRESOURCE(QCON_DLG_SITEREGISTRATION), console,
                       QCON_SITEREGPROC, 0) == IDOK) {
      QCON_GETSITEID(console, id, sizeof id);
      QCON_GETSITENAME(console, name, sizeof name);
      if (id[0]) break;
    }
    MessageBeep(MB_ICONEXCLAMATION);
    if (KovUtilFormatMessageBox(qconLibrary.instance, console, IDS_QCON_FORMAT_R,
                                IDS_QCON_WARNING_SITE, MB_YESNO | MB_ICONEXCLAMATION,
                                int(IDS_QCON_SITERETRY)) != IDYES)
      break;
  }
  // Giving up leaves the configuration file, the site file and the caption unchanged.
  if (!id[0]) return -1;

  // Also runs when the id came from the file, which puts it back in the upper case QCON_GETSITEID
  // gave it.
  QCON_CFGWRITESTRINGEX(console, "Console", "SiteID", id);
  QCON_CFGWRITESTRINGEX(console, "Console", "SiteName", name);
  WriteSiteFile(console, id);
  QCON_SETSITEID(console, id);

  // Room for a title of QCON_PATH_SIZE - 1 characters, the blank, the longest name and the
  // terminator, with one byte to spare.
  char caption[QCON_PATH_SIZE + QCON_SITENAME_MAX + 2] = "";
  LoadString(qconLibrary.instance, IDS_QCON_TITLE, caption, QCON_PATH_SIZE);
  lstrcat(caption, " ");
  lstrcat(caption, name);
  SetWindowText(console, caption);
  return 0;
}

// ---- the registration dialog ---------------------------------------------------------------

BOOL QCON_SITEREGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      KovGuiCenterDialog(dialog, 0);
      SendDlgItemMessage(dialog, QCON_IDC_SITEID, EM_LIMITTEXT, QCON_SITEID_SIZE - 1, 0);
      SendDlgItemMessage(dialog, QCON_IDC_SITENAME, EM_LIMITTEXT, QCON_SITENAME_MAX, 0);
      // The block's data directory holds 256 characters; a longer text
      // would be cut there.
      SendDlgItemMessage(dialog, QCON_IDC_DATASOURCE, EM_LIMITTEXT, QCON_PATH_SIZE - 1, 0);
      // Fills the edits first, so that the check after it sets the OK button by their contents.
      QCON_SITEINIT(dialog);
      REGCHECKCONTROLS(dialog);
      return TRUE;
    case WM_ACTIVATE:
    case WM_SETFOCUS:
      if (wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE)
        QCON_HELPSETCONTEXT(QCON_HELP_FILENAME, qconHelpContexts, dialog, QCON_DLG_SITEREGISTRATION,
                            0);
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case QCON_IDC_DATASOURCE:
          // In this message form wParam is the control and the high word of lParam its
          // notification. The check below runs for every notification, so a browsed directory
          // counts at once.
          if (HIWORD(lParam) == KOVTUNNEL_BROWSE) QCON_SITEBROWSEDATASOURCE(dialog);
          REGCHECKCONTROLS(dialog);
          return TRUE;
        case QCON_IDC_SITEID:
        case QCON_IDC_SITENAME:
          REGCHECKCONTROLS(dialog);
          return TRUE;
        case IDOK: {
          HWND console = QconConsoleOfDialog(dialog);
          char id[QCON_SITEID_SIZE] = "", name[QCON_SITENAME_MAX + 1] = "";
          TakeSiteId(dialog, id);
          GetDlgItemText(dialog, QCON_IDC_SITENAME, name, sizeof name);
          QCON_SITESAVE(dialog);
          // The id and name go to the block only; QCON_VALIDATESITEID reads them from there once
          // the dialog has ended and writes them to the file.
          QCON_SETSITEID(console, id);
          QCON_SETSITENAME(console, name);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case QCON_IDC_HELP:
        case 137:
          QCON_HELPWITHPARAMS(QCON_HELP_FILENAME, qconHelpContexts, dialog,
                              QCON_DLG_SITEREGISTRATION, 0, FALSE);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void REGCHECKCONTROLS(HWND dialog) {
  // Larger than an id on purpose of the length test: "ABCD" is seen as 4 characters and keeps OK
  // disabled, where a 4-byte buffer would cut it to a valid-looking "ABC".
  char id[8] = "";
  GetDlgItemText(dialog, QCON_IDC_SITEID, id, sizeof id);
  BOOL ok = strlen(id) == QCON_SITEID_SIZE - 1 &&
            GetWindowTextLength(GetDlgItem(dialog, QCON_IDC_SITENAME)) > 0 &&
            GetWindowTextLength(GetDlgItem(dialog, QCON_IDC_DATASOURCE)) > 0;
  EnableWindow(GetDlgItem(dialog, IDOK), ok);
}

// Stores the data source when it differs (in any case) from the data
// directory in use. The block holds the new directory before the modules
// hear of the change, so that a module asking for it then gets the new one.
int16_t QCON_SITESAVE(HWND dialog) {
  HWND console = QconConsoleOfDialog(dialog);
  char chosen[QCON_DIRBUFFER_SIZE] = "", current[QCON_DIRBUFFER_SIZE] = "";
  GetDlgItemText(dialog, QCON_IDC_DATASOURCE, chosen, QCON_PATH_SIZE);
  AnsiLower(chosen);
  // Without a directory in use the comparison is with an empty text, so any entry counts as new.
  if (QCON_GETCOMMONDIREX(console, sizeof current, current, 0, 0) != 0) current[0] = '\0';
  AnsiLower(current);
  if (lstrcmpi(chosen, current) == 0) return 0;
  QCON_CFGWRITESTRINGEX(console, "Data", "DefDataDir", chosen);
  QCON_DIRSETDATA(console, chosen);
  QCON_SENDCOMMANDALL(console, QNL_CMD_SITECHANGED, 0, 0);
  char name[QCON_PATH_SIZE] = "";
  {
    // The inner scope releases the block before the file is written. The name is the one the block
    // holds at this moment, not the dialog's edit.
    ConsoleLock block(console);
    if (block) lstrcpyn(name, block->siteName, sizeof name);
  }
  QCON_CFGWRITESTRINGEX(console, "Console", "SiteName", name);
  return 0;
}

int16_t QCON_SITEINIT(HWND dialog) {
  FillSiteFields(dialog);
  return 0;
}

BOOL QCON_SITEBROWSEDATASOURCE(HWND dialog) {
  char title[128] = "";
  LoadString(qconLibrary.instance, IDS_QCON_SELECTDATADIR, title, sizeof title);
  char chosen[QCON_DIRBUFFER_SIZE] = "";
  KOVBROWSEDIRINFO request = {};
  request.size = 36;
  request.owner = GetParent(dialog);
  request.title = title;
  request.directory = chosen;
  request.directorySize = sizeof chosen;
  if (!KovUtilBrowseDirectory(&request)) return FALSE;
  // Converted before the length test below, since the UNC form can be longer than the drive form.
  if (QCON_USEUNC()) {
    QconPathToUnc(chosen, sizeof chosen);
  }
  AnsiLower(chosen);
  if (strlen(chosen) >= QCON_PATH_SIZE) return FALSE;  // the block could not hold it
  SetDlgItemText(dialog, QCON_IDC_DATASOURCE, chosen);
  InvalidateRect(dialog, nullptr, TRUE);
  UpdateWindow(dialog);
  return TRUE;
}

int16_t QCON_SITEINFONSO(WORD, WORD, WORD, WORD, WORD, WORD) { return 0; }

// ---- authentication ---------------------------------------------------------------------

WORD QCON_AUTHENTICATETOSITE(HWND console) {
  HINSTANCE module = QCON_QNLFINDREGISTERED(console, QNL_ID_SITEAUTHENTICATION);
  // Answers 1 when no module has registered for authentication; otherwise the low word of the
  // module's own answer is passed on unchanged.
  if (!module) return 1;
  return LOWORD(QCON_SENDCOMMAND(console, module, QNL_CMD_AUTHENTICATE, 0, 0));
}
