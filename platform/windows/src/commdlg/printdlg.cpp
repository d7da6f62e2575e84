// PrintDlg's set-up form: the printers win.ini lists, the default one, and
// the orientation and paper of the chosen printer as its driver gives them.
// The caller's device mode and names come in and go out as global blocks.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "commdlg/common.h"
#include "internal/hooks.h"
#include "windows.h"

namespace {

// Lets the user pick a printer and its orientation, and hands the choice back as two global
// blocks. PrintDlg checks the caller's record, then StartingPrinter finds the printer to begin
// with and loads its settings into a Setup, which the form's handlers change as the user works.
// That state, not the controls, is what ShowPrinter draws from, so a handler changes it first and
// redraws after. The caller's handles are written after the run, and only if OK was accepted.
constexpr size_t kMaxName = 80;
constexpr char kCaption[] = "Print Setup";

// One printer as the profile names it. The device and driver together identify it; SamePrinter
// ignores the port.
struct Printer {
  std::string device, driver, port;
};

// Takes the next comma-separated field, trimmed of spaces, and moves the position past the comma.
// In "PSCRIPT,LPT1:,LPT2:" the first call gives "PSCRIPT" and leaves 8, the second gives "LPT1:"
// and leaves 14. At the end of the text it gives an empty string, so missing fields need no
// special case.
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
  // A null key name asks for all the key names of the section, each ended by a zero, with an empty
  // one closing the list. That is why the loop steps by string length plus one.
  GetProfileString("devices", nullptr, "", keys, sizeof keys);
  for (const char* k = keys; *k && k < keys + sizeof keys; k += strlen(k) + 1) {
    char value[256];
    GetProfileString("devices", k, "", value, sizeof value);
    std::string v = value;
    size_t pos = 0;
    Printer p;
    // Cut to what fits a device name field with its terminator, which also bounds the offsets
    // DevNamesBytes computes later.
    p.device = std::string(k, strnlen(k, CCHDEVICENAME - 1));
    p.driver = Field(v, &pos);
    p.port = Field(v, &pos);
    // An entry without a driver is of no use to LoadSettings and is left out; an empty port is
    // accepted.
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
  // An incomplete or overlong default is treated as no default: the index stays -1 and the list is
  // returned as it is.
  if (p.device.empty() || p.driver.empty() || p.device.size() >= CCHDEVICENAME ||
      p.driver.size() > kMaxName || p.port.size() > kMaxName)
    return list;
  for (size_t i = 0; i < list.size(); ++i)
    if (SamePrinter(list[i], p)) *defaultIndex = int(i);
  // Appending keeps the earlier indexes as they are, and afterwards the default is an ordinary
  // member of the list.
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
  // Copied only when the block can hold a whole header; otherwise the header stays zero and the
  // result is false.
  if (ok) std::memcpy(&dn, base, sizeof dn);
  auto text = [&](uint16_t offset, std::string* s) {
    // An offset must point past the header and inside the block, so a zero offset is refused.
    if (offset < sizeof(DEVNAMES) || offset >= size) return false;
    size_t n = strnlen(base + offset, size - offset);
    // A length equal to all that remains means no terminator was found before the block's end.
    if (n == size - offset || n > kMaxName) return false;
    *s = std::string(base + offset, n);
    return true;
  };
  ok = ok && text(dn.wDriverOffset, &out->driver) && text(dn.wDeviceOffset, &out->device) &&
       text(dn.wOutputOffset, &out->port) && !out->device.empty();
  *isDefault = dn.wDefault & DN_DEFAULTPRN;
  // Reached on success and failure alike once the lock is held, so the lock count stays balanced.
  GlobalUnlock(h);
  return ok;
}

// Lays out the header followed by the three names, each with its terminator. For "PSCRIPT",
// "Laser" and "LPT1:" the offsets are 8, 16 and 22, and the block is 28 bytes long.
std::vector<uint8_t> DevNamesBytes(const Printer& p, bool isDefault) {
  std::vector<uint8_t> b(sizeof(DEVNAMES));
  DEVNAMES dn{};
  auto add = [&](const std::string& s) {
    // Taken before the text is appended, so it is where this string will start. The name limits
    // applied when the printers were listed keep the total far below what 16 bits can hold.
    uint16_t at = uint16_t(b.size());
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return at;
  };
  dn.wDriverOffset = add(p.driver);
  dn.wDeviceOffset = add(p.device);
  dn.wOutputOffset = add(p.port);
  dn.wDefault = isDefault ? DN_DEFAULTPRN : 0;
  // The header goes in last, because its offsets are known only after the names have been added.
  std::memcpy(b.data(), &dn, sizeof dn);
  return b;
}

// Writes bytes into the caller's block (grown when too small) or a new one.
bool PutBlock(HGLOBAL* h, const std::vector<uint8_t>& bytes) {
  HGLOBAL block = *h;
  // A block that is already big enough is reused as it is, and whatever lies past the copied bytes
  // stays. The caller's handle is replaced only after the copy has succeeded.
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

// State of one run. Both indexes refer to the printers list, with -1 for none, and the device mode
// record belongs to the current printer, so the two must change together.
struct Setup {
  std::vector<Printer> printers;
  int defaultIndex = -1;
  int current = -1;
  bool useDefault = false;
  std::vector<uint8_t> devMode;  // the current printer's record
  bool accepted = false;
};

// The printer's current settings, with `input` merged when given.
DWORD LoadSettings(const Printer& p, const void* input, std::vector<uint8_t>* record) {
  HINSTANCE driver = win16::gdi::PrinterSettings(p.driver.c_str(), p.device.c_str(), p.port.c_str(),
                                                 input, record);
  if (!driver) return PDERR_LOADDRVFAILURE;
  // Only the record is wanted here, so the driver module that came back with it is released at
  // once.
  FreeLibrary(driver);
  // A driver that loaded but gave no record is a different error from one that did not load.
  return record->empty() ? PDERR_GETDEVMODEFAIL : 0;
}

int16_t Orientation(const Setup& st) {
  DEVMODE dm;
  std::memcpy(&dm, st.devMode.data(), sizeof dm);
  return dm.dmOrientation;
}

// Patches this one field in place, so the rest of the record, including any data the driver keeps
// after the DEVMODE, is left alone.
void SetOrientation(Setup& st, int16_t orientation) {
  std::memcpy(st.devMode.data() + offsetof(DEVMODE, dmOrientation), &orientation,
              sizeof orientation);
}

void ShowPrinter(HWND dlg, const Setup& st) {
  SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, WPARAM(st.current), 0);
  CheckRadioButton(dlg, rad1, rad2, st.useDefault ? rad1 : rad2);
  // Any value other than landscape shows as portrait, including 0.
  CheckRadioButton(dlg, rad3, rad4, Orientation(st) == DMORIENT_LANDSCAPE ? rad4 : rad3);
}

// Another printer chosen: its own settings replace the record.
void ChoosePrinter(HWND dlg, Setup& st, int index, bool useDefault) {
  // Also covers no selection in the list and no default printer, since both arrive as -1.
  if (index < 0 || index >= int(st.printers.size())) return;
  std::vector<uint8_t> record;
  // The present printer is not loaded again, so an orientation already chosen for it survives. If
  // loading fails, the old printer and its record both stay.
  if (index != st.current && LoadSettings(st.printers[size_t(index)], nullptr, &record) == 0) {
    st.current = index;
    st.devMode = std::move(record);
  }
  // Checked against the printer now in force: if the default one could not be loaded, the form
  // must not claim it is in use.
  st.useDefault = useDefault && st.current == st.defaultIndex;
  // Redraws even when nothing changed, which puts the list back on the old printer after a failed
  // load.
  ShowPrinter(dlg, st);
}

void InitDialog(HWND dlg, Setup& st) {
  std::string current = st.defaultIndex >= 0
                            ? "(currently " + Label(st.printers[size_t(st.defaultIndex)]) + ")"
                            : "(no default printer)";
  SetDlgItemText(dlg, stc1, current.c_str());
  EnableWindow(GetDlgItem(dlg, rad1), st.defaultIndex >= 0);
  // Added in the order of the vector, so a list index can be used directly as a printer index; the
  // built-in list is therefore not sorted.
  for (const Printer& p : st.printers)
    SendDlgItemMessage(dlg, cmb1, CB_ADDSTRING, 0,
                       LPARAM(reinterpret_cast<intptr_t>(Label(p).c_str())));
  SendDlgItemMessage(dlg, cmb2, CB_ADDSTRING, 0,
                     LPARAM(reinterpret_cast<intptr_t>("Letter 8 1/2 x 11 in")));
  SendDlgItemMessage(dlg, cmb2, CB_SETCURSEL, 0, 0);
  SendDlgItemMessage(dlg, cmb3, CB_ADDSTRING, 0, LPARAM(reinterpret_cast<intptr_t>("Auto Select")));
  SendDlgItemMessage(dlg, cmb3, CB_SETCURSEL, 0, 0);
  // Comes after the lists are filled, since selecting the current printer needs its entry to be
  // there.
  ShowPrinter(dlg, st);
}

BOOL Command(HWND dlg, Setup& st, UINT id, UINT notify) {
  switch (id) {
    case rad1:
      ChoosePrinter(dlg, st, st.defaultIndex, true);
      return TRUE;
    case rad2:
      // The printer stays the same; what changes is whether the caller is told that it is the
      // default.
      st.useDefault = false;
      ShowPrinter(dlg, st);
      return TRUE;
    case cmb1:
      // Passes false, so picking the default printer by name in the list still counts as a
      // specific printer.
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
      // Tells PrintDlg that OK went through this handler, which the dialog's result alone cannot
      // show.
      st.accepted = true;
      EndDialog(dlg, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

// The form's own procedure, behind the caller's hook.
BOOL SetupProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam, void* self) {
  Setup& st = *static_cast<Setup*>(self);
  if (msg == WM_INITDIALOG) {
    InitDialog(dlg, st);
    return TRUE;
  }
  if (msg == WM_COMMAND) return Command(dlg, st, UINT(wParam), HIWORD(lParam));
  return FALSE;
}

// The form's template, in dialog units; the shared run hides Help without
// PD_SHOWHELP.
std::vector<uint8_t> SetupTemplate() {
  // These are not automatic radio buttons: a click changes no mark by itself, and ShowPrinter sets
  // the marks from the state.
  const DWORD radio = BS_RADIOBUTTON | WS_TABSTOP;
  const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP;
  const DWORD push = BS_PUSHBUTTON | WS_TABSTOP;
  win16::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 264, 134,
                                 kCaption);
  t.Item(6, 3, 206, 62, -1, BS_GROUPBOX, win16::kDlgButton, "Printer");
  t.Item(12, 14, 120, 12, rad1, radio | WS_GROUP, win16::kDlgButton, "&Default Printer");
  // Without SS_NOPREFIX an ampersand in a printer's name would turn into an underline in this
  // text.
  t.Item(24, 26, 184, 10, stc1, SS_LEFT | SS_NOPREFIX, win16::kDlgStatic, "");
  t.Item(12, 37, 120, 12, rad2, radio, win16::kDlgButton, "Specific &Printer:");
  t.Item(24, 49, 184, 80, cmb1, list, win16::kDlgComboBox, "");
  t.Item(6, 68, 76, 60, -1, BS_GROUPBOX, win16::kDlgButton, "Orientation");
  t.Item(16, 82, 60, 12, rad3, radio | WS_GROUP, win16::kDlgButton, "Po&rtrait");
  t.Item(16, 98, 60, 12, rad4, radio, win16::kDlgButton, "&Landscape");
  t.Item(88, 68, 124, 60, -1, BS_GROUPBOX, win16::kDlgButton, "Paper");
  t.Item(94, 82, 28, 10, -1, SS_LEFT, win16::kDlgStatic, "Si&ze:");
  t.Item(124, 80, 84, 60, cmb2, list, win16::kDlgComboBox, "");
  t.Item(94, 100, 28, 10, -1, SS_LEFT, win16::kDlgStatic, "&Source:");
  t.Item(124, 98, 84, 60, cmb3, list, win16::kDlgComboBox, "");
  t.Item(218, 6, 40, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, win16::kDlgButton, "OK");
  t.Item(218, 23, 40, 14, IDCANCEL, push, win16::kDlgButton, "Cancel");
  t.Item(218, 40, 40, 14, pshHelp, push, win16::kDlgButton, "&Help");
  return std::vector<uint8_t>(t.Data(), t.Data() + t.Size());
}

// The printer the form starts on and its record; 0 or the error.
DWORD StartingPrinter(const PRINTDLG* pd, Setup* st) {
  st->printers = InstalledPrinters(&st->defaultIndex);
  if (pd->hDevNames) {
    Printer named;
    bool isDefault = false;
    if (!ParseDevNames(pd->hDevNames, &named, &isDefault)) return CDERR_INITIALIZATION;
    for (size_t i = 0; i < st->printers.size(); ++i)
      if (SamePrinter(st->printers[i], named)) st->current = int(i);
    if (st->current < 0) return PDERR_PRINTERNOTFOUND;
    // The block's default mark may be out of date, so it counts only if the named printer is still
    // the default.
    st->useDefault = isDefault && st->current == st->defaultIndex;
  } else {
    if (st->defaultIndex < 0) {
      if (!(pd->Flags & PD_NOWARNING))
        MessageBox(pd->hwndOwner,
                   "There is no default printer. Use Control Panel to install a printer and "
                   "make it the default.",
                   kCaption, MB_OK | MB_ICONEXCLAMATION);
      // PD_NOWARNING silences the message only; the error is returned either way.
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
    // A block shorter than a DEVMODE is not copied, and the empty input then ends in
    // PDERR_GETDEVMODEFAIL once the lock has been released.
    if (size >= sizeof(DEVMODE))
      input.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    GlobalUnlock(pd->hDevMode);
    if (input.empty()) return PDERR_GETDEVMODEFAIL;
    DEVMODE dm;
    std::memcpy(&dm, input.data(), sizeof dm);
    // A device name may fill its array without a terminator; this ends it before the comparison.
    dm.dmDeviceName[CCHDEVICENAME - 1] = '\0';
    // A record that names no device is taken for the chosen printer.
    if (dm.dmDeviceName[0] && lstrcmpi(dm.dmDeviceName, p.device.c_str()) != 0)
      return PDERR_DNDMMISMATCH;
  }
  return LoadSettings(p, input.empty() ? nullptr : input.data(), &st->devMode);
}

}  // namespace

BOOL PrintDlg(PRINTDLG* pd) {
  using namespace win16::commdlg;
  SetError(0);
  if (!pd) return SetError(CDERR_INITIALIZATION), FALSE;
  if (pd->lStructSize != PRINTDLG_SIZE) return SetError(CDERR_STRUCTSIZE), FALSE;
  // Only the set-up form is offered; the print form is not.
  if (!(pd->Flags & PD_PRINTSETUP)) return SetError(CDERR_INITIALIZATION), FALSE;
  RecordParts parts;
  parts.owner = pd->hwndOwner;
  parts.enableTemplateHandle = pd->Flags & PD_ENABLESETUPTEMPLATEHANDLE;
  parts.enableTemplate = pd->Flags & PD_ENABLESETUPTEMPLATE;
  // With a ready-made template handle, that handle travels in the instance field and the caller's
  // module handle is not passed on.
  parts.instance = parts.enableTemplateHandle ? pd->hSetupTemplate : pd->hInstance;
  parts.templateName = pd->lpSetupTemplateName;
  parts.enableHook = pd->Flags & PD_ENABLESETUPHOOK;
  parts.hook = pd->lpfnSetupHook;
  parts.record = LPARAM(reinterpret_cast<intptr_t>(pd));
  parts.showHelp = pd->Flags & PD_SHOWHELP;
  CommonDialog dialog;
  if (!Prepare(parts, &dialog)) return FALSE;
  Setup st;
  // Runs before the form is made, so a bad block or a missing printer is reported without a dialog
  // appearing.
  if (DWORD error = StartingPrinter(pd, &st)) return SetError(error), FALSE;

  std::vector<uint8_t> form = SetupTemplate();
  // The form and the state are passed by pointer, so both locals have to outlive Run.
  dialog.builtIn = &form;
  dialog.caption = kCaption;
  dialog.proc = SetupProc;
  dialog.self = &st;
  int result = Run(dialog);
  if (result == -1) return FALSE;
  // A hook that ended the form itself leaves the blocks as they were.
  if (!st.accepted) return result == IDOK;

  // Looked up after the run, because the user may have moved to another printer than the starting
  // one.
  const Printer& p = st.printers[size_t(st.current)];
  if (!PutBlock(&pd->hDevMode, st.devMode) ||
      !PutBlock(&pd->hDevNames, DevNamesBytes(p, st.useDefault)))
    return SetError(CDERR_MEMALLOCFAILURE), FALSE;
  return TRUE;
}
