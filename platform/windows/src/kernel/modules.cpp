// Modules and the loader: session modules are ELF shared objects named by
// their Windows file names; programs export WinMain, every module an export
// table (win16/module.h). Load-time imports (DT_NEEDED entries that name
// session files) load first, through the session's search, so that the
// dynamic linker then binds them to the copies already loaded.

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/handle_table.h"
#include "common/settings.h"
#include "internal/hooks.h"
#include "kernel/builtin_modules.h"
#include "kernel/elf_file.h"
#include "kernel/kernel_internal.h"
#include "res/format.h"
#include "win16/files.h"
#include "win16/kernel.h"
#include "win16/module.h"
#include "win16/testing.h"

namespace win16::kernel {
namespace {

enum class Kind { Library, Program, Builtin };

// Longest module or program name taken; a longer one fails rather than
// being cut short into another file's name.
constexpr size_t kMaxName = 127;

// The caller's name, or empty when it is none or too long.
std::string BoundedName(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name)) return {};
  size_t n = strnlen(name, kMaxName + 1);
  return n > kMaxName ? std::string() : std::string(name, n);
}

// One table holds modules and program instances. A library's instance
// handle is its module handle.
struct Entry {
  bool isInstance = false;
  // module
  Kind kind = Kind::Library;
  std::string name;      // module name: file name without extension, upper case
  std::string fileName;  // upper case, with extension
  std::string dosPath;
  std::string hostPath;  // empty for code already in the process
  bool adopted = false;  // mapped in the process before the session asked for it
  void* dl = nullptr;
  const Win16ExportTable* exports = nullptr;
  const BuiltinName* builtin = nullptr;
  size_t builtinCount = 0;
  const uint8_t* resources = nullptr;
  size_t resourceSize = 0;
  int usage = 0;
  std::vector<HMODULE> imports;      // one usage held on each
  std::vector<HINSTANCE> instances;  // live program instances, oldest first
  bool firstInstanceUsedDl = false;  // later instances get private copies
  // instance
  HMODULE module = 0;
  void* instanceDl = nullptr;  // own copy of a program (or the module's dl)
  const Win16ExportTable* instanceExports = nullptr;
  HTASK task = 0;
};

HandleTable<Entry>& Table() {
  static HandleTable<Entry> t(2, 0x101);
  return t;
}

Entry* GetModule(HMODULE h) {
  Entry* e = Table().Get(h);
  return (e && !e->isInstance) ? e : nullptr;
}

bool EndsWithI(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && UpperAscii(s.substr(s.size() - n)) == suffix;
}

// File name part of a DOS path.
std::string BaseName(const std::string& path) {
  size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string DirName(const std::string& path) {
  size_t p = path.find_last_of('\\');
  return p == std::string::npos ? std::string() : path.substr(0, p);
}

std::string StripExtension(const std::string& file) {
  size_t p = file.rfind('.');
  return p == std::string::npos ? file : file.substr(0, p);
}

bool HasExtension(const std::string& file) { return file.find('.') != std::string::npos; }

// The object that defines a symbol must be `handle` itself, not one of the
// libraries it depends on.
void* OwnSymbol(void* handle, const char* name) {
  if (!handle) return nullptr;
  void* sym = dlsym(handle, name);
  if (!sym) return nullptr;
  struct link_map* own = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 || !own) return nullptr;
  Dl_info info;
  struct link_map* where = nullptr;
  if (!dladdr1(sym, &info, reinterpret_cast<void**>(&where), RTLD_DL_LINKMAP) || where != own)
    return nullptr;
  return sym;
}

const Win16ExportTable* ExportsOf(void* handle) {
  auto* t = static_cast<const Win16ExportTable*>(OwnSymbol(handle, "win16_exports"));
  return (t && t->magic == WIN16_EXPORTS_MAGIC && t->entries) ? t : nullptr;
}

// ---- ELF imports --------------------------------------------------------

// DT_NEEDED names of an ELF file; false when it is no 64-bit ELF shared
// object. Every offset and size read from the file is checked.
bool ReadImports(const std::string& hostPath, std::vector<std::string>* needed) {
  std::string data;  // a regular file only: a FIFO would block the session
  if (!files::ReadRegularFile(hostPath, size_t(512) << 20, &data)) return false;
  std::vector<ElfSection> sections;
  if (!ReadElfSections(data, &sections)) return false;
  for (const ElfSection& dyn : sections) {
    if (dyn.type != SHT_DYNAMIC) continue;
    if (dyn.link >= sections.size()) return false;
    const ElfSection& str = sections[dyn.link];
    if (str.type != SHT_STRTAB) return false;
    for (uint64_t off = 0; off + sizeof(Elf64_Dyn) <= dyn.size; off += sizeof(Elf64_Dyn)) {
      Elf64_Dyn d;
      std::memcpy(&d, data.data() + dyn.offset + off, sizeof d);
      if (d.d_tag == DT_NULL) break;
      if (d.d_tag != DT_NEEDED) continue;
      uint64_t at = d.d_un.d_val;
      if (at >= str.size) return false;
      const char* s = data.data() + str.offset + at;
      size_t len = strnlen(s, size_t(str.size - at));
      if (len == size_t(str.size - at)) return false;
      needed->emplace_back(s, len);
    }
    return true;
  }
  return true;  // no dynamic section: no imports
}

bool IsSessionModuleName(const std::string& name) {
  return EndsWithI(name, ".DLL") || EndsWithI(name, ".EXE") || EndsWithI(name, ".QNL") ||
         EndsWithI(name, ".DRV");
}

// ---- search ------------------------------------------------------------

bool HostFileExists(const std::string& host) {
  struct stat st;
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string CurrentProgramDir() {
  HTASK task = sched::CurrentTask();
  if (!task) return {};
  return DirName(ModuleDosPath(sched::TaskModule(task)));
}

struct Found {
  std::string dosPath;
  std::string hostPath;
};

// Finds a module file: a name with a path is taken as it is (relative to
// the current directory); a bare name is searched in the current directory,
// the Windows directory, the system directory, the current program's
// directory, then PATH.
bool SearchModule(const std::string& name, Found* found) {
  auto tryDos = [&](const std::string& dos) {
    char full[128] = {};
    if (DosFullPath(dos.c_str(), full, sizeof full) != 0) return false;
    std::string host = files::DosToHostPath(full);
    if (!HostFileExists(host)) return false;
    std::string canonical = files::HostToDosPath(host);
    found->dosPath = canonical.empty() ? std::string(full) : canonical;
    found->hostPath = host;
    return true;
  };
  if (name.find_first_of("\\/:") != std::string::npos) return tryDos(name);
  std::vector<std::string> dirs;
  dirs.push_back("");  // current directory
  dirs.push_back("C:\\WINDOWS");
  dirs.push_back("C:\\WINDOWS\\SYSTEM");
  std::string programDir = CurrentProgramDir();
  if (!programDir.empty()) dirs.push_back(programDir);
  std::string path = SessionEnvironment("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (!dir.empty()) dirs.push_back(dir);
    start = end + 1;
  }
  for (const std::string& dir : dirs) {
    std::string dos = dir.empty() ? name : (dir.back() == '\\' ? dir + name : dir + "\\" + name);
    if (tryDos(dos)) return true;
  }
  return false;
}

// ---- registry ------------------------------------------------------------

void EnsureBuiltins() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const BuiltinTable& b : BuiltinTables()) {
    auto e = std::make_unique<Entry>();
    e->kind = Kind::Builtin;
    e->name = b.name;
    e->fileName = b.fileName;
    e->dosPath = std::string("C:\\WINDOWS\\SYSTEM\\") + b.fileName;
    e->builtin = b.names;
    e->builtinCount = b.count;
    e->usage = 1;
    Table().Add(std::move(e));
  }
}

// A loaded module by module name or file name (any case; a path is
// ignored).
HMODULE FindLoaded(const std::string& requested) {
  EnsureBuiltins();
  std::string file = UpperAscii(BaseName(requested));
  // The module name is the file's base name: "USER", "USER.DLL" and
  // "USER.EXE" all name the USER module.
  std::string name = StripExtension(file);
  HMODULE found = 0;
  Table().ForEach([&](uint16_t h, Entry& e) {
    if (!found && !e.isInstance && (e.fileName == file || e.name == name)) found = h;
  });
  return found;
}

// Libraries mapped in the process whose LibMain refused them: a query
// (GetModuleHandle) does not take them up again; only a new LoadLibrary
// tries, as a fresh load would.
std::set<std::string>& RefusedAdoptions() {
  static std::set<std::string> refused;
  return refused;
}

bool StartLibrary(HMODULE h);

// A library already mapped in the process under its Windows name (a test
// program links it) becomes a session module without a second copy, and
// starts as a library the loader maps does. 0 when it is not mapped (or is
// not taken up by a query after a refusal), LOADERR_LIBMAIN when LibMain
// refuses it.
HMODULE Adopt(const std::string& requested, bool query) {
  std::string file = UpperAscii(BaseName(requested));
  if (!HasExtension(file)) file += ".DLL";
  if (query && RefusedAdoptions().count(file)) return 0;
  void* dl = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!dl) return 0;
  auto e = std::make_unique<Entry>();
  e->kind = Kind::Library;
  e->name = StripExtension(file);
  e->fileName = file;
  Found f;
  e->dosPath = SearchModule(file, &f) ? f.dosPath : ProgramFolder() + "\\" + file;
  e->adopted = true;
  e->dl = dl;
  e->exports = ExportsOf(dl);
  e->usage = 1;  // the process's own reference; never released
  HMODULE h = Table().Add(std::move(e));
  if (!h) {
    dlclose(dl);
    return 0;
  }
  if (!StartLibrary(h)) {
    // The table's reference to the mapping goes; the process keeps its own.
    if (std::unique_ptr<Entry> gone = Table().Remove(h)) dlclose(gone->dl);
    RefusedAdoptions().insert(file);
    return LOADERR_LIBMAIN;
  }
  RefusedAdoptions().erase(file);
  return h;
}

void ReleaseModule(HMODULE h);

void ReleaseImports(std::vector<HMODULE>& imports) {
  for (auto it = imports.rbegin(); it != imports.rend(); ++it) ReleaseModule(*it);
  imports.clear();
}

const Win16Export* FindExport(const Win16ExportTable* t, LPCSTR name) {
  if (!t) return nullptr;
  std::string upper = IS_INTRESOURCE(name) ? std::string() : UpperAscii(name);
  auto ordinal = IS_INTRESOURCE(name) ? uint16_t(reinterpret_cast<uintptr_t>(name)) : uint16_t(0);
  for (uint32_t i = 0; i < t->count; ++i) {
    const Win16Export& x = t->entries[i];
    if (ordinal ? x.ordinal == ordinal : (x.name && UpperAscii(x.name) == upper)) return &x;
  }
  return nullptr;
}

// Runs a library's LibMain, found as GetProcAddress finds it (by name in
// any case), once, with (instance, data segment 0, heap size 0, no command
// line). False when it answers 0; a library without LibMain starts as it
// is.
bool StartLibrary(HMODULE h) {
  FARPROC f = GetProcAddress(h, "LibMain");
  if (!f) return true;
  auto libMain = reinterpret_cast<LIBMAINPROC>(reinterpret_cast<void (*)()>(f));
  return libMain(h, 0, 0, nullptr) != 0;
}

// Removes a module from the table, unmaps it and drops its imports.
void Unload(HMODULE h) {
  std::unique_ptr<Entry> gone = Table().Remove(h);
  if (!gone) return;
  // The blocks it owns go with it.
  FreeModuleMemory(h);
  if (gone->dl) dlclose(gone->dl);
  ReleaseImports(gone->imports);
}

void ReleaseModule(HMODULE h) {
  Entry* e = GetModule(h);
  if (!e || e->kind == Kind::Builtin) return;
  if (e->usage > 0) --e->usage;
  if (e->usage > 0 || e->adopted) return;
  if (e->kind == Kind::Library) {
    const Win16Export* wep = FindExport(e->exports, "WEP");
    if (wep && wep->function) reinterpret_cast<int (*)(int)>(wep->function)(0);
  }
  Unload(h);
}

HINSTANCE LoadLibraryImpl(const std::string& requested, std::set<std::string>& loading);

// Loads a module file and its imports; returns the module or an error
// below 32. The new module has a usage of 1.
HMODULE LoadFile(const Found& f, bool program, std::set<std::string>& loading) {
  std::string file = UpperAscii(BaseName(f.dosPath));
  std::vector<std::string> needed;
  if (!ReadImports(f.hostPath, &needed)) return LOADERR_INVALIDFORMAT;
  loading.insert(StripExtension(file));
  std::vector<HMODULE> imports;
  for (const std::string& n : needed) {
    if (!IsSessionModuleName(n)) continue;
    if (loading.count(UpperAscii(StripExtension(BaseName(n))))) continue;  // a cycle
    HINSTANCE h = LoadLibraryImpl(n, loading);
    if (h < 32) {
      ReleaseImports(imports);
      loading.erase(StripExtension(file));
      return h;
    }
    imports.push_back(h);
  }
  loading.erase(StripExtension(file));
  void* dl = dlopen(f.hostPath.c_str(), RTLD_NOW | (program ? RTLD_LOCAL : RTLD_GLOBAL));
  if (!dl) {
    std::fprintf(stderr, "win16: cannot load %s: %s\n", f.dosPath.c_str(), dlerror());
    ReleaseImports(imports);
    return LOADERR_INVALIDFORMAT;
  }
  auto e = std::make_unique<Entry>();
  e->kind = program ? Kind::Program : Kind::Library;
  e->name = StripExtension(file);
  e->fileName = file;
  e->dosPath = f.dosPath;
  e->hostPath = f.hostPath;
  e->dl = dl;
  e->exports = ExportsOf(dl);
  e->usage = program ? 0 : 1;
  std::vector<HMODULE> held = imports;
  e->imports = std::move(imports);
  HMODULE h = Table().Add(std::move(e));
  if (!h) {
    dlclose(dl);
    ReleaseImports(held);
    return LOADERR_OUTOFMEMORY;
  }
  // A damaged resource section would only show as empty texts and failed
  // dialogs later; say so now.
  const uint8_t* blob = nullptr;
  size_t blobSize = 0;
  std::vector<resfmt::Entry> index;
  if (ModuleResources(h, &blob, &blobSize) && !resfmt::ParseIndex(blob, blobSize, &index))
    std::fprintf(stderr, "win16: %s: its resource section is damaged\n", f.dosPath.c_str());
  // Its imports have started; it starts before its loader returns. A
  // refusal unloads it (no WEP: it never started) and releases its imports.
  if (!program && !StartLibrary(h)) {
    Unload(h);
    return LOADERR_LIBMAIN;
  }
  return h;
}

HINSTANCE LoadLibraryImpl(const std::string& requested, std::set<std::string>& loading) {
  if (requested.empty() || requested.size() > kMaxName) return LOADERR_FILENOTFOUND;
  std::string name = requested;
  if (!HasExtension(BaseName(name))) name += ".DLL";
  if (HMODULE h = FindLoaded(name)) {
    ++GetModule(h)->usage;
    return h;
  }
  // A library the process holds is never mapped a second time from a file.
  if (HMODULE h = Adopt(name, false); h >= 32) {
    ++GetModule(h)->usage;
    return h;
  } else if (h == LOADERR_LIBMAIN) {
    return h;
  }
  Found f;
  if (!SearchModule(name, &f)) return LOADERR_FILENOTFOUND;
  // The file found may carry another module's name already loaded.
  if (HMODULE h = FindLoaded(BaseName(f.dosPath))) {
    ++GetModule(h)->usage;
    return h;
  }
  return LoadFile(f, false, loading);
}

// A built-in function is looked up by its linker name, so that one that
// no area defines yet is simply absent.
const BuiltinName* FindBuiltin(const Entry& e, LPCSTR name, FARPROC* function) {
  std::string upper = IS_INTRESOURCE(name) ? std::string() : UpperAscii(name);
  for (size_t i = 0; i < e.builtinCount; ++i) {
    const BuiltinName& x = e.builtin[i];
    if (IS_INTRESOURCE(name) ? (i + 1 == reinterpret_cast<uintptr_t>(name))
                             : (x.name[0] && UpperAscii(x.name) == upper)) {
      void* sym = x.linkName[0] ? dlsym(RTLD_DEFAULT, x.linkName) : nullptr;
      if (!sym) return nullptr;
      if (function) *function = reinterpret_cast<FARPROC>(sym);
      return &x;
    }
  }
  return nullptr;
}

// Module entry and the export table that serves an instance or module.
Entry* Resolve(HINSTANCE h, const Win16ExportTable** exports, void** dl) {
  Entry* e = Table().Get(h);
  if (!e) return nullptr;
  if (e->isInstance) {
    Entry* m = GetModule(e->module);
    if (!m) return nullptr;
    *exports = e->instanceExports ? e->instanceExports : m->exports;
    *dl = e->instanceDl ? e->instanceDl : m->dl;
    return m;
  }
  *exports = e->exports;
  *dl = e->dl;
  return e;
}

HINSTANCE NewInstance(HMODULE module, HINSTANCE* prev) {
  Entry* m = GetModule(module);
  auto inst = std::make_unique<Entry>();
  inst->isInstance = true;
  inst->module = module;
  *prev = m->instances.empty() ? 0 : m->instances.front();
  HINSTANCE h = Table().Add(std::move(inst));
  if (!h) return 0;
  m = GetModule(module);
  m->instances.push_back(h);
  ++m->usage;
  return h;
}

void DropModuleIfUnused(HMODULE module) {
  Entry* m = GetModule(module);
  if (m && m->kind == Kind::Program && m->instances.empty()) Unload(module);
}

void DropInstance(HINSTANCE instance) {
  Entry* e = Table().Get(instance);
  if (!e || !e->isInstance) return;
  std::unique_ptr<Entry> inst = Table().Remove(instance);
  if (Entry* m = GetModule(inst->module)) {
    std::erase(m->instances, instance);
    if (m->usage > 0) --m->usage;
    if (inst->instanceDl && inst->instanceDl != m->dl) dlclose(inst->instanceDl);
  }
  DropModuleIfUnused(inst->module);
}

// A private host copy of a program file, so that the dynamic linker maps
// fresh globals for a second instance. Each copy has a folder of its own,
// removed with it as soon as the copy is mapped (the mapping outlives the
// name), so nothing is left behind even when the process dies.
std::string PrivateCopy(const std::string& hostPath, const std::string& fileName) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/win16-instance-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return {};
  std::string target = std::string(buf.data()) + "/" + fileName;
  std::error_code ec;
  std::filesystem::copy_file(hostPath, target, std::filesystem::copy_options::overwrite_existing,
                             ec);
  if (ec) {
    ::rmdir(buf.data());
    return {};
  }
  return target;
}

void RemoveCopy(const std::string& copy) {
  if (copy.empty()) return;
  ::unlink(copy.c_str());
  ::rmdir(std::filesystem::path(copy).parent_path().c_str());
}

using WinMainFn = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

// Loads (or reuses) a program module and makes an instance of it; starts
// its task. Returns the instance or an error below 32.
HINSTANCE Exec(const std::string& program, const std::string& tail, uint16_t show, HTASK* task) {
  if (program.empty() || program.size() > kMaxName) return LOADERR_FILENOTFOUND;
  std::string name = program;
  if (!HasExtension(BaseName(name))) name += ".EXE";
  std::set<std::string> loading;
  HMODULE module = FindLoaded(name);
  Entry* m = module ? GetModule(module) : nullptr;
  if (m && (m->kind != Kind::Program || m->hostPath.empty())) return LOADERR_INVALIDFORMAT;
  if (!m) {
    Found f;
    if (!SearchModule(name, &f)) return LOADERR_FILENOTFOUND;
    module = FindLoaded(BaseName(f.dosPath));
    m = module ? GetModule(module) : nullptr;
    if (m && (m->kind != Kind::Program || m->hostPath.empty())) return LOADERR_INVALIDFORMAT;
    if (!m) {
      HMODULE h = LoadFile(f, true, loading);
      if (h < 32) return h;
      module = h;
      m = GetModule(module);
    }
  }
  void* dl = nullptr;
  if (!m->firstInstanceUsedDl) {
    dl = m->dl;
  } else {
    std::string copy = PrivateCopy(m->hostPath, m->fileName);
    if (!copy.empty()) dl = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    RemoveCopy(copy);
    if (!dl) {
      DropModuleIfUnused(module);
      return LOADERR_OUTOFMEMORY;
    }
  }
  auto winMain = reinterpret_cast<WinMainFn>(OwnSymbol(dl, "WinMain"));
  if (!winMain) {
    if (dl != m->dl) dlclose(dl);
    DropModuleIfUnused(module);
    return LOADERR_INVALIDFORMAT;
  }
  HINSTANCE prev = 0;
  HINSTANCE instance = NewInstance(module, &prev);
  m = GetModule(module);
  if (!instance) {
    if (dl != m->dl) dlclose(dl);
    DropModuleIfUnused(module);
    return LOADERR_OUTOFMEMORY;
  }
  m->firstInstanceUsedDl = true;
  Entry* inst = Table().Get(instance);
  inst->instanceDl = dl;
  inst->instanceExports = ExportsOf(dl);
  sched::TaskStart start;
  start.module = module;
  start.instance = instance;
  start.prevInstance = prev;
  start.commandLine = tail;
  start.showCommand = show;
  start.entry = [winMain](HINSTANCE i, HINSTANCE p, char* c, int s) { return winMain(i, p, c, s); };
  HTASK t = sched::CreateTask(std::move(start));
  if (!t) {
    DropInstance(instance);
    return LOADERR_OUTOFMEMORY;
  }
  if (Entry* again = Table().Get(instance)) again->task = t;
  if (task) *task = t;
  return instance;
}

// Splits a command line into the program token and its tail.
void SplitCommandLine(const std::string& line, std::string* program, std::string* tail) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) {
    program->clear();
    tail->clear();
    return;
  }
  size_t end = line.find_first_of(" \t", i);
  *program = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
  size_t rest = end == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", end);
  *tail = rest == std::string::npos ? std::string() : line.substr(rest);
}

}  // namespace

// ---- hooks ---------------------------------------------------------------

void OnTaskEnded(HTASK task) {
  HINSTANCE instance = sched::TaskInstance(task);
  HMODULE module = ModuleOfInstance(instance);
  bool last = false;
  if (Entry* m = GetModule(module)) {
    last = m->instances.size() == 1 && m->instances.front() == instance;
  }
  FreeTaskMemory(task, last ? module : 0, instance);
  FreeInstanceAtoms(instance);
  ForgetTaskMode(task);
  DropInstance(instance);
}

bool ModuleCanOwnMemory(HMODULE module) {
  Entry* m = GetModule(module);
  return m && m->kind != Kind::Builtin;
}

bool ModuleResources(HINSTANCE instance, const uint8_t** data, size_t* size) {
  const Win16ExportTable* exports = nullptr;
  void* dl = nullptr;
  Entry* m = Resolve(instance, &exports, &dl);
  if (!m) return false;
  if (m->resources) {
    *data = m->resources;
    *size = m->resourceSize;
    return true;
  }
  if (!dl) return false;
  auto* blob = static_cast<const uint8_t*>(OwnSymbol(dl, "win16_resources"));
  auto* blobSize = static_cast<const unsigned int*>(OwnSymbol(dl, "win16_resources_size"));
  if (!blob || !blobSize) return false;
  *data = blob;
  *size = *blobSize;
  return true;
}

std::string ModuleDosPath(HMODULE module) {
  const Win16ExportTable* exports = nullptr;
  void* dl = nullptr;
  Entry* m = Resolve(module, &exports, &dl);
  return m ? m->dosPath : std::string();
}

HMODULE ModuleOfInstance(HINSTANCE instance) {
  Entry* e = Table().Get(instance);
  if (!e) return 0;
  return e->isInstance ? e->module : instance;
}

HMODULE RegisterProgramModule(const std::string& name, const std::string& dosPath,
                              const uint8_t* resources, size_t size, HINSTANCE* instance,
                              HINSTANCE* prevInstance) {
  EnsureBuiltins();
  std::string upper = UpperAscii(StripExtension(BaseName(name)));
  if (upper.empty()) return 0;
  HMODULE module = 0;
  Table().ForEach([&](uint16_t h, Entry& e) {
    if (!module && !e.isInstance && e.kind == Kind::Program && e.name == upper) module = h;
  });
  if (!module) {
    auto e = std::make_unique<Entry>();
    e->kind = Kind::Program;
    e->name = upper;
    e->fileName = UpperAscii(BaseName(dosPath.empty() ? upper + ".EXE" : dosPath));
    e->dosPath = dosPath.empty() ? ProgramFolder() + "\\" + e->fileName : UpperAscii(dosPath);
    module = Table().Add(std::move(e));
    if (!module) return 0;
  }
  Entry* m = GetModule(module);
  if (resources) {
    m->resources = resources;
    m->resourceSize = size;
  }
  HINSTANCE prev = 0;
  HINSTANCE inst = NewInstance(module, &prev);
  if (!inst) {
    DropModuleIfUnused(module);
    return 0;
  }
  if (instance) *instance = inst;
  if (prevInstance) *prevInstance = prev;
  return module;
}

HTASK StartProgram(const std::string& dosPath, const std::string& commandLine,
                   uint16_t showCommand) {
  HTASK task = 0;
  HINSTANCE h = Exec(dosPath, commandLine, showCommand, &task);
  if (h < 32) return 0;
  testing::LogEvent("winexec", commandLine.empty() ? dosPath : dosPath + " " + commandLine);
  return task;
}

const char* ExportSignature(HINSTANCE module, LPCSTR name) {
  const Win16ExportTable* exports = nullptr;
  void* dl = nullptr;
  Entry* m = Resolve(module, &exports, &dl);
  if (!m || !name) return nullptr;
  if (m->kind == Kind::Builtin) {
    const BuiltinName* x = FindBuiltin(*m, name, nullptr);
    return x ? x->signature : nullptr;
  }
  const Win16Export* x = FindExport(exports, name);
  return x ? x->signature : nullptr;
}

}  // namespace win16::kernel

using namespace win16;
using namespace win16::kernel;

HINSTANCE LoadLibrary(LPCSTR name) {
  if (win16::ShouldFail("LoadLibrary")) return LOADERR_FILENOTFOUND;
  std::set<std::string> loading;
  return LoadLibraryImpl(BoundedName(name), loading);
}

void FreeLibrary(HINSTANCE library) { ReleaseModule(ModuleOfInstance(library)); }

FARPROC GetProcAddress(HINSTANCE module, LPCSTR name) {
  const Win16ExportTable* exports = nullptr;
  void* dl = nullptr;
  if (!name) return nullptr;
  Entry* m = Resolve(module, &exports, &dl);
  if (!m) return nullptr;
  if (m->kind == Kind::Builtin) {
    FARPROC f = nullptr;
    return FindBuiltin(*m, name, &f) ? f : nullptr;
  }
  if (const Win16Export* x = FindExport(exports, name))
    return reinterpret_cast<FARPROC>(x->function);
  // A module without a table still finds its exact C names.
  if (!exports && !IS_INTRESOURCE(name) && dl)
    return reinterpret_cast<FARPROC>(OwnSymbol(dl, name));
  return nullptr;
}

const char* GetProcSignature(HINSTANCE module, LPCSTR name) {
  return ExportSignature(module, name);
}

HMODULE GetModuleHandle(LPCSTR name) {
  if (!name) return 0;
  if (IS_INTRESOURCE(name)) return ModuleOfInstance(HINSTANCE(reinterpret_cast<uintptr_t>(name)));
  std::string n = BoundedName(name);
  if (n.empty()) return 0;
  if (HMODULE h = FindLoaded(n)) return h;
  HMODULE h = Adopt(n, true);
  return h >= 32 ? h : 0;
}

int16_t GetModuleUsage(HINSTANCE module) {
  Entry* m = GetModule(ModuleOfInstance(module));
  return m ? int16_t(m->usage) : 0;
}

int16_t GetModuleFileName(HINSTANCE module, LPSTR buffer, int16_t size) {
  if (!buffer || size <= 0) return 0;
  if (!module && sched::CurrentTask()) module = sched::TaskModule(sched::CurrentTask());
  std::string path = ModuleDosPath(module);
  if (path.empty()) {
    buffer[0] = '\0';
    return 0;
  }
  size_t n = std::min(path.size(), size_t(size) - 1);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return int16_t(n);
}

UINT WinExec(LPCSTR commandLine, UINT show) {
  if (!commandLine) return LOADERR_FILENOTFOUND;
  std::string line(commandLine, strnlen(commandLine, 256));
  std::string program, tail;
  SplitCommandLine(line, &program, &tail);
  if (program.empty()) return LOADERR_FILENOTFOUND;
  testing::LogEvent("winexec", line);
  return Exec(program, tail, uint16_t(show), nullptr);
}

HINSTANCE LoadModule(LPCSTR program, LPVOID parameters) {
  std::string name = BoundedName(program);
  if (name.empty()) return LOADERR_FILENOTFOUND;
  std::string tail;
  uint16_t show = SW_SHOWNORMAL;
  if (parameters) {
    const auto* p = static_cast<const LOADPARMS*>(parameters);
    if (p->lpszCmdLine) {
      auto len = uint8_t(p->lpszCmdLine[0]);
      tail.assign(p->lpszCmdLine + 1, strnlen(p->lpszCmdLine + 1, len));
      while (!tail.empty() && (tail.back() == '\r' || tail.back() == '\n')) tail.pop_back();
      size_t first = tail.find_first_not_of(' ');
      tail = first == std::string::npos ? std::string() : tail.substr(first);
    }
    if (p->lpShow && p->lpShow[0] >= 2) show = uint16_t(p->lpShow[1]);
  }
  testing::LogEvent("winexec", tail.empty() ? name : name + " " + tail);
  return Exec(name, tail, show, nullptr);
}

void FreeModule(HINSTANCE module) { FreeLibrary(module); }
