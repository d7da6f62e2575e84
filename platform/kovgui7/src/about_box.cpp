// The about box: a modal dialog of static texts from the descriptor.
#include <algorithm>
#include <vector>

#include "internal.h"
#include "win16/dialog_template.h"

namespace kovgui {
namespace {

constexpr WORD kIconId = 100;
constexpr int kWidth = 200;  // dialog units
constexpr int kTextX = 40, kLineHeight = 10;

BOOL AboutProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      HICON icon = HICON(lParam);
      if (icon) SendDlgItemMessage(hwnd, kIconId, STM_SETICON, icon, 0);
      KovGuiCenterDialog(hwnd, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(hwnd, IDOK);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace kovgui

using namespace kovgui;

KOVGUI7_API int16_t KovGuiAboutBox(const KOVABOUTINFO* info) {
  if (!info || info->size != 58) return 0;
  std::vector<std::string> lines;
  for (const char* text : {info->title, info->version, info->notice, info->user, info->company,
                           info->shortText, info->furtherLine}) {
    std::string t = BoundedText(text);
    if (!t.empty()) lines.push_back(t);
  }
  std::string title = BoundedText(info->title);
  int16_t height = int16_t(std::max<size_t>(32, lines.size() * kLineHeight + 8) + 24);
  win16::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, kWidth,
                                 height, title.empty() ? "About" : "About " + title, 8,
                                 "MS Sans Serif");
  if (info->icon) t.Item(10, 8, 20, 20, kIconId, SS_ICON, win16::kDlgStatic, "");
  int y = 8;
  for (const std::string& line : lines) {
    t.Item(kTextX, y, kWidth - kTextX - 8, kLineHeight, 0xFFFF, SS_LEFT | SS_NOPREFIX,
           win16::kDlgStatic, line);
    y += kLineHeight;
  }
  t.Item(kWidth / 2 - 20, height - 20, 40, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP,
         win16::kDlgButton, "OK");
  return int16_t(DialogBoxIndirectParam(info->instance, static_cast<const void*>(t.Data()),
                                        info->owner, AboutProc, LPARAM(info->icon)));
}
