// The About box: the title, version, notice and the owner lines of the
// installation, through KOVGUI7.
#include <cstring>

#include "wbedit.h"

namespace {

constexpr int kOwnerInfoSize = 516;
constexpr int kOwnerUserAt = 146;
constexpr int kOwnerCompanyAt = 292;

// The owner-information block of the installation; zeros when it cannot be
// read.
void ReadOwnerBlock(char* block) { std::memset(block, 0, kOwnerInfoSize); }

}  // namespace

int about() {
  EditorState& a = App();
  char title[128], notice[256], credit[256];
  lstrcpyn(title, GetResString(a.titleId), sizeof(title));
  lstrcpyn(notice, GetResString(IDS_ABOUT_NOTICE), sizeof(notice));
  lstrcpyn(credit, GetResString(IDS_ABOUT_CREDIT), sizeof(credit));
  char owner[kOwnerInfoSize];
  ReadOwnerBlock(owner);
  // The two texts are read as zero-terminated: the block's last byte ends
  // them whatever the file held.
  owner[kOwnerInfoSize - 1] = 0;
  KOVABOUTINFO info;
  std::memset(&info, 0, sizeof(info));
  info.size = 58;
  info.owner = a.frame;
  info.instance = a.instance;
  info.icon = HICON(GetClassWord(a.frame, GCW_HICON));
  info.title = title;
  info.version = "7.00.0.0";
  info.notice = notice;
  info.user = owner + kOwnerUserAt;
  info.company = owner + kOwnerCompanyAt;
  info.furtherLine = a.basicMode ? credit : nullptr;
  KovGuiAboutBox(&info);
  return 1;
}
