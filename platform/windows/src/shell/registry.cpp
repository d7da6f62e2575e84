// The registration database: the key tree under HKEY_CLASSES_ROOT, kept in
// a text file of the session's Windows directory (win16/shell.h). Each call
// reads the file and each change rewrites it, so every task, and a later
// session on the same root, sees one database.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal/hooks.h"
#include "windows.h"

namespace {

constexpr const char* kFile = "C:\\WINDOWS\\REGDB.TXT";
constexpr const char* kTemp = "C:\\WINDOWS\\REGDB.TMP";
constexpr size_t kMaxFile = 4u << 20;  // a database is small; more is not ours
constexpr size_t kMaxPath = 1024;

struct Key {
  std::string path;  // full path from the root, as created
  std::string value;
};
using Database = std::vector<Key>;  // parents before their children

bool SameName(const std::string& a, const std::string& b) {
  return lstrcmpi(a.c_str(), b.c_str()) == 0;
}

// A key name: not empty, no control characters, no backslash.
bool GoodName(const std::string& n) {
  if (n.empty() || n.size() > 255) return false;
  for (unsigned char c : n)
    if (c < 32 || c == '\\') return false;
  return true;
}

// Reads the database; false when the file is there but is no database.
bool Load(Database* db) {
  db->clear();
  HFILE f = _lopen(kFile, OF_READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR) f = _lopen(kTemp, OF_READ | OF_SHARE_DENY_WRITE);  // a cut-off rewrite
  if (f == HFILE_ERROR) return true;                                       // empty database
  std::string text;
  char buf[4096];
  for (UINT n; (n = _lread(f, buf, sizeof buf)) != 0 && n != UINT(HFILE_ERROR);) {
    text.append(buf, n);
    if (text.size() > kMaxFile) {
      _lclose(f);
      return false;
    }
  }
  _lclose(f);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    Key k{line.substr(0, tab), win16::files::UnescapeField(line.substr(tab + 1))};
    // Every name of the path is sound and its parent came first.
    size_t slash = k.path.rfind('\\');
    std::string parent = slash == std::string::npos ? "" : k.path.substr(0, slash);
    if (!GoodName(slash == std::string::npos ? k.path : k.path.substr(slash + 1))) return false;
    bool found = parent.empty();
    for (const Key& e : *db) {
      if (SameName(e.path, k.path)) return false;
      if (!found && SameName(e.path, parent)) found = true;
    }
    if (!found) return false;
    db->push_back(std::move(k));
  }
  return true;
}

bool Save(const Database& db) {
  std::string text = "; registration database\r\n";
  for (const Key& k : db) text += k.path + "\t" + win16::files::EscapeField(k.value) + "\r\n";
  HFILE f = _lcreat(kTemp, 0);
  if (f == HFILE_ERROR) return false;
  bool ok = _lwrite(f, text.data(), UINT(text.size())) == UINT(text.size());
  ok = _lclose(f) == 0 && ok;
  if (ok) {
    DosDeleteFile(kFile);
    ok = DosRenameFile(kTemp, kFile) == 0;
  }
  if (!ok) DosDeleteFile(kTemp);
  return ok;
}

// Open keys: handle to the key's path ("" for the root).
struct Handles {
  std::mutex lock;
  std::map<HKEY, std::string> open;
  HKEY next = 0x100;
};
Handles& H() {
  static Handles h;
  return h;
}

bool PathOfHandle(HKEY key, std::string* path) {
  if (key == HKEY_CLASSES_ROOT) {
    path->clear();
    return true;
  }
  std::lock_guard<std::mutex> hold(H().lock);
  auto it = H().open.find(key);
  if (it == H().open.end()) return false;
  *path = it->second;
  return true;
}

// `base` joined with `sub`, every name checked; false for a bad name.
bool Join(const std::string& base, LPCSTR sub, std::vector<std::string>* names) {
  std::string rest = sub ? std::string(sub, strnlen(sub, kMaxPath + 1)) : "";
  if (rest.size() > kMaxPath) return false;
  std::string all = base.empty() ? rest : rest.empty() ? base : base + "\\" + rest;
  names->clear();
  if (all.empty()) return true;
  size_t at = 0;
  while (true) {
    size_t slash = all.find('\\', at);
    std::string n = all.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (!GoodName(n)) return false;
    names->push_back(n);
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return true;
}

// The index of the key named by `names` (-1 for the root, -2 when missing);
// with `create`, the missing keys are added.
long Find(Database& db, const std::vector<std::string>& names, bool create, bool* added) {
  long found = -1;
  std::string path;
  for (const std::string& n : names) {
    path = path.empty() ? n : path + "\\" + n;
    long at = -2;
    for (size_t i = 0; i < db.size(); ++i)
      if (SameName(db[i].path, path)) {
        at = long(i);
        path = db[i].path;  // keep the case it was created with
        break;
      }
    if (at == -2) {
      if (!create) return -2;
      db.push_back(Key{path, ""});
      at = long(db.size() - 1);
      *added = true;
    }
    found = at;
  }
  return found;
}

// Loads the database and finds (or with `create` makes) the key `subKey`
// of `key`: its index in *at (-1 the root); *names the path's names.
LONG Locate(HKEY key, LPCSTR subKey, bool create, Database* db, long* at, bool* added,
            std::vector<std::string>* names) {
  std::string base;
  if (!PathOfHandle(key, &base) || !Join(base, subKey, names)) return ERROR_BADKEY;
  if (!Load(db)) return ERROR_BADDB;
  *added = false;
  *at = Find(*db, *names, create, added);
  return *at == -2 ? ERROR_BADKEY : ERROR_SUCCESS;
}

LONG OpenOrCreate(HKEY key, LPCSTR subKey, HKEY* result, bool create) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = 0;
  Database db;
  long at = 0;
  bool added = false;
  std::vector<std::string> names;
  if (LONG e = Locate(key, subKey, create, &db, &at, &added, &names)) return e;
  if (added && !Save(db)) return ERROR_CANTWRITE;
  std::lock_guard<std::mutex> hold(H().lock);
  if (H().open.size() >= 4096) return ERROR_OUTOFMEMORY;
  while (H().open.count(H().next) || H().next < 0x100) ++H().next;
  HKEY h = H().next++;
  H().open[h] = at < 0 ? "" : db[size_t(at)].path;
  *result = h;
  return ERROR_SUCCESS;
}

}  // namespace

namespace win16::shell {
void RegistryOnSessionEnded() {
  std::lock_guard<std::mutex> hold(H().lock);
  H().open.clear();
}
}  // namespace win16::shell

LONG WINAPI RegOpenKey(HKEY key, LPCSTR subKey, HKEY* result) {
  return OpenOrCreate(key, subKey, result, false);
}

LONG WINAPI RegCreateKey(HKEY key, LPCSTR subKey, HKEY* result) {
  return OpenOrCreate(key, subKey, result, true);
}

LONG WINAPI RegCloseKey(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> hold(H().lock);
  return H().open.erase(key) ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG WINAPI RegEnumKey(HKEY key, DWORD index, LPSTR buffer, DWORD size) {
  std::string base;
  if (!PathOfHandle(key, &base)) return ERROR_BADKEY;
  if (!buffer || size == 0) return ERROR_INVALID_PARAMETER;
  Database db;
  if (!Load(&db)) return ERROR_BADDB;
  std::vector<std::string> names;
  Join(base, nullptr, &names);
  bool added = false;
  if (Find(db, names, false, &added) == -2) return ERROR_BADKEY;  // deleted meanwhile
  DWORD n = 0;
  for (const Key& k : db) {
    size_t slash = k.path.rfind('\\');
    std::string parent = slash == std::string::npos ? "" : k.path.substr(0, slash);
    if (!SameName(parent, base)) continue;
    if (n++ != index) continue;
    std::string name = slash == std::string::npos ? k.path : k.path.substr(slash + 1);
    size_t c = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), c);
    buffer[c] = 0;
    return ERROR_SUCCESS;
  }
  return ERROR_NO_MORE_ITEMS;
}

LONG WINAPI RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  Database db;
  long at = 0;
  bool added = false;
  std::vector<std::string> names;
  if (LONG e = Locate(key, subKey, false, &db, &at, &added, &names)) return e;
  std::string text = at < 0 ? "" : db[size_t(at)].value;
  if (!value) {
    *size = LONG(text.size() + 1);
    return ERROR_SUCCESS;
  }
  if (*size <= 0) return ERROR_INVALID_PARAMETER;
  size_t c = std::min<size_t>(text.size(), size_t(*size) - 1);
  std::memcpy(value, text.data(), c);
  value[c] = 0;
  *size = LONG(c + 1);
  return ERROR_SUCCESS;
}

LONG WINAPI RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  std::string base;
  std::vector<std::string> names;
  if (!PathOfHandle(key, &base) || !Join(base, subKey, &names)) return ERROR_BADKEY;
  if (names.empty()) return ERROR_BADKEY;  // the root holds no value
  Database db;
  long at = 0;
  bool added = false;
  if (LONG e = Locate(key, subKey, true, &db, &at, &added, &names)) return e;
  db[size_t(at)].value.assign(data, strnlen(data, 64 * 1024));
  return Save(db) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}
