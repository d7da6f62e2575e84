// Printer DCs: GDI loads the printer driver a caller names, takes the
// page's settings from the driver's ExtDeviceMode (its current settings, or
// a caller's DEVMODE merged into them) and keeps the driver loaded while
// the DC lives. The page is Letter at 300 dpi in the record's orientation.
#include <cstring>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "internal/hooks.h"
#include "windows.h"

namespace win16::gdi {
namespace {

constexpr int kPrinterDpi = 300;
constexpr int kLetterWidth = 2550;   // 8.5 in
constexpr int kLetterHeight = 3300;  // 11 in
constexpr int kExtDeviceModeOrdinal = 90;
constexpr size_t kMaxName = 80;

// "PDFPRN" -> "PDFPRN.DRV": a driver named without an extension.
std::string DriverFileName(LPCSTR driver) {
  std::string name(driver, strnlen(driver, kMaxName + 1));
  size_t base = name.find_last_of("\\:/");
  base = base == std::string::npos ? 0 : base + 1;
  if (name.find('.', base) == std::string::npos) name += ".DRV";
  return name;
}

// Millimetres of a length in device pixels, rounded.
int Millimetres(int pixels, int dpi) { return (pixels * 254 + dpi * 5) / (dpi * 10); }

}  // namespace

HINSTANCE PrinterSettings(const char* driver, const char* device, const char* port,
                          const void* input, std::vector<uint8_t>* record) {
  record->clear();
  if (!driver || !*driver || strnlen(driver, kMaxName + 1) > kMaxName) return 0;
  HINSTANCE module = LoadLibrary(DriverFileName(driver).c_str());
  if (module < 32) return 0;
  // Through void(*)(): the generic function type that any other casts to.
  auto extDeviceMode = reinterpret_cast<LPFNDEVMODE>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, MAKEINTRESOURCE(kExtDeviceModeOrdinal))));
  if (!extDeviceMode) {
    FreeLibrary(module);
    return 0;
  }
  int size = extDeviceMode(0, module, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  // A record is at most a segment; a driver that claims more is refused.
  if (size < int(sizeof(DEVMODE)) || size > 0xFFFF || !device || !*device) return module;
  // The driver takes writable names; keep the caller's apart.
  char dev[CCHDEVICENAME];
  lstrcpyn(dev, device, sizeof dev);
  char prt[kMaxName + 1];
  lstrcpyn(prt, port ? port : "", sizeof prt);
  std::vector<uint8_t> out(size_t(size), 0);
  auto* in = static_cast<LPDEVMODE>(const_cast<void*>(input));
  WORD mode = in ? WORD(DM_COPY | DM_MODIFY) : WORD(DM_COPY);
  if (extDeviceMode(0, module, reinterpret_cast<LPDEVMODE>(out.data()), dev, prt, in, nullptr,
                    mode) == IDOK)
    *record = std::move(out);
  return module;
}

bool OpenPrinterPage(LPCSTR driver, LPCSTR device, LPCSTR port, const void* initData,
                     PrinterPage* out) {
  *out = PrinterPage{};
  std::vector<uint8_t> record;
  HINSTANCE module = PrinterSettings(driver, device, port, initData, &record);
  if (!module) return false;
  if (record.empty()) {
    FreeLibrary(module);
    return false;
  }
  out->driver = module;
  std::memcpy(&out->devMode, record.data(), sizeof(DEVMODE));
  out->dpi = kPrinterDpi;
  bool landscape = out->devMode.dmOrientation == DMORIENT_LANDSCAPE;
  out->width = landscape ? kLetterHeight : kLetterWidth;
  out->height = landscape ? kLetterWidth : kLetterHeight;
  return true;
}

void ClosePrinterPage(PrinterPage& page) {
  if (page.driver) FreeLibrary(page.driver);
  page = PrinterPage{};
}

int PrinterDeviceCaps(const PrinterPage& page, int index) {
  switch (index) {
    case DRIVERVERSION:
      return 0x030A;
    case TECHNOLOGY:
      return DT_RASPRINTER;
    case HORZSIZE:
      return Millimetres(page.width, page.dpi);
    case VERTSIZE:
      return Millimetres(page.height, page.dpi);
    case HORZRES:
      return page.width;
    case VERTRES:
      return page.height;
    case BITSPIXEL:
      return 24;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      return -1;
    case NUMMARKERS:
    case NUMFONTS:
      return 0;
    case PDEVICESIZE:
      return int(sizeof(DEVMODE));
    case ASPECTX:
    case ASPECTY:
      return page.dpi;
    case ASPECTXY:
      return page.dpi * 1414 / 1000;  // the diagonal of a square dot
    case LOGPIXELSX:
    case LOGPIXELSY:
      return page.dpi;
    default:
      return DrawingCaps(index);
  }
}

}  // namespace win16::gdi
