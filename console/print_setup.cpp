// The console's own printer: [Printer] Device of qadmin.ini, the preset
// it gives the print dialogs, File Print Setup, and the ready printer DC
// that modules print on.
#include <cstring>

#include "console.h"
#include "kovgui7.h"

namespace {

// Keeps one printer choice as a line of nine comma-separated fields in the console's INI file and
// turns it into the two global blocks, device mode and device names, that PrintDlg and CreateDC
// work from. ApplyPreset goes from the file to the blocks; ReadDevNames and
// QconWritePrinterSetting go back from the dialog's blocks to the file. QCONPRINTSETUP runs both
// directions around the dialog, while QCON_GETPRINTDC needs only the first and falls back to the
// Windows default printer. Whoever calls ApplyPreset owns both blocks and has to free them.
const char kPrinterSection[] = "Printer";
const char kDeviceKey[] = "Device";
const int kSettingTextSize = 256;
// Three names (driver, device, port) followed by six numbers.
const int kSettingFields = 9;
const int kDevNamesSize = 264;
const int kWinIniDeviceSize = 81;  // 80 characters
// A driver reads only the members flagged here from the mode it is given, so a member filled in
// ApplyPreset without its flag would be ignored.
const DWORD kPresetFields = DM_ORIENTATION | DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_PRINTQUALITY;
const WORD kHelpContext = QCON_HELPID_PRINTSETUP;
const UINT kMsgShowPrinter = 1246;  // to the print dialog: show the printer again
const UINT kIdsNoPrinter = 374;
const UINT kIdsPrintSetup = 375;

// Splits `text` in place at commas into at most `max` fields; answers the
// number of fields found, or max + 1 when there are more.
int SplitAtCommas(char* text, char** fields, int max) {
  // The fields point into `text`, which must outlive them. With max 3, "a,b,c" answers 3, "a,b,"
  // also answers 3 with an empty last field, and "a,b,c,d" answers 4. An empty text counts as one
  // empty field, so callers have to test the fields as well as the count.
  int count = 0;
  for (char* p = text;; ++p) {
    // Tested before the store, so nothing is written past fields[max - 1].
    if (count == max) return max + 1;
    fields[count++] = p;
    while (*p && *p != ',') ++p;
    if (!*p) return count;
    *p = 0;
  }
}

// A null key removes the whole section, so the next QconReadPrinterSetting finds no value.
void DeleteSection() {
  WritePrivateProfileString(kPrinterSection, nullptr, nullptr, QCON_PRINT_INIFILE);
}

// Null when the driver does not export the function; callers test for that before calling.
LPFNDEVMODE ExtDeviceModeOf(HINSTANCE driver) {
  return reinterpret_cast<LPFNDEVMODE>(
      reinterpret_cast<void (*)()>(GetProcAddress(driver, "ExtDeviceMode")));
}

// Zeroing the handle makes a second call harmless. QCONPRINTSETUP depends on this: it frees the
// blocks before its retry and again at its end.
void FreeBlock(HGLOBAL* block) {
  if (*block) GlobalFree(*block);
  *block = 0;
}

// The device mode and names of the console's setting; both 0 when there
// is none (the Windows default printer applies).
void ApplyPreset(HGLOBAL* devMode, HGLOBAL* devNames) {
  *devMode = *devNames = 0;
  PRINTERSETTING setting;
  if (!QconReadPrinterSetting(&setting)) {
    DeleteSection();
    return;
  }
  // The driver has to stay loaded until the last use of `call`, which points into it; hence the
  // single FreeLibrary at the end.
  HINSTANCE driver = QconLoadPrinterDriver(setting.driver);
  LPFNDEVMODE call = driver ? ExtDeviceModeOf(driver) : nullptr;
  // With mode 0 the driver only answers how many bytes its device mode takes, private data
  // included. A missing driver or export leaves 0, and then nothing is allocated.
  int size = call ? call(0, driver, nullptr, nullptr, nullptr, nullptr, nullptr, 0) : 0;
  if (size > 0) {
    *devMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size));
    *devNames = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDevNamesSize);
  }
  auto* dm = *devMode ? static_cast<DEVMODE*>(GlobalLock(*devMode)) : nullptr;
  auto* dn = *devNames ? static_cast<BYTE*>(GlobalLock(*devNames)) : nullptr;
  // The public part is filled in below, so a block smaller than DEVMODE is turned down.
  if (dm && dn && size >= int(sizeof(DEVMODE))) {
    lstrcpyn(dm->dmDeviceName, setting.device, sizeof dm->dmDeviceName);
    dm->dmSpecVersion = setting.specVersion;
    dm->dmDriverVersion = setting.driverVersion;
    // The public part, and what the driver keeps after it.
    dm->dmSize = sizeof(DEVMODE);
    // For a size of sizeof(DEVMODE) + 40 this is 40; the driver finds its private data through
    // dmSize and this count.
    dm->dmDriverExtra = WORD(size - int(sizeof(DEVMODE)));
    dm->dmFields = kPresetFields;
    dm->dmOrientation = int16_t(setting.orientation);
    dm->dmPaperSize = int16_t(setting.paperSize);
    dm->dmDefaultSource = int16_t(setting.defaultSource);
    // The setting holds unsigned words, but a quality may be negative: DMRES_HIGH, -4, is stored
    // as 65532 and the cast makes it -4 again.
    dm->dmPrintQuality = int16_t(setting.printQuality);
    char profile[] = QCON_PRINT_INIFILE;
    // The driver merges the flagged members into its own settings and writes the complete mode,
    // private part included, back into the same block.
    call(0, driver, dm, setting.device, setting.port, dm, profile, DM_COPY | DM_MODIFY);

    auto* names = reinterpret_cast<DEVNAMES*>(dn);
    // Offsets count from the start of the block, and the first string follows the 8-byte header. A
    // driver name of 7 characters stands at 8, so the device name begins at 8 + 7 + 1 = 16.
    WORD at = sizeof(DEVNAMES);
    LPCSTR parts[] = {setting.driver, setting.device, setting.port};
    WORD* offsets[] = {&names->wDriverOffset, &names->wDeviceOffset, &names->wOutputOffset};
    for (int i = 0; i < 3; ++i) {  // each at most 31 characters: 8 + 3 * 32 fits
      *offsets[i] = at;
      lstrcpy(reinterpret_cast<char*>(dn + at), parts[i]);
      at = WORD(at + lstrlen(parts[i]) + 1);
    }
    names->wDefault = 0;
    GlobalUnlock(*devMode);
    GlobalUnlock(*devNames);
  } else {
    // One of the two may have been allocated or locked without the other. Both are given up here,
    // so callers get either two handles or two zeros.
    if (dm) GlobalUnlock(*devMode);
    if (dn) GlobalUnlock(*devNames);
    FreeBlock(devMode);
    FreeBlock(devNames);
  }
  if (driver) FreeLibrary(driver);
}

// Copies the name at `offset` of a device-names block, bounded by the
// block and by the field.
bool DevNamesField(const BYTE* block, DWORD blockSize, WORD offset, char* out, int size) {
  // A failure leaves an empty string rather than old contents.
  out[0] = 0;
  if (offset >= blockSize) return false;
  int n = 0;
  // Ends at the block's end, at the terminator, or with room left for the closing zero: a field of
  // 32 bytes takes at most 31 characters and a longer name is cut.
  for (DWORD i = offset; i < blockSize && block[i] && n < size - 1; ++i) out[n++] = char(block[i]);
  out[n] = 0;
  return n > 0;
}

// Driver, device and port of a device-names block; false when one is
// missing.
bool ReadDevNames(HGLOBAL devNames, PRINTERSETTING* setting) {
  DWORD size = GlobalSize(devNames);
  auto* dn = static_cast<const BYTE*>(GlobalLock(devNames));
  if (!dn) return false;
  bool ok = size >= sizeof(DEVNAMES);
  if (ok) {
    DEVNAMES names;
    memcpy(&names, dn, sizeof names);
    // The chain stops at the first missing name, so after false the later members of `setting`
    // have not been touched.
    ok = DevNamesField(dn, size, names.wDriverOffset, setting->driver, sizeof setting->driver) &&
         DevNamesField(dn, size, names.wDeviceOffset, setting->device, sizeof setting->device) &&
         DevNamesField(dn, size, names.wOutputOffset, setting->port, sizeof setting->port);
  }
  GlobalUnlock(devNames);
  return ok;
}

// Windows keeps its default printer as "device,driver,port", with the device first, unlike the
// console's own line. That is why CreateDC gets fields[1] as the driver and fields[0] as the
// device. Anything but three non-empty fields answers 0.
HDC CreateDCFromWinIni() {
  char text[kWinIniDeviceSize] = {};
  GetProfileString("windows", "device", "", text, sizeof text);
  char* fields[3];
  if (SplitAtCommas(text, fields, 3) != 3 || !*fields[0] || !*fields[1] || !*fields[2]) return 0;
  return CreateDC(fields[1], fields[0], fields[2], nullptr);
}

}  // namespace

bool QconReadPrinterSetting(PRINTERSETTING* setting) {
  if (!setting) return false;
  // Cleared first, so that a false answer leaves no old values in the record.
  memset(setting, 0, sizeof *setting);
  char text[kSettingTextSize] = {};
  if (GetPrivateProfileString(kPrinterSection, kDeviceKey, "", text, sizeof text,
                              QCON_PRINT_INIFILE) <= 0 ||
      !text[0])
    return false;
  char* fields[kSettingFields];
  // Too many fields come back as 10 and fail the comparison just as too few do.
  bool valid = SplitAtCommas(text, fields, kSettingFields) == kSettingFields;
  // Eight commas with an empty field among them is no setting either.
  for (int i = 0; valid && i < kSettingFields; ++i) valid = *fields[i] != 0;
  if (!valid) {
    DeleteSection();
    return false;
  }
  lstrcpyn(setting->driver, fields[0], sizeof setting->driver);
  lstrcpyn(setting->device, fields[1], sizeof setting->device);
  lstrcpyn(setting->port, fields[2], sizeof setting->port);
  WORD* values[] = {&setting->specVersion, &setting->driverVersion, &setting->orientation,
                    &setting->paperSize,   &setting->defaultSource, &setting->printQuality};
  // The order must match the format in QconWritePrinterSetting, since the line carries no field
  // names.
  for (int i = 0; i < 6; ++i) *values[i] = WORD(QconReadDecimal(fields[3 + i]));
  return true;
}

bool QconWritePrinterSetting(const PRINTERSETTING* setting) {
  if (!setting) return false;
  // A comma in a name would make a value that reads back as none.
  for (LPCSTR name : {setting->driver, setting->device, setting->port})
    for (int i = 0; i < 32 && name[i]; ++i)
      if (name[i] == ',') return false;
  // The copies guarantee a terminator within 32 bytes. The longest line is then 3 * 31 characters,
  // 8 commas and 6 * 5 digits, 131 in all, which fits the 256 of `text`.
  char driver[32], device[32], port[32];
  lstrcpyn(driver, setting->driver, sizeof driver);
  lstrcpyn(device, setting->device, sizeof device);
  lstrcpyn(port, setting->port, sizeof port);
  char text[kSettingTextSize];
  wsprintf(text, "%s,%s,%s,%u,%u,%u,%u,%u,%u", driver, device, port, UINT(setting->specVersion),
           UINT(setting->driverVersion), UINT(setting->orientation), UINT(setting->paperSize),
           UINT(setting->defaultSource), UINT(setting->printQuality));
  // Removes any other keys of the section too. If the write then fails, no setting is left.
  DeleteSection();
  return WritePrivateProfileString(kPrinterSection, kDeviceKey, text, QCON_PRINT_INIFILE) != FALSE;
}

bool QconPrinterDriverNameAllowed(LPCSTR driver) {
  // 31 characters plus the terminator fill the 32-byte name field of a setting.
  if (!driver || !*driver || lstrlen(driver) > 31) return false;
  // Without a colon or slash, the name appended in QconLoadPrinterDriver names a file directly in
  // the system directory.
  for (LPCSTR p = driver; *p; ++p)
    if (*p == ':' || *p == '\\' || *p == '/') return false;
  return true;
}

HINSTANCE QconLoadPrinterDriver(LPCSTR driver) {
  if (!QconPrinterDriverNameAllowed(driver)) return 0;
  char path[128];
  UINT n = GetSystemDirectory(path, 64);
  // An answer of 64 or more means the directory did not fit. The longest path is 63 + 1 + 31 + 4
  // characters plus the terminator, 100 bytes of the 128.
  if (n == 0 || n >= 64) return 0;
  lstrcat(path, "\\");
  lstrcat(path, driver);
  lstrcat(path, ".DRV");
  HINSTANCE module = LoadLibrary(path);
  // Values below 32 are LoadLibrary's error codes, not modules, and must not be freed.
  if (module < HINSTANCE(32)) return 0;
  // A module of that name loaded from elsewhere answers a full path too.
  char loaded[128] = {};
  GetModuleFileName(module, loaded, sizeof loaded);
  if (lstrcmpi(loaded, path) != 0) {
    FreeLibrary(module);
    return 0;
  }
  // The caller owns this load and balances it with FreeLibrary.
  return module;
}

UINT QCONPRINTSETUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      KovGuiCenterDialog(dialog, 0);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        // Posted, so the parent handles it only after the current command has been dealt with.
        PostMessage(GetParent(dialog), kMsgShowPrinter, 0, 0);
      } else if (wParam == pshHelp) {
        QCON_HELPFROMDIALOG(QCON_HELP_FILENAME, qconHelpContexts, dialog, kHelpContext);
        return TRUE;
      }
      // OK and Cancel fall through to FALSE, which lets the common dialog carry them out itself.
      break;
    case WM_ACTIVATE:
      if (wParam != WA_INACTIVE)
        QCON_HELPSETCONTEXT(QCON_HELP_FILENAME, qconHelpContexts, dialog, kHelpContext, 0);
      break;
  }
  (void)lParam;
  return FALSE;
}

void QCONPRINTSETUP(HWND owner) {
  PRINTDLG pd{};
  pd.lStructSize = PRINTDLG_SIZE;
  pd.hwndOwner = owner;
  pd.Flags = PD_PRINTSETUP | PD_ENABLESETUPHOOK;
  pd.lpfnSetupHook = QCONPRINTSETUPDLGPROC;
  ApplyPreset(&pd.hDevMode, &pd.hDevNames);
  BOOL chosen = PrintDlg(&pd);
  // PrintDlg answers FALSE for Cancel as well as for an error; only an error gives a nonzero code,
  // so Cancel is not followed by a second dialog.
  if (!chosen && CommDlgExtendedError() != 0) {
    // The preset may name a printer that is no longer installed. With both handles 0 the second
    // attempt starts from the default printer.
    FreeBlock(&pd.hDevMode);
    FreeBlock(&pd.hDevNames);
    pd.Flags |= PD_NOWARNING;
    chosen = PrintDlg(&pd);
  }
  PRINTERSETTING setting{};
  const DEVMODE* dm =
      chosen && pd.hDevMode && pd.hDevNames && GlobalSize(pd.hDevMode) >= sizeof(DEVMODE)
          ? static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode))
          : nullptr;
  if (dm && ReadDevNames(pd.hDevNames, &setting)) {
    setting.specVersion = dm->dmSpecVersion;
    setting.driverVersion = dm->dmDriverVersion;
    setting.orientation = WORD(dm->dmOrientation);
    setting.paperSize = WORD(dm->dmPaperSize);
    setting.defaultSource = WORD(dm->dmDefaultSource);
    setting.printQuality = WORD(dm->dmPrintQuality);
    // A driver name that could leave the system directory is not kept.
    if (QconPrinterDriverNameAllowed(setting.driver)) QconWritePrinterSetting(&setting);
    HINSTANCE driver = QconLoadPrinterDriver(setting.driver);
    if (LPFNDEVMODE call = driver ? ExtDeviceModeOf(driver) : nullptr) {
      char profile[] = QCON_PRINT_INIFILE;
      // DM_UPDATE has the driver store the chosen mode in the named profile. No copy is requested,
      // so the output pointer can be null.
      call(0, driver, nullptr, setting.device, setting.port, const_cast<DEVMODE*>(dm), profile,
           DM_UPDATE | DM_MODIFY);
    }
    if (driver) FreeLibrary(driver);
  }
  if (dm) GlobalUnlock(pd.hDevMode);
  if (pd.hDC) DeleteDC(pd.hDC);
  // PrintDlg may have replaced the preset's blocks, so the handles are taken from `pd` as it
  // stands now.
  FreeBlock(&pd.hDevMode);
  FreeBlock(&pd.hDevNames);
}

// The record lies in a global block of its own that stays locked while the caller holds the
// pointer; QCON_FREEPRINTDC ends both. Null means no DC, and the message box appears only when no
// printer could be opened, not when memory ran out.
PRINTDCRECORD* QCON_GETPRINTDC() {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PRINTDCRECORD));
  auto* record = handle ? static_cast<PRINTDCRECORD*>(GlobalLock(handle)) : nullptr;
  if (!record) {
    if (handle) GlobalFree(handle);
    return nullptr;
  }
  record->size = sizeof(PRINTDCRECORD);
  ApplyPreset(&record->devMode, &record->devNames);
  if (record->devMode && record->devNames) {
    PRINTERSETTING names{};
    const void* dm = GlobalLock(record->devMode);
    if (dm && ReadDevNames(record->devNames, &names))
      record->dc = CreateDC(names.driver, names.device, names.port, dm);
    if (dm) GlobalUnlock(record->devMode);
  }
  // Reached without a console setting, and also when its printer could not be opened.
  if (!record->dc) record->dc = CreateDCFromWinIni();
  if (record->dc) return record;
  char text[160] = {}, caption[64] = {};
  LoadString(QCON_LIBINSTANCE(), kIdsNoPrinter, text, sizeof text);
  LoadString(QCON_LIBINSTANCE(), kIdsPrintSetup, caption, sizeof caption);
  MessageBox(GetFocus(), text, caption, MB_OK | MB_ICONEXCLAMATION);
  // Copes with a record whose DC and blocks are still 0.
  QCON_FREEPRINTDC(record);
  return nullptr;
}

void QCON_FREEPRINTDC(PRINTDCRECORD* record) {
  if (!record) return;
  FreeBlock(&record->devMode);
  FreeBlock(&record->devNames);
  if (record->dc) DeleteDC(record->dc);
  record->dc = 0;
  // The handle was not kept in the record, so it is recovered from the pointer. The caller's
  // pointer is dead afterwards.
  HGLOBAL handle = GlobalPtrHandle(record);
  if (handle) {
    GlobalUnlock(handle);
    GlobalFree(handle);
  }
}
