// QNLAUTH.QNL: a site-authentication module (registered id 2). Its answer
// to QNL_CMD_AUTHENTICATE is [QNLAUTH] Answer (default 1).
#include "qconcmd.h"
#include "qnl_trace.h"
#include "win16/module.h"

#define MODULE_NAME "QNLAUTH"

extern "C" LRESULT QNL_COMMANDPROC(HWND, WORD command, WORD wParam, LPARAM) {
  TraceCommand(MODULE_NAME, command, wParam);
  switch (command) {
    case QNL_CMD_LOAD:
      return 1;
    case QNL_CMD_GETID:
      return QNL_ID_SITEAUTHENTICATION;
    case QNL_CMD_AUTHENTICATE:
      return Setting(MODULE_NAME, "Answer", 1);
  }
  return 0;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "QNL_COMMANDPROC", QNL_COMMANDPROC, "qwwwq")
WIN16_EXPORTS_END
