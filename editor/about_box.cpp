// The About box: the title, version, notice and the owner lines of the
// installation, through KOVGUI7.
#include <cstring>

#include "wbedit.h"

namespace {

// The owner record of the installation, from the owner library's file;
// empty texts when it is not loaded or holds none.
void ReadOwnerBlock(KOVOWNERINFO* info) {
  std::memset(info, 0, sizeof(*info));
  HMODULE owner = GetModuleHandle("qwin2.dll");
  if (owner == 0) return;
  char path[MAX_PATHNAME + 48];
  int16_t len = GetModuleFileName(owner, path, sizeof(path));
  if (len <= 0 || size_t(len) >= sizeof(path)) return;
  path[len] = 0;
  OemToAnsi(path, path);
  KovUtilReadOwnerInfo(path, info);
}

}  // namespace

int about() {
  EditorState& a = App();
  char title[128], notice[256], credit[256];
  lstrcpyn(title, GetResString(a.titleId), sizeof(title));
  lstrcpyn(notice, GetResString(IDS_ABOUT_NOTICE), sizeof(notice));
  lstrcpyn(credit, GetResString(IDS_ABOUT_CREDIT), sizeof(credit));
  KOVOWNERINFO owner;
  ReadOwnerBlock(&owner);
  KOVABOUTINFO info;
  std::memset(&info, 0, sizeof(info));
  info.size = 58;
  info.owner = a.frame;
  info.instance = a.instance;
  info.icon = HICON(GetClassWord(a.frame, GCW_HICON));
  info.title = title;
  info.version = "7.00.0.0";
  info.notice = notice;
  info.user = owner.userName;
  info.company = owner.companyName;
  info.furtherLine = a.basicMode ? credit : nullptr;
  KovGuiAboutBox(&info);
  return 1;
}
