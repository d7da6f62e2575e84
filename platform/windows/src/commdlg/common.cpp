// The part the common dialogs share: the extended error and one modal run
// that puts the caller's hook in front of the dialog's own procedure.
#include "commdlg/common.h"

#include <cstring>
#include <map>

#include "internal/hooks.h"

namespace win16::commdlg {
namespace {

// One value for the session, as COMMDLG kept one for the whole system.
DWORD g_error = 0;

std::map<HWND, const CommonDialog*>& Live() {
  static std::map<HWND, const CommonDialog*> m;
  return m;
}

// The template id a rule matches: an integer name, or "#123".
int TemplateIdOf(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return int(uintptr_t(name));
  if (name[0] != '#' || !name[1]) return -1;
  int v = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9' || v > 0xFFFF) return -1;
    v = v * 10 + (*p - '0');
  }
  return v <= 0xFFFF ? v : -1;
}

BOOL CALLBACK CommonProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    const auto* d = reinterpret_cast<const CommonDialog*>(lParam);
    Live()[dlg] = d;
    BOOL own = d->proc ? d->proc(dlg, msg, wParam, d->record, d->self) : TRUE;
    if (!IsWindow(dlg)) return own;
    if (!d->showHelp) {
      if (HWND help = GetDlgItem(dlg, kHelpButton)) {
        ShowWindow(help, SW_HIDE);
        EnableWindow(help, FALSE);
      }
    }
    if (d->hook) return BOOL(d->hook(dlg, msg, wParam, d->record) != 0);
    return own;
  }
  auto it = Live().find(dlg);
  if (it == Live().end()) return FALSE;
  const CommonDialog* d = it->second;
  // Forgotten before the hook hears it: a hook may raise a script error.
  if (msg == WM_NCDESTROY) Live().erase(it);
  BOOL result = FALSE;
  UINT answer = d->hook ? d->hook(dlg, msg, wParam, lParam) : 0;
  if (answer) {
    // Where the dialog's answer is the message's value (a sorted owner-drawn
    // list's comparison, a colour brush), the hook's answer is passed on.
    bool value =
        msg == WM_COMPAREITEM || msg == WM_CTLCOLOR || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM;
    result = value ? BOOL(answer) : TRUE;
  } else if (msg == WM_COMMAND && wParam == kHelpButton && HIWORD(lParam) == BN_CLICKED) {
    if (d->showHelp && d->owner && IsWindow(d->owner))
      SendMessage(d->owner, RegisterWindowMessage(HELPMSGSTRING), WPARAM(dlg), d->record);
    result = TRUE;
  } else if (d->proc && IsWindow(dlg)) {
    result = d->proc(dlg, msg, wParam, lParam, d->self);
  }
  return result;
}

// The caller's template bytes, or false with the error set.
bool CallerTemplate(const CommonDialog& d, std::vector<uint8_t>* out) {
  if (d.templateIsBlock) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(d.instance));
    if (!p) {
      SetError(CDERR_LOCKRESFAILURE);
      return false;
    }
    out->assign(p, p + GlobalSize(d.instance));
    GlobalUnlock(d.instance);
    return true;
  }
  HRSRC found = FindResource(d.instance, d.templateName, RT_DIALOG);
  if (!found) {
    SetError(CDERR_FINDRESFAILURE);
    return false;
  }
  HGLOBAL loaded = LoadResource(d.instance, found);
  const auto* p = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!p) {
    SetError(CDERR_LOADRESFAILURE);
    return false;
  }
  out->assign(p, p + SizeofResource(d.instance, found));
  FreeResource(loaded);
  return true;
}

}  // namespace

void SetError(DWORD code) { g_error = code; }

bool Prepare(const RecordParts& r, CommonDialog* d) {
  if (r.enableHook && !r.hook) {
    SetError(CDERR_NOHOOK);
    return false;
  }
  if ((r.enableTemplate || r.enableTemplateHandle) && !r.instance) {
    SetError(r.enableTemplateHandle ? CDERR_NOTEMPLATE : CDERR_NOHINSTANCE);
    return false;
  }
  if (r.enableTemplate && !r.enableTemplateHandle && !r.templateName) {
    SetError(CDERR_NOTEMPLATE);
    return false;
  }
  d->owner = r.owner;
  d->callerTemplate = r.enableTemplate || r.enableTemplateHandle;
  d->templateIsBlock = r.enableTemplateHandle;
  d->instance = r.instance;
  d->templateName = r.templateName;
  d->hook = r.enableHook ? r.hook : nullptr;
  d->record = r.record;
  d->showHelp = r.showHelp;
  return true;
}

int Run(const CommonDialog& d) {
  std::vector<uint8_t> bytes;
  int templateId = -1;
  HINSTANCE instance = 0;
  if (d.callerTemplate) {
    if (!CallerTemplate(d, &bytes)) return -1;
    if (!d.templateIsBlock) {
      templateId = TemplateIdOf(d.templateName);
      instance = d.instance;
    }
  } else if (d.builtIn) {
    bytes = *d.builtIn;
  }
  int r = res::DialogBoxAs(modal::Kind::CommonDialog, instance, bytes.data(), bytes.size(), d.owner,
                           CommonProc, LPARAM(reinterpret_cast<intptr_t>(&d)), templateId,
                           d.caption.c_str());
  if (r == -1) SetError(CDERR_DIALOGFAILURE);
  return r;
}

int Message(HWND dialog, const std::string& text, UINT flags) {
  char caption[256] = "";
  GetWindowText(dialog, caption, sizeof caption);
  return MessageBox(dialog, text.c_str(), caption, flags);
}

std::string ItemText(HWND dialog, int id, int max) {
  std::vector<char> buf(size_t(max) + 1, '\0');
  int n = GetDlgItemText(dialog, id, buf.data(), max + 1);
  return std::string(buf.data(), size_t(n > 0 ? n : 0));
}

}  // namespace win16::commdlg

DWORD CommDlgExtendedError() { return win16::commdlg::g_error; }
