// Resources of a module file that is not loaded: its resource section,
// read from the file and looked up through the validating index reader.
#include <string>

#include "internal/hooks.h"
#include "res/res_internal.h"
#include "windows.h"

bool win16::ReadModuleFileResource(LPCSTR path, LPCSTR type, LPCSTR name,
                                   std::vector<uint8_t>* data) {
  if (!path || !data) return false;
  data->clear();
  OFSTRUCT of{};
  if (OpenFile(path, &of, OF_EXIST) == HFILE_ERROR) return false;
  of.szPathName[sizeof(of.szPathName) - 1] = 0;
  std::string host = files::DosToHostPath(of.szPathName);
  std::string section;
  if (host.empty() || !kernel::ReadModuleFileSection(host, ".win16res", &section)) return false;
  res::Found found;
  if (!res::FindInBlob(reinterpret_cast<const uint8_t*>(section.data()), section.size(), type, name,
                       &found))
    return false;
  data->assign(found.data, found.data + found.size);
  return true;
}
