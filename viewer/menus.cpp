// The viewer commands in menus: the pop-up on the right button and the
// state of the commands in a host's frame menu, both from the display
// module's capability flags and the window's style.
#include "engine.h"

namespace vwr {
namespace {

// Capabilities and style of a display window; both 0 when it is gone.
void CapsAndStyle(HWND display, WORD* caps, DWORD* style) {
  *caps = 0;
  *style = 0;
  // Both outputs are 0 by now, so a dead window shows no capability and no style. FillPopup then
  // offers Current Viewer alone, and VWRENABLEMENUITEMS greys all but Default Viewer.
  if (!IsWindow(display)) return;
  *caps = WORD(SendMessage(display, VWRM_GETCAPS, 0, 0));
  *style = DWORD(SendMessage(display, VWRM_GETSTYLE, 0, 0));
}

void Add(HMENU menu, UINT id, UINT text, bool grey = false, bool check = false) {
  AppendMenu(menu, MF_STRING | (grey ? MF_GRAYED : MF_ENABLED) | (check ? MF_CHECKED : 0), id,
             LoadText(text));
}

void Separator(HMENU menu) { AppendMenu(menu, MF_SEPARATOR, 0, nullptr); }

// Font is greyed while Draft Mode is available but off.
bool FontGreyed(DWORD style) { return (style & VWRS_DRAFTAVAILABLE) && !(style & VWRS_DRAFT); }

// Separators go in only between groups that exist. With caps VWRC_TEXT and style 0 the menu reads:
// three greyed find items, separator, Font, separator, Current Viewer.
void FillPopup(HMENU menu, WORD caps, DWORD style) {
  if (caps & VWRC_POPUPCOPY) {
    Add(menu, VWRCMD_COPY, kStrMenuCopy, !(caps & VWRC_COPY));
    Separator(menu);
  }
  bool picture = false;  // step 4 added an item
  if (!(caps & VWRC_TEXT)) {
    // This item needs the capability and the style bit together, while its counterpart below needs
    // the capability alone; the ...ON bits only set the check marks.
    if ((caps & VWRC_FRAMETOIMAGE) && (style & VWRS_FRAMETOIMAGE)) {
      Add(menu, VWRCMD_FRAMETOIMAGE, kStrMenuFrameToImage, false, caps & VWRC_FRAMETOIMAGEON);
      picture = true;
    }
    if (caps & VWRC_IMAGETOFRAME) {
      Add(menu, VWRCMD_IMAGETOFRAME, kStrMenuImageToFrame, false, caps & VWRC_IMAGETOFRAMEON);
      picture = true;
    }
  } else {
    // The find commands stay in a text menu and are greyed when they can't run; Go To and Column
    // Select are left out instead.
    Add(menu, VWRCMD_FIND, kStrMenuFind, !(caps & VWRC_FIND));
    Add(menu, VWRCMD_FINDNEXT, kStrMenuFindNext, !(caps & VWRC_FINDNEXT));
    Add(menu, VWRCMD_FINDPREV, kStrMenuFindPrev, !(caps & VWRC_FINDPREV));
    Separator(menu);
    if (caps & VWRC_GOTO) {
      Add(menu, VWRCMD_GOTO, kStrMenuGoto);
      Separator(menu);
    }
    Add(menu, VWRCMD_FONT, kStrMenuFont, FontGreyed(style));
    if (style & VWRS_DRAFTAVAILABLE)
      Add(menu, VWRCMD_DRAFT, kStrMenuDraft, false, style & VWRS_DRAFT);
    if (caps & VWRC_COLUMNSELECT) {
      Separator(menu);
      Add(menu, VWRCMD_COLUMNSELECT, kStrMenuColumnSelect, false, style & VWRS_COLUMNSELECT);
    }
    // The text group closes itself, so `picture` stays false here and no second separator follows
    // before the next item.
    Separator(menu);
  }
  bool current = false;  // step 6 added an item
  if (!(style & VWRS_NOCURRENTVIEWER)) {
    if (picture) Separator(menu);
    Add(menu, VWRCMD_CURRENTVIEWER, kStrMenuCurrentViewer);
    current = true;
  }
  if (style & VWRS_TABLEVIEW) {
    if (picture || current) Separator(menu);
    Add(menu, VWRCMD_TABLEOPTIONS, kStrMenuTableOptions);
    // Fields and Sort hang on one style bit; Query, placed between them, has its own.
    if (style & VWRS_FIELDSSORT) Add(menu, VWRCMD_FIELDS, kStrMenuFields);
    if (style & VWRS_QUERY) Add(menu, VWRCMD_QUERY, kStrMenuQuery);
    if (style & VWRS_FIELDSSORT) Add(menu, VWRCMD_SORT, kStrMenuSort);
  }
}

}  // namespace
}  // namespace vwr

using namespace vwr;

KOVVWR7_API WORD VWRPOPUPMENU(HWND display, HWND owner, const POINT* point) {
  WORD caps;
  DWORD style;
  CapsAndStyle(display, &caps, &style);
  LoadTables();
  // Refused before the window procedure is swapped or a menu made, so there is nothing to undo.
  if (style & VWRS_NOPOPUP) {
    MessageBeep(0);
    return 0;
  }
  // The menu runs with the engine's procedure in the window.
  LPARAM old = IsWindow(display) ? VWRSUBCLASSOLDVWR(display, nullptr) : 0;
  HMENU menu = CreatePopupMenu();
  if (menu) {
    FillPopup(menu, caps, style);
    POINT at = point ? *point : POINT{0, 0};
    // The point is in client coordinates, null meaning the client's top left corner; without a
    // window it is taken as a screen position.
    if (IsWindow(display)) ClientToScreen(display, &at);
    TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, owner, nullptr);
    DestroyMenu(menu);
  }
  // The window may have been destroyed while the menu was up, so it is tested again before the old
  // procedure goes back.
  if (old && IsWindow(display)) VWRSUBCLASSOLDVWR(display, reinterpret_cast<WNDPROC>(old));
  return 0;
}

KOVVWR7_API WORD VWRENABLEMENUITEMS(HWND frame, HWND display) {
  if (!IsWindow(frame)) return 0;
  HMENU menu = GetMenu(frame);
  if (!menu) return 0;
  WORD caps;
  DWORD style;
  CapsAndStyle(display, &caps, &style);
  // Font needs this test: FontGreyed(0) is false, so a picture module or a dead window would
  // otherwise get Font enabled.
  bool text = caps & VWRC_TEXT;
  struct State {
    UINT id;
    bool enabled;
    int checked;  // -1: left alone
  } const states[] = {
      {VWRCMD_DEFAULTVIEWER, true, -1},
      {VWRCMD_CURRENTVIEWER, IsWindow(display) != 0, -1},
      {VWRCMD_COPY, (caps & VWRC_COPY) != 0, -1},
      {VWRCMD_MODULE, (caps & VWRC_COMMAND1006) != 0, -1},
      {VWRCMD_FIND, (caps & VWRC_FIND) != 0, -1},
      {VWRCMD_FINDPREV, (caps & VWRC_FINDPREV) != 0, -1},
      {VWRCMD_FINDNEXT, (caps & VWRC_FINDNEXT) != 0, -1},
      {VWRCMD_GOTO, (caps & VWRC_GOTO) != 0, -1},
      {VWRCMD_FONT, text && !FontGreyed(style), -1},
      {VWRCMD_DRAFT, text && (style & VWRS_DRAFTAVAILABLE), text && (style & VWRS_DRAFT)},
      {VWRCMD_COLUMNSELECT, (caps & VWRC_COLUMNSELECT) != 0,
       (caps & VWRC_COLUMNSELECT) && (style & VWRS_COLUMNSELECT)},
      {VWRCMD_OPTION1013, (caps & VWRC_COMMAND1013) != 0, (style & VWRS_OPTION1013) != 0},
      {VWRCMD_FRAMETOIMAGE, (caps & VWRC_FRAMETOIMAGE) != 0, (caps & VWRC_FRAMETOIMAGEON) != 0},
      {VWRCMD_IMAGETOFRAME, (caps & VWRC_IMAGETOFRAME) != 0, (caps & VWRC_IMAGETOFRAMEON) != 0},
  };
  // MF_BYCOMMAND also finds items in submenus, and a command the host's menu lacks is passed over.
  // Where `checked` is -1, the host's own check mark stays.
  for (const State& s : states) {
    EnableMenuItem(menu, s.id, MF_BYCOMMAND | (s.enabled ? MF_ENABLED : MF_GRAYED));
    if (s.checked >= 0) CheckMenuItem(menu, s.id, MF_BYCOMMAND | (s.checked ? MF_CHECKED : 0));
  }
  return 1;
}
