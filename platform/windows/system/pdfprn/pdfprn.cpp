// PDFPRN.DRV, the session's printer driver: a Letter page at 300 dpi. Its
// settings live in the [device,port] section of win.ini, or of the profile
// a caller names, one key per DEVMODE field; ExtDeviceMode reads, merges,
// stores and copies them. GDI loads the driver for CreateDC and asks it for
// the page's settings the same way.
#include <cstddef>
#include <cstring>
#include <string>

#include "win16/module.h"
#include "windows.h"

namespace {

constexpr uint16_t kDriverVersion = 0x0100;
constexpr size_t kMaxPort = 64;

// One stored field of the record: its key, where it sits, its default and
// the values the driver accepts (anything else is ignored, in a record as
// in a profile).
struct Field {
  DWORD flag;
  const char* key;
  size_t offset;
  int16_t def;
  bool (*valid)(int v);
};

bool Orientation(int v) { return v == DMORIENT_PORTRAIT || v == DMORIENT_LANDSCAPE; }
bool Letter(int v) { return v == DMPAPER_LETTER; }
bool Scale(int v) { return v >= 10 && v <= 400; }
bool Copies(int v) { return v >= 1 && v <= 99; }
bool Source(int v) { return v == DMBIN_AUTO; }
bool Quality(int v) { return v == 300 || (v >= DMRES_HIGH && v <= DMRES_DRAFT); }
bool Colour(int v) { return v == DMCOLOR_MONOCHROME || v == DMCOLOR_COLOR; }
bool Duplex(int v) { return v >= DMDUP_SIMPLEX && v <= DMDUP_HORIZONTAL; }
bool YResolution(int v) { return v == 300; }
bool TrueType(int v) { return v >= DMTT_BITMAP && v <= DMTT_SUBDEV; }

const Field kFields[] = {
    {DM_ORIENTATION, "Orientation", offsetof(DEVMODE, dmOrientation), DMORIENT_PORTRAIT,
     Orientation},
    {DM_PAPERSIZE, "PaperSize", offsetof(DEVMODE, dmPaperSize), DMPAPER_LETTER, Letter},
    {DM_SCALE, "Scale", offsetof(DEVMODE, dmScale), 100, Scale},
    {DM_COPIES, "Copies", offsetof(DEVMODE, dmCopies), 1, Copies},
    {DM_DEFAULTSOURCE, "DefaultSource", offsetof(DEVMODE, dmDefaultSource), DMBIN_AUTO, Source},
    {DM_PRINTQUALITY, "PrintQuality", offsetof(DEVMODE, dmPrintQuality), 300, Quality},
    {DM_COLOR, "Color", offsetof(DEVMODE, dmColor), DMCOLOR_COLOR, Colour},
    {DM_DUPLEX, "Duplex", offsetof(DEVMODE, dmDuplex), DMDUP_SIMPLEX, Duplex},
    {DM_YRESOLUTION, "YResolution", offsetof(DEVMODE, dmYResolution), 300, YResolution},
    {DM_TTOPTION, "TTOption", offsetof(DEVMODE, dmTTOption), DMTT_DOWNLOAD, TrueType},
};

DWORD SupportedFields() {
  DWORD all = 0;
  for (const Field& f : kFields) all |= f.flag;
  return all;
}

int16_t Get(const DEVMODE& dm, const Field& f) {
  int16_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&dm) + f.offset, sizeof v);
  return v;
}

void Put(DEVMODE& dm, const Field& f, int16_t v) {
  std::memcpy(reinterpret_cast<char*>(&dm) + f.offset, &v, sizeof v);
}

// A whole signed decimal number; false for anything else (a hostile or
// hand-edited profile).
bool ParseNumber(const char* s, int* out) {
  bool neg = *s == '-';
  if (neg) ++s;
  if (!*s) return false;
  long v = 0;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
    v = v * 10 + (*s - '0');
    if (v > 32767) return false;
  }
  *out = int(neg ? -v : v);
  return true;
}

struct Profile {
  std::string section;  // "device,port"
  const char* file;     // null: win.ini

  std::string Read(const char* key) const {
    char buf[32] = "";
    if (file)
      GetPrivateProfileString(section.c_str(), key, "", buf, sizeof buf, file);
    else
      GetProfileString(section.c_str(), key, "", buf, sizeof buf);
    buf[sizeof buf - 1] = '\0';
    return buf;
  }
  bool Write(const char* key, const char* value) const {
    return file ? WritePrivateProfileString(section.c_str(), key, value, file) != FALSE
                : WriteProfileString(section.c_str(), key, value) != FALSE;
  }
};

void CurrentSettings(const char* device, const Profile& p, DEVMODE* dm) {
  std::memset(dm, 0, sizeof *dm);
  lstrcpyn(dm->dmDeviceName, device, CCHDEVICENAME);
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmDriverVersion = kDriverVersion;
  dm->dmSize = sizeof(DEVMODE);
  dm->dmDriverExtra = 0;
  dm->dmFields = SupportedFields();
  for (const Field& f : kFields) {
    int v = 0;
    std::string text = p.Read(f.key);
    Put(*dm, f, ParseNumber(text.c_str(), &v) && f.valid(v) ? int16_t(v) : f.def);
  }
}

}  // namespace

extern "C" int ExtDeviceMode(HWND, HMODULE, LPDEVMODE output, LPSTR device, LPSTR port,
                             LPDEVMODE input, LPSTR profile, WORD mode) {
  if (mode == 0) return int(sizeof(DEVMODE));
  if (mode & ~WORD(DM_UPDATE | DM_COPY | DM_MODIFY)) return -1;
  if (!device || !*device) return -1;
  if ((mode & DM_COPY) && !output) return -1;
  // The input may be the output block itself: take a copy before writing.
  DEVMODE in{};
  if (mode & DM_MODIFY) {
    if (!input) return -1;
    std::memcpy(&in, input, sizeof in);
    if (in.dmSize != sizeof(DEVMODE)) return -1;
  }

  char name[CCHDEVICENAME];
  lstrcpyn(name, device, sizeof name);
  Profile p;
  p.section =
      std::string(name) + "," + std::string(port ? port : "", port ? strnlen(port, kMaxPort) : 0);
  p.file = profile && *profile ? profile : nullptr;

  DEVMODE dm;
  CurrentSettings(name, p, &dm);
  DWORD merged = 0;
  if (mode & DM_MODIFY) {
    for (const Field& f : kFields) {
      if (!(in.dmFields & f.flag)) continue;
      int16_t v = Get(in, f);
      if (!f.valid(v)) continue;
      Put(dm, f, v);
      merged |= f.flag;
    }
  }
  if (mode & DM_UPDATE) {
    for (const Field& f : kFields) {
      if (!(merged & f.flag)) continue;
      if (!p.Write(f.key, std::to_string(Get(dm, f)).c_str())) return -1;
    }
  }
  if (mode & DM_COPY) std::memcpy(output, &dm, sizeof dm);
  return IDOK;
}

extern "C" int WEP(int) { return 1; }

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "WEP", WEP, "nn")
WIN16_EXPORT(90, "ExtDeviceMode", ExtDeviceMode, "nwwpsspsw")
WIN16_EXPORTS_END
