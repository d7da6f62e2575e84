// The about box and the start-up banner: a dialog of static texts from the
// descriptor, modal with an OK button, or modeless without one.
#include <algorithm>
#include <set>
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

// The banners shown and not yet closed: KovGuiCloseSplash destroys no
// other window.
std::set<HWND> g_banners;

BOOL BannerProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      HICON icon = HICON(lParam);
      if (icon) SendDlgItemMessage(hwnd, kIconId, STM_SETICON, icon, 0);
      KovGuiCenterDialog(hwnd, 0);
      return TRUE;
    }
    case WM_NCDESTROY:
      g_banners.erase(hwnd);
      return FALSE;
    default:
      return FALSE;
  }
}

// The dialog of both: the caption (the about box only), the icon, a line per
// non-empty text, and the OK button of the about box.
win16::DialogTemplateBuilder Template(const KOVABOUTINFO* info, bool aboutBox) {
  std::vector<std::string> lines;
  for (const char* text : {info->title, info->version, info->notice, info->user, info->company,
                           info->shortText, info->furtherLine}) {
    std::string t = BoundedText(text);
    if (!t.empty()) lines.push_back(t);
  }
  std::string title = BoundedText(info->title);
  int16_t height =
      int16_t(std::max<size_t>(32, lines.size() * kLineHeight + 8) + (aboutBox ? 24 : 0));
  DWORD style = aboutBox ? WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
                         : WS_POPUP | WS_BORDER | WS_VISIBLE;
  win16::DialogTemplateBuilder t(style, 0, 0, kWidth, height,
                                 !aboutBox       ? ""
                                 : title.empty() ? "About"
                                                 : "About " + title,
                                 8, "MS Sans Serif");
  if (info->icon) t.Item(10, 8, 20, 20, kIconId, SS_ICON, win16::kDlgStatic, "");
  int y = 8;
  for (const std::string& line : lines) {
    t.Item(kTextX, y, kWidth - kTextX - 8, kLineHeight, 0xFFFF, SS_LEFT | SS_NOPREFIX,
           win16::kDlgStatic, line);
    y += kLineHeight;
  }
  if (aboutBox)
    t.Item(kWidth / 2 - 20, height - 20, 40, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP,
           win16::kDlgButton, "OK");
  return t;
}

}  // namespace
}  // namespace kovgui

using namespace kovgui;

KOVGUI7_API int16_t KovGuiAboutBox(const KOVABOUTINFO* info) {
  if (!info || info->size != 58) return 0;
  win16::DialogTemplateBuilder t = Template(info, true);
  return int16_t(DialogBoxIndirectParam(info->instance, static_cast<const void*>(t.Data()),
                                        info->owner, AboutProc, LPARAM(info->icon)));
}

KOVGUI7_API HWND KovGuiShowSplash(const KOVABOUTINFO* info) {
  if (!info || info->size != 58) return 0;
  win16::DialogTemplateBuilder t = Template(info, false);
  HWND banner = CreateDialogIndirectParam(info->instance, static_cast<const void*>(t.Data()),
                                          info->owner, BannerProc, LPARAM(info->icon));
  if (!banner) return 0;
  g_banners.insert(banner);
  UpdateWindow(banner);  // shown at once, while the caller keeps working
  return banner;
}

KOVGUI7_API BOOL KovGuiCloseSplash(HWND banner) {
  if (!g_banners.count(banner) || !IsWindow(banner)) return FALSE;
  DestroyWindow(banner);
  return TRUE;
}
