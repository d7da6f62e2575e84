// OLE embedding support: the caption of a window that shows an object, a
// new temporary file with an object's extension, the Packager data of an
// embedded package and the walk down a compound file to one stream. Every
// offset and length read from an object or a stream is checked against
// its size in 64 bits before it is used.
#include <algorithm>
#include <string>
#include <vector>

#include "engine.h"
#include "win16/ole2.h"

namespace vwr {
namespace {

enum : WORD { kErrAccess = 0xC20C, kErrRead = 0xC20F, kFailed = 0xFFFF };
enum : UINT {
  kStrMetafile = 63,
  kStrBitmap = 64,
  kStrObjectItem = 65,
  kStrLinkItem = 66,
  kStrObject = 67,
  kStrLink = 68,
  kStrObjectSuffix = 70,
};
constexpr size_t kMaxComponents = 16;  // storages and the stream of a path
constexpr uint64_t kMaxBlock = 16u << 20;
const char kOle10Native[] = "\x01Ole10Native";

// Each "%s" of `format` in turn by the next text.
std::string Format(const std::string& format, std::initializer_list<std::string> texts) {
  std::string out;
  auto next = texts.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      if (next != texts.end()) out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string LastComponent(const std::string& path) {
  size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// A path shortened to 130 characters, by KOVKRNL7's call when it has one.
std::string Compact(const std::string& path) {
  using CompactProc = int16_t (*)(LPCSTR, LPSTR, int16_t);
  if (HINSTANCE krnl = GetModuleHandle("KOVKRNL7.DLL"))
    if (auto compact = ProcAs<CompactProc>(GetProcAddress(krnl, "KovKrnlCompactPath"))) {
      char out[1024] = {};
      compact(path.c_str(), out, 130);
      out[130] = 0;
      return out;
    }
  if (path.size() <= 130) return path;
  std::string tail = LastComponent(path);
  std::string head = path.substr(0, path.find('\\') + 1);
  std::string cut = head + "...\\" + tail;
  return cut.size() <= 130 ? cut : "..." + path.substr(path.size() - 127);
}

// The extension of a name: the text after the last dot of its last
// component, 1-3 characters that a DOS name may hold, with its dot; ""
// for anything else, so that no extension can take a path anywhere.
std::string SafeExtension(const std::string& name) {
  size_t start = name.find_last_of("\\/:");
  start = start == std::string::npos ? 0 : start + 1;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < start) return "";
  std::string ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 3) return "";
  for (char c : ext)
    if (!IsCharAlphaNumeric(c) && !std::strchr("!#$%&'()-@^_`{}~", c)) return "";
  return "." + ext;
}

// A new file in the temporary directory whose name is GetTempFileName's
// with `ext` in place of its extension, created empty and only when that
// name is free; its path goes to `buffer` (at most size - 1 characters).
bool NewTempFile(const std::string& ext, LPSTR buffer, size_t size) {
  if (!buffer || size == 0) return false;
  buffer[0] = 0;
  if (ext.empty()) return false;
  std::vector<std::string> reserved;  // GetTempFileName's own files, kept until the end
  bool made = false;
  for (int attempt = 0; attempt < 16 && !made; ++attempt) {
    char name[144] = {};
    if (!GetTempFileName(0, "vwr", 0, name)) break;
    reserved.push_back(name);
    std::string path = name;
    size_t slash = path.rfind('\\');
    size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    std::string target = path.substr(0, dot) + ext;
    if (target.size() + 1 > size || target.size() >= sizeof name) break;
    char oem[144] = {};
    AnsiToOem(target.c_str(), oem);
    HFILE f = DosCreateNewFile(oem);
    if (f != HFILE_ERROR) {
      _lclose(f);
      std::memcpy(buffer, target.c_str(), target.size() + 1);
      made = true;
    } else if (DosLastError() != 80) {
      break;  // anything but "exists" will not change by trying again
    }
  }
  for (const std::string& r : reserved) {
    OFSTRUCT of{};
    OpenFile(r.c_str(), &of, OF_DELETE);
  }
  return made;
}

// Reads through a file or the stream of a VIOX, within the size it has.
struct Reader {
  LPCVOID viox;
  HFILE file;
  uint64_t size = 0;
  uint64_t at = 0;

  bool Start(uint64_t offset, WORD* error) {
    LONG length = VWRFILELENGTH(viox, file);
    if (length < 0) return *error = kErrAccess, false;
    size = uint64_t(length);
    return Seek(offset, error);
  }
  bool Seek(uint64_t offset, WORD* error) {
    if (offset > size) return *error = kErrRead, false;
    if (VWRFILESEEK(viox, file, LONG(offset), 0) != LONG(offset)) return *error = kErrAccess, false;
    at = offset;
    return true;
  }
  bool Read(void* out, uint64_t n, WORD* error) {
    if (n > size - at || n > 0xFFFE) return *error = kErrRead, false;
    if (n && VWRFILEREAD(viox, file, out, WORD(n)) != WORD(n)) return *error = kErrRead, false;
    at += n;
    return true;
  }
  // A zero-terminated text of at most 1023 characters.
  bool Text(std::string* out, WORD* error) {
    out->clear();
    for (int i = 0; i < 1024; ++i) {
      char c;
      if (!Read(&c, 1, error)) return false;
      if (!c) return true;
      *out += c;
    }
    return *error = kErrRead, false;
  }
  bool Long(DWORD* out, WORD* error) { return Read(out, 4, error); }
};

// The Packager data of a "Package" object, read through the VIOX named by
// `vioxFar` when it has a storage or stream open, else from the record's
// file.
WORD PackageCheck(VWROLEOBJECT* o, const DWORD* vioxFar) {
  if (!o || !o->className || !o->dataOffset) return 0;
  if (AtomName(o->className) != "Package") return 0;
  VIOX* v = VioxInForce(vioxFar);
  bool pseudo = v && (v->storage || v->stream);
  HFILE file = VWR_STREAM_HANDLE;
  if (!pseudo) {
    if (!o->info) return kErrAccess;
    char path[sizeof o->info->path + 1] = {};
    std::memcpy(path, o->info->path, sizeof o->info->path);
    OFSTRUCT of{};
    file = VWRFILEOPEN(nullptr, path, &of, OF_READ | OF_SHARE_DENY_WRITE);
    if (file == HFILE_ERROR) return kErrAccess;
  }
  Reader r{pseudo ? LPCVOID(vioxFar) : nullptr, file};
  WORD error = 0;
  std::string label, source;
  DWORD skipped, pathLength, dataLength;
  bool ok = r.Start(uint64_t(o->dataOffset) + 2, &error) && r.Text(&label, &error) &&
            r.Text(&source, &error) && r.Read(&skipped, 4, &error) && r.Long(&pathLength, &error);
  std::string temp;
  if (ok && pathLength <= 1024) {
    std::vector<char> bytes(pathLength);
    ok = r.Read(bytes.data(), pathLength, &error);
    if (ok && pathLength && bytes.back() == 0) temp = bytes.data();
  } else if (ok) {
    ok = r.Seek(r.at + pathLength, &error);
  }
  ok = ok && r.Long(&dataLength, &error);
  if (ok && dataLength > r.size - r.at) ok = false, error = kErrRead;
  if (!pseudo) VWRFILECLOSE(nullptr, file);
  if (!ok) return error;
  std::string ext = SafeExtension(label);
  if (!ext.empty())
    if (ATOM a = GlobalAddAtom(ext.c_str())) o->shorten = a;
  if (!temp.empty())
    if (ATOM a = GlobalAddAtom(temp.c_str())) o->item = a;
  o->dataOffset = DWORD(r.at);
  o->dataLength = dataLength;
  return 0;
}

// The storages opened on the way down, released in reverse at the end.
struct Walk {
  std::vector<IStorage*> storages;
  VIOX* local = nullptr;  // an engine block, so that it has a far value
  DWORD localFar = 0;
  ~Walk() {
    if (local) {
      CloseViox(local);
      VWR_MEMFREE(local);
    }
    for (auto it = storages.rbegin(); it != storages.rend(); ++it) (*it)->Release();
  }
  bool MakeLocal() {
    local = static_cast<VIOX*>(VWR_MEMALLOC(sizeof(VIOX)));
    if (!local) return false;
    std::memset(local, 0, sizeof(VIOX));
    local->size = sizeof(VIOX);
    std::memcpy(local->signature, "VIOX", 4);
    localFar = FarPtrFromPointer(local);
    return true;
  }
};

void StreamWalk(VWROLEOBJECT* o) {
  if (!o || !o->stream) return;
  VWRSTREAMREQUEST* q = o->stream;
  VIOX* file = q->viox ? VioxInForce(q->viox) : nullptr;
  IStorage* root = file ? stg::RootOf(file) : nullptr;
  std::string path = AtomName(q->path);
  if (!root || path.empty() || path.size() > 258) return;
  std::vector<std::string> names;
  for (size_t at = 0;;) {
    size_t slash = path.find('\\', at);
    names.push_back(path.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
    if (names.back().empty() || names.size() > kMaxComponents) return;
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  Walk w;
  if (!w.MakeLocal()) return;
  IStorage* deepest = root;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    IStorage* next = nullptr;
    if (FAILED(deepest->OpenStorage(names[i].c_str(), nullptr, STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                    &next)) ||
        !next)
      return;
    w.storages.push_back(next);
    deepest = next;
  }
  IStream* stream = nullptr;
  if (FAILED(
          deepest->OpenStream(names.back().c_str(), nullptr, STGM_SHARE_EXCLUSIVE, 0, &stream)) ||
      !stream)
    return;
  stg::AttachStream(w.local, stream);
  STATSTG st{};
  if (FAILED(stream->Stat(&st, STATFLAG_NONAME))) return;
  // Both parts lie inside the stream, and no block is larger than it.
  const uint64_t size = st.cbSize;
  if (q->secondOffset > size || size - q->secondOffset > kMaxBlock) return;
  if (q->firstLength && (q->firstOffset > size || q->firstLength > size - q->firstOffset)) return;
  const DWORD secondLength = DWORD(size - q->secondOffset);
  void* second = VWR_MEMALLOC(std::max<DWORD>(secondLength, 1));
  if (!second) return;
  void* first = nullptr;
  auto readPart = [&](DWORD offset, void* block, DWORD length) {
    return VWRFILESEEK(&w.localFar, VWR_STREAM_HANDLE, LONG(offset), 0) == LONG(offset) &&
           VWRDOMLARGEREAD(&w.localFar, VWR_STREAM_HANDLE, block, length) == length;
  };
  bool ok = true;
  if (q->firstLength) {
    first = VWR_MEMALLOC(q->firstLength);
    ok = first && readPart(q->firstOffset, first, q->firstLength);
  }
  ok = ok && readPart(q->secondOffset, second, secondLength);
  CloseViox(w.local);  // the stream goes
  if (!ok) {
    if (first) VWR_MEMFREE(first);
    VWR_MEMFREE(second);
    return;
  }
  if (first) q->first = first;
  q->second = second;
  q->secondLength = secondLength;

  if (q->nameBuffer) std::memset(q->nameBuffer, 0, VWRSTREAMNAME_SIZE);
  // An OLE 1 object's native data, as the package check reads it.
  IStream* native = nullptr;
  if (o->className &&
      SUCCEEDED(deepest->OpenStream(kOle10Native, nullptr, STGM_SHARE_EXCLUSIVE, 0, &native)) &&
      native) {
    stg::AttachStream(w.local, native);
    o->dataOffset = 4;
    if (q->nameBuffer) CopyField(q->nameBuffer, VWRSTREAMNAME_SIZE, kOle10Native);
    PackageCheck(o, &w.localFar);
    CloseViox(w.local);
  }
  // Otherwise the first stream whose name begins above a blank.
  if (q->nameBuffer && !q->nameBuffer[0] && E().coInitialize && E().coGetMalloc &&
      E().coUninitialize) {
    ProcAs<COINITIALIZEPROC>(E().coInitialize)(nullptr);
    IMalloc* malloc = nullptr;
    IEnumSTATSTG* items = nullptr;
    if (SUCCEEDED(ProcAs<COGETMALLOCPROC>(E().coGetMalloc)(1, &malloc)) && malloc &&
        SUCCEEDED(deepest->EnumElements(0, nullptr, 0, &items)) && items) {
      STATSTG e{};
      ULONG fetched = 0;
      while (items->Next(1, &e, &fetched) == S_OK && fetched == 1) {
        if (e.pwcsName && !q->nameBuffer[0] && e.type == STGTY_STREAM &&
            static_cast<unsigned char>(e.pwcsName[0]) > ' ') {
          CopyField(q->nameBuffer, VWRSTREAMNAME_SIZE, e.pwcsName);
          o->dataOffset = 0;
        }
        if (e.pwcsName) malloc->Free(e.pwcsName);
        e = STATSTG{};
      }
      items->Release();
    }
    if (malloc) malloc->Release();
    ProcAs<COUNINITIALIZEPROC>(E().coUninitialize)();
  }
}

}  // namespace
}  // namespace vwr

using namespace vwr;

KOVVWR7_API WORD VWROLESETTEXT(HWND window, VWROLEOBJECT* o, LPSTR buffer) {
  if (!o) return 0;
  char current[VWROLE_CAPTION_SIZE] = {};
  if (window) {
    GetWindowText(window, current, sizeof current);
    if (AtomName(o->caption) != current) return 0;  // it shows another caption now
  }
  std::string fileName;
  if (VwrFILEINFO* r = o->info) {
    // One capital, then lower case: "NOTE.TXT" becomes "Note.txt".
    size_t n = strnlen(r->fileName, sizeof r->fileName - 1);
    AnsiLowerBuff(r->fileName, UINT(n));
    if (n) AnsiUpperBuff(r->fileName, 1);
    fileName.assign(r->fileName, n);
  }
  o->window = window;
  std::string caption;
  std::string item = AtomName(o->item);
  auto shortened = [&](const std::string& text) {
    return window ? LastComponent(text) : Compact(text);
  };
  if (o->link) {
    std::string source = shortened(AtomName(o->link));
    caption = item.empty() ? Format(Text(kStrLink), {fileName, source})
                           : Format(Text(kStrLinkItem), {fileName, source, item});
  } else if (o->className) {
    std::string cls = AtomName(o->className);
    char name[256] = {};
    LONG size = sizeof name;
    std::string description = cls + Text(kStrObjectSuffix);
    if (!cls.empty() && RegQueryValue(HKEY_CLASSES_ROOT, cls.c_str(), name, &size) == ERROR_SUCCESS)
      description = name;
    if (!item.empty() && o->shorten) item = shortened(item);
    caption = item.empty() ? Format(Text(kStrObject), {description, fileName})
                           : Format(Text(kStrObjectItem), {description, fileName, item});
  } else {
    switch (o->staticKind & 3) {
      case 1:
        caption = Format(Text(kStrBitmap), {fileName});
        break;
      case 2:
        caption = Format(Text(kStrMetafile), {fileName});
        break;
      default:  // 0, and 3, which names no kind: the window's own caption
        caption = current;
    }
  }
  if (caption.size() >= VWROLE_CAPTION_SIZE) caption.resize(VWROLE_CAPTION_SIZE - 1);
  if (window) SendMessage(window, VWRM_OLECAPTION, 0, LPARAM(caption.c_str()));
  if (buffer) CopyField(buffer, VWROLE_CAPTION_SIZE, caption.c_str());
  if (o->caption) GlobalDeleteAtom(o->caption);
  o->caption = 0;
  return 0;
}

KOVVWR7_API WORD VWROLETEMPFILEFROMSERVER(ATOM className, LPSTR buffer, WORD size) {
  if (!buffer || size == 0) return 0;
  std::memset(buffer, 0, size);
  std::string cls = AtomName(className);
  std::string ext;
  // The first extension key whose value is the class; keys that are no
  // sound extension are passed over.
  char key[64];
  for (DWORD i = 0; !cls.empty() && ext.empty() &&
                    RegEnumKey(HKEY_CLASSES_ROOT, i, key, sizeof key) == ERROR_SUCCESS;
       ++i) {
    if (key[0] != '.' || SafeExtension(key) != key) continue;
    char value[256] = {};
    LONG n = sizeof value;
    if (RegQueryValue(HKEY_CLASSES_ROOT, key, value, &n) == ERROR_SUCCESS &&
        lstrcmpi(value, cls.c_str()) == 0)
      ext = key;
  }
  if (ext.empty()) {
    bool found = false;
    std::string ini = IniPath(&found);
    char value[256] = {};
    GetPrivateProfileString(Text(kStrDefaultExtensions).c_str(), cls.c_str(), ".txt", value,
                            std::min<int>(size, sizeof value), ini.c_str());
    ext = SafeExtension(value);
    if (ext.empty()) ext = ".txt";  // a value that is no extension is not taken
  }
  NewTempFile(ext, buffer, size);
  return 0;
}

KOVVWR7_API WORD VWROLETEMPFILEFROMEXT(ATOM extension, LPSTR buffer) {
  if (!buffer) return 0;
  std::memset(buffer, 0, VWROLE_PATH_SIZE);
  NewTempFile(SafeExtension(AtomName(extension)), buffer, VWROLE_PATH_SIZE);
  return 0;
}

KOVVWR7_API WORD VWROLEPACKAGECHK(VWROLEOBJECT* o) {
  return PackageCheck(o, o && o->info ? &o->info->viox : nullptr);
}

KOVVWR7_API WORD VWREXTENDEDSERVICES(WORD, WORD service, WORD, LPVOID pointer) {
  using ConfigProc = int16_t (*)(int16_t);
  HINSTANCE krnl = GetModuleHandle("KOVKRNL7.DLL");
  switch (service) {
    case 0:
      if (pointer)
        *static_cast<FARPROC*>(pointer) =
            reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&VWRPARSERSELDLGPROC));
      return 0;
    case 1:
    case 2:
      if (krnl)
        if (auto call = ProcAs<ConfigProc>(
                GetProcAddress(krnl, service == 1 ? "KovKrnlConfigLoad" : "KovKrnlConfigUnload")))
          call(0);
      return kFailed;
    case 3:
      StreamWalk(static_cast<VWROLEOBJECT*>(pointer));
      return kFailed;
  }
  return kFailed;
}
