// PrintDlg's set-up form: the printers win.ini lists, the default one, and
// the orientation and paper of the chosen printer as its driver gives them.
// The caller's device mode and names come in and go out as global blocks.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "internal/hooks.h"
#include "res/format.h"
#include "windows.h"

// What every common dialog shares: the last error and the modal run.
namespace win16::commdlg {
namespace {
DWORD g_extendedError = 0;
}  // namespace

void SetExtendedError(DWORD error) { g_extendedError = error; }

int RunDialog(HINSTANCE instance, const uint8_t* data, size_t, HWND owner, DLGPROC proc,
              LPARAM param, int, const char*) {
  return DialogBoxIndirectParam(instance, data, owner, proc, param);
}
}  // namespace win16::commdlg

DWORD CommDlgExtendedError() { return win16::commdlg::g_extendedError; }

namespace {

constexpr size_t kMaxName = 80;
constexpr char kCaption[] = "Print Setup";

struct Printer {
  std::string device, driver, port;
};

std::string Field(const std::string& s, size_t* pos) {
  size_t end = s.find(',', *pos);
  std::string f = s.substr(*pos, end == std::string::npos ? std::string::npos : end - *pos);
  *pos = end == std::string::npos ? s.size() : end + 1;
  size_t a = f.find_first_not_of(' '), b = f.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : f.substr(a, b - a + 1);
}

bool SamePrinter(const Printer& a, const Printer& b) {
  return lstrcmpi(a.device.c_str(), b.device.c_str()) == 0 &&
         lstrcmpi(a.driver.c_str(), b.driver.c_str()) == 0;
}

// [devices]: "<device>=<driver>,<port>[,<port>...]", listed with its first
// port; the default of [windows] device= ("<device>,<driver>,<port>") is
// listed even when [devices] lacks it.
std::vector<Printer> InstalledPrinters(int* defaultIndex) {
  std::vector<Printer> list;
  char keys[2048];
  GetProfileString("devices", nullptr, "", keys, sizeof keys);
  for (const char* k = keys; *k && k < keys + sizeof keys; k += strlen(k) + 1) {
    char value[256];
    GetProfileString("devices", k, "", value, sizeof value);
    std::string v = value;
    size_t pos = 0;
    Printer p;
    p.device = std::string(k, strnlen(k, CCHDEVICENAME - 1));
    p.driver = Field(v, &pos);
    p.port = Field(v, &pos);
    if (!p.driver.empty() && p.driver.size() <= kMaxName && p.port.size() <= kMaxName)
      list.push_back(p);
  }
  *defaultIndex = -1;
  char def[256];
  GetProfileString("windows", "device", "", def, sizeof def);
  std::string d = def;
  size_t pos = 0;
  Printer p;
  p.device = Field(d, &pos);
  p.driver = Field(d, &pos);
  p.port = Field(d, &pos);
  if (p.device.empty() || p.driver.empty() || p.device.size() >= CCHDEVICENAME ||
      p.driver.size() > kMaxName || p.port.size() > kMaxName)
    return list;
  for (size_t i = 0; i < list.size(); ++i)
    if (SamePrinter(list[i], p)) *defaultIndex = int(i);
  if (*defaultIndex < 0) {
    list.push_back(p);
    *defaultIndex = int(list.size() - 1);
  }
  return list;
}

std::string Label(const Printer& p) { return p.device + " on " + p.port; }

// The names of a DEVNAMES block, every offset and string inside the block.
bool ParseDevNames(HGLOBAL h, Printer* out, bool* isDefault) {
  DWORD size = GlobalSize(h);
  auto* base = static_cast<const char*>(GlobalLock(h));
  if (!base) return false;
  bool ok = size >= sizeof(DEVNAMES);
  DEVNAMES dn{};
  if (ok) std::memcpy(&dn, base, sizeof dn);
  auto text = [&](uint16_t offset, std::string* s) {
    if (offset < sizeof(DEVNAMES) || offset >= size) return false;
    size_t n = strnlen(base + offset, size - offset);
    if (n == size - offset || n > kMaxName) return false;
    *s = std::string(base + offset, n);
    return true;
  };
  ok = ok && text(dn.wDriverOffset, &out->driver) && text(dn.wDeviceOffset, &out->device) &&
       text(dn.wOutputOffset, &out->port) && !out->device.empty();
  *isDefault = dn.wDefault & DN_DEFAULTPRN;
  GlobalUnlock(h);
  return ok;
}

std::vector<uint8_t> DevNamesBytes(const Printer& p, bool isDefault) {
  std::vector<uint8_t> b(sizeof(DEVNAMES));
  DEVNAMES dn{};
  auto add = [&](const std::string& s) {
    uint16_t at = uint16_t(b.size());
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return at;
  };
  dn.wDriverOffset = add(p.driver);
  dn.wDeviceOffset = add(p.device);
  dn.wOutputOffset = add(p.port);
  dn.wDefault = isDefault ? DN_DEFAULTPRN : 0;
  std::memcpy(b.data(), &dn, sizeof dn);
  return b;
}

// Writes bytes into the caller's block (grown when too small) or a new one.
bool PutBlock(HGLOBAL* h, const std::vector<uint8_t>& bytes) {
  HGLOBAL block = *h;
  if (block && GlobalSize(block) < bytes.size())
    block = GlobalReAlloc(block, DWORD(bytes.size()), GMEM_MOVEABLE | GMEM_ZEROINIT);
  else if (!block)
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(bytes.size()));
  void* p = block ? GlobalLock(block) : nullptr;
  if (!p) return false;
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(block);
  *h = block;
  return true;
}

struct Setup {
  PRINTDLG* pd = nullptr;
  std::vector<Printer> printers;
  int defaultIndex = -1;
  int current = -1;
  bool useDefault = false;
  std::vector<uint8_t> devMode;  // the current printer's record
  bool accepted = false;
};

std::map<HWND, Setup*>& Setups() {
  static std::map<HWND, Setup*> m;
  return m;
}

// The printer's current settings, with `input` merged when given.
DWORD LoadSettings(const Printer& p, const void* input, std::vector<uint8_t>* record) {
  HINSTANCE driver = win16::gdi::PrinterSettings(p.driver.c_str(), p.device.c_str(), p.port.c_str(),
                                                 input, record);
  if (!driver) return PDERR_LOADDRVFAILURE;
  FreeLibrary(driver);
  return record->empty() ? PDERR_GETDEVMODEFAIL : 0;
}

int16_t Orientation(const Setup& st) {
  DEVMODE dm;
  std::memcpy(&dm, st.devMode.data(), sizeof dm);
  return dm.dmOrientation;
}

void SetOrientation(Setup& st, int16_t orientation) {
  std::memcpy(st.devMode.data() + offsetof(DEVMODE, dmOrientation), &orientation,
              sizeof orientation);
}

void ShowPrinter(HWND dlg, const Setup& st) {
  SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, WPARAM(st.current), 0);
  CheckRadioButton(dlg, rad1, rad2, st.useDefault ? rad1 : rad2);
  CheckRadioButton(dlg, rad3, rad4, Orientation(st) == DMORIENT_LANDSCAPE ? rad4 : rad3);
}

// Another printer chosen: its own settings replace the record.
void ChoosePrinter(HWND dlg, Setup& st, int index, bool useDefault) {
  if (index < 0 || index >= int(st.printers.size())) return;
  std::vector<uint8_t> record;
  if (index != st.current && LoadSettings(st.printers[size_t(index)], nullptr, &record) == 0) {
    st.current = index;
    st.devMode = std::move(record);
  }
  st.useDefault = useDefault && st.current == st.defaultIndex;
  ShowPrinter(dlg, st);
}

void InitDialog(HWND dlg, Setup& st) {
  std::string current = st.defaultIndex >= 0
                            ? "(currently " + Label(st.printers[size_t(st.defaultIndex)]) + ")"
                            : "(no default printer)";
  SetDlgItemText(dlg, stc1, current.c_str());
  EnableWindow(GetDlgItem(dlg, rad1), st.defaultIndex >= 0);
  for (const Printer& p : st.printers)
    SendDlgItemMessage(dlg, cmb1, CB_ADDSTRING, 0,
                       LPARAM(reinterpret_cast<intptr_t>(Label(p).c_str())));
  SendDlgItemMessage(dlg, cmb2, CB_ADDSTRING, 0,
                     LPARAM(reinterpret_cast<intptr_t>("Letter 8 1/2 x 11 in")));
  SendDlgItemMessage(dlg, cmb2, CB_SETCURSEL, 0, 0);
  SendDlgItemMessage(dlg, cmb3, CB_ADDSTRING, 0, LPARAM(reinterpret_cast<intptr_t>("Auto Select")));
  SendDlgItemMessage(dlg, cmb3, CB_SETCURSEL, 0, 0);
  ShowPrinter(dlg, st);
}

BOOL Command(HWND dlg, Setup& st, UINT id, UINT notify) {
  switch (id) {
    case rad1:
      ChoosePrinter(dlg, st, st.defaultIndex, true);
      return TRUE;
    case rad2:
      st.useDefault = false;
      ShowPrinter(dlg, st);
      return TRUE;
    case cmb1:
      if (notify == CBN_SELCHANGE)
        ChoosePrinter(dlg, st, int(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0)), false);
      return TRUE;
    case rad3:
    case rad4:
      SetOrientation(st, id == rad4 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
      ShowPrinter(dlg, st);
      return TRUE;
    case IDOK:
      // What the form shows is what the caller gets.
      SetOrientation(st, IsDlgButtonChecked(dlg, rad4) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
      st.accepted = true;
      EndDialog(dlg, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, IDCANCEL);
      return TRUE;
    case pshHelp:
      if (st.pd->hwndOwner)
        SendMessage(st.pd->hwndOwner, RegisterWindowMessage("commdlg_help"), WPARAM(dlg),
                    LPARAM(reinterpret_cast<intptr_t>(st.pd)));
      return TRUE;
  }
  return FALSE;
}

BOOL SetupProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* st = reinterpret_cast<Setup*>(lParam);
    Setups()[dlg] = st;
    InitDialog(dlg, *st);
    if (st->pd->Flags & PD_ENABLESETUPHOOK)
      return BOOL(
          st->pd->lpfnSetupHook(dlg, msg, wParam, LPARAM(reinterpret_cast<intptr_t>(st->pd))));
    return TRUE;
  }
  auto it = Setups().find(dlg);
  if (it == Setups().end()) return FALSE;
  Setup& st = *it->second;
  if (msg == WM_NCDESTROY) Setups().erase(it);
  if ((st.pd->Flags & PD_ENABLESETUPHOOK) && st.pd->lpfnSetupHook(dlg, msg, wParam, lParam))
    return TRUE;
  if (msg == WM_COMMAND) return Command(dlg, st, UINT(wParam), HIWORD(lParam));
  return FALSE;
}

// The form's template, in dialog units.
std::vector<uint8_t> SetupTemplate(bool help) {
  using win16::resfmt::Put16;
  using win16::resfmt::Put32;
  struct Item {
    int x, y, cx, cy, id;
    DWORD style;
    uint8_t cls;  // 0x80 button, 0x82 static, 0x85 combo box
    const char* text;
  };
  const DWORD radio = BS_RADIOBUTTON | WS_TABSTOP;
  const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP;
  std::vector<Item> items = {
      {12, 14, 120, 12, rad1, radio | WS_GROUP, 0x80, "&Default Printer"},
      {24, 26, 184, 10, stc1, SS_LEFT | SS_NOPREFIX, 0x82, ""},
      {12, 37, 120, 12, rad2, radio, 0x80, "Specific &Printer:"},
      {24, 49, 184, 80, cmb1, list, 0x85, ""},
      {16, 82, 60, 12, rad3, radio | WS_GROUP, 0x80, "Po&rtrait"},
      {16, 98, 60, 12, rad4, radio, 0x80, "&Landscape"},
      {94, 82, 28, 10, -1, SS_LEFT, 0x82, "Si&ze:"},
      {124, 80, 84, 60, cmb2, list, 0x85, ""},
      {94, 100, 28, 10, -1, SS_LEFT, 0x82, "&Source:"},
      {124, 98, 84, 60, cmb3, list, 0x85, ""},
      {218, 6, 40, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0x80, "OK"},
      {218, 23, 40, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0x80, "Cancel"},
  };
  // The group boxes go below the controls they frame.
  for (const Item& box : {Item{6, 3, 206, 62, -1, BS_GROUPBOX, 0x80, "Printer"},
                          Item{6, 68, 76, 60, -1, BS_GROUPBOX, 0x80, "Orientation"},
                          Item{88, 68, 124, 60, -1, BS_GROUPBOX, 0x80, "Paper"}})
    items.push_back(box);
  if (help) items.push_back({218, 40, 40, 14, pshHelp, BS_PUSHBUTTON | WS_TABSTOP, 0x80, "&Help"});
  std::vector<uint8_t> t;
  auto text = [&](const char* s) { t.insert(t.end(), s, s + strlen(s) + 1); };
  Put32(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  t.push_back(uint8_t(items.size()));
  for (int v : {0, 0, 264, 134}) Put16(t, uint32_t(v));
  t.push_back(0);  // no menu
  t.push_back(0);  // the dialog class
  text(kCaption);
  for (const Item& it : items) {
    for (int v : {it.x, it.y, it.cx, it.cy, it.id}) Put16(t, uint32_t(uint16_t(v)));
    Put32(t, it.style | WS_CHILD | WS_VISIBLE);
    t.push_back(it.cls);
    text(it.text);
    t.push_back(0);  // no creation data
  }
  return t;
}

DWORD Fail(DWORD error) {
  win16::commdlg::SetExtendedError(error);
  return error;
}

// The printer the form starts on and its record; 0 or the error.
DWORD Prepare(PRINTDLG* pd, Setup* st) {
  st->printers = InstalledPrinters(&st->defaultIndex);
  if (pd->hDevNames) {
    Printer named;
    bool isDefault = false;
    if (!ParseDevNames(pd->hDevNames, &named, &isDefault)) return CDERR_INITIALIZATION;
    for (size_t i = 0; i < st->printers.size(); ++i)
      if (SamePrinter(st->printers[i], named)) st->current = int(i);
    if (st->current < 0) return PDERR_PRINTERNOTFOUND;
    st->useDefault = isDefault && st->current == st->defaultIndex;
  } else {
    if (st->defaultIndex < 0) {
      if (!(pd->Flags & PD_NOWARNING))
        MessageBox(pd->hwndOwner,
                   "There is no default printer. Use Control Panel to install a printer and "
                   "make it the default.",
                   kCaption, MB_OK | MB_ICONEXCLAMATION);
      return PDERR_NODEFAULTPRN;
    }
    st->current = st->defaultIndex;
    st->useDefault = true;
  }
  const Printer& p = st->printers[size_t(st->current)];
  std::vector<uint8_t> input;
  if (pd->hDevMode) {
    DWORD size = GlobalSize(pd->hDevMode);
    const void* bytes = GlobalLock(pd->hDevMode);
    if (!bytes) return CDERR_MEMLOCKFAILURE;
    if (size >= sizeof(DEVMODE))
      input.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    GlobalUnlock(pd->hDevMode);
    if (input.empty()) return PDERR_GETDEVMODEFAIL;
    DEVMODE dm;
    std::memcpy(&dm, input.data(), sizeof dm);
    dm.dmDeviceName[CCHDEVICENAME - 1] = '\0';
    // A record that names no device is taken for the chosen printer.
    if (dm.dmDeviceName[0] && lstrcmpi(dm.dmDeviceName, p.device.c_str()) != 0)
      return PDERR_DNDMMISMATCH;
  }
  return LoadSettings(p, input.empty() ? nullptr : input.data(), &st->devMode);
}

}  // namespace

BOOL PrintDlg(PRINTDLG* pd) {
  win16::commdlg::SetExtendedError(0);
  if (!pd) return Fail(CDERR_INITIALIZATION), FALSE;
  if (pd->lStructSize != PRINTDLG_SIZE) return Fail(CDERR_STRUCTSIZE), FALSE;
  // Only the set-up form is offered; the print form is not.
  if (!(pd->Flags & PD_PRINTSETUP)) return Fail(CDERR_INITIALIZATION), FALSE;
  if ((pd->Flags & PD_ENABLESETUPHOOK) && !pd->lpfnSetupHook) return Fail(CDERR_NOHOOK), FALSE;
  Setup st;
  st.pd = pd;
  if (DWORD error = Prepare(pd, &st)) return Fail(error), FALSE;

  std::vector<uint8_t> form = SetupTemplate(pd->Flags & PD_SHOWHELP);
  int result = win16::commdlg::RunDialog(0, form.data(), form.size(), pd->hwndOwner, SetupProc,
                                         LPARAM(reinterpret_cast<intptr_t>(&st)), -1, kCaption);
  if (result == -1) return Fail(CDERR_DIALOGFAILURE), FALSE;
  if (!st.accepted) return FALSE;

  const Printer& p = st.printers[size_t(st.current)];
  if (!PutBlock(&pd->hDevMode, st.devMode) ||
      !PutBlock(&pd->hDevNames, DevNamesBytes(p, st.useDefault)))
    return Fail(CDERR_MEMALLOCFAILURE), FALSE;
  return TRUE;
}
