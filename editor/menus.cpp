// The two menu bars of the mode and the switch between them, menu
// enabling, the recent-files entries and the help contexts of menu items.
#include <cstring>

#include "wbedit.h"

namespace {

// A menu text without its leading "&".
const char* WithoutAmpersand(const char* text) { return text[0] == '&' ? text + 1 : text; }

// The position of the pop-up whose text is `text` (case and a leading "&"
// ignored on both sides), else -1.
int FindPopupByText(HMENU menu, const char* text) {
  // A bad menu handle gives -1 here, so the loop is skipped and the result is "not found".
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (GetSubMenu(menu, i) == 0) continue;
    char item[64];
    if (GetMenuString(menu, UINT(i), item, sizeof(item), MF_BYPOSITION) <= 0) continue;
    // Only an "&" in first place is ignored: "&Window" matches "Window", but "W&indow" would not.
    if (lstrcmpi(WithoutAmpersand(item), WithoutAmpersand(text)) == 0) return i;
  }
  return -1;
}

// Always searches the no-document bar, whichever bar is shown. That bar has a Window pop-up only
// after ShowIconsOnlyMenus has put one in; the position is looked up afresh each time because
// inserting and deleting pop-ups moves the others.
int WindowPopupPosition() {
  char text[64];
  lstrcpyn(text, GetResString(IDS_WINDOW_MENU), sizeof(text));
  return FindPopupByText(App().noDocumentMenu, text);
}

// The low word is the new frame menu, the high word the pop-up to which the MDI client adds its
// list of windows. The message does not redraw the bar, so callers finish with DrawMenuBar.
void SetFrameMenu(HMENU bar, HMENU windowMenu) {
  EditorState& a = App();
  SendMessage(a.mdiClient, WM_MDISETMENU, 0, MAKELONG(bar, windowMenu));
}

// The status bar goes, the bars are laid out again and the toolbar is
// disabled: no document window is shown.
void BarsWithoutDocuments() {
  // The status bar must be gone before the layout runs, or room would still be reckoned for it.
  DestroyStatusBar();
  RelayoutBars();
  EnableToolbarButtons(0);
}

// Loads each of the bars 1 to 4 at most once and keeps the handle in menuBars, so changes made to
// a bar later stay in it. A failed load leaves 0 in the slot and is tried again on the next call.
HMENU MenuBar(int resource) {
  EditorState& a = App();
  HMENU& bar = a.menuBars[resource - 1];
  if (bar == 0) {
    bar = LoadMenu(a.instance, MAKEINTRESOURCE(resource));
    // The plain editor has no Options and Tools menus.
    if (bar && !a.basicMode && (resource == 3 || resource == 4)) {
      // The higher position goes first; deleting 3 first would move the menu at 4 down to 3.
      DeleteMenu(bar, 4, MF_BYPOSITION);
      DeleteMenu(bar, 3, MF_BYPOSITION);
    }
  }
  return bar;
}

struct HelpContext {
  uint16_t item, context;
};

const HelpContext kContexts[] = {
    {100, 10801},   {101, 10802}, {102, 10803},   {103, 10804},   {104, 10805},   {105, 10806},
    {106, 10807},   {107, 10808}, {108, 10809},   {109, 10810},   {110, 10811},   {111, 10812},
    {112, 10813},   {114, 10814}, {120, 10816},   {121, 10817},   {122, 10818},   {123, 10819},
    {124, 10820},   {125, 10821}, {126, 10822},   {128, 10823},   {180, 10824},   {181, 10825},
    {160, 10826},   {161, 10827}, {164, 10828},   {162, 10829},   {163, 10830},   {165, 10831},
    {206, 10832},   {208, 10833}, {207, 10834},   {200, 10835},   {220, 10836},   {221, 10837},
    {222, 10838},   {223, 10839}, {15371, 10841}, {15370, 10842}, {15368, 10843}, {15369, 10844},
    {15364, 10845},
};

// Kept apart from kContexts because these items have a help context in BASIC mode only: item 211
// gives 10881 there and 0 in the plain editor.
const HelpContext kBasicToolContexts[] = {
    {210, 10880}, {211, 10881}, {212, 10882}, {219, 10883},
    {218, 10884}, {215, 10885}, {216, 10886}, {217, 10887},
};

}  // namespace

// Picks the bars and the accelerator table by the menuAccelerators setting and puts the fitting
// bar on the frame. With the setting on, BASIC mode gets bars 1 and 3 and table 7; with it off,
// both modes get bars 2 and 4 and table 6.
void LoadMenus() {
  EditorState& a = App();
  bool mnemonics = a.settings.menuAccelerators != 0;
  a.noDocumentMenu = MenuBar(mnemonics ? 1 : 2);
  a.documentMenu = MenuBar(mnemonics ? 3 : 4);
  // AcceleratorTableId makes the same choice for the key names. Change both together, or the names
  // will describe keys of another table.
  int table = mnemonics ? (a.basicMode ? 7 : 5) : 6;
  a.accelerators = LoadAccelerators(a.instance, MAKEINTRESOURCE(table));
  RebuildKeyNames();
  a.noDocumentWindowMenu = GetSubMenu(a.noDocumentMenu, 0);
  int count = GetMenuItemCount(a.documentMenu);
  // Counted from the right, so the two menus that MenuBar removes in the plain editor do not
  // matter: with 7 entries the Window pop-up is at position 5.
  a.documentWindowMenu = count >= 2 ? GetSubMenu(a.documentMenu, count - 2) : 0;
  // Before the frame and MDI client exist only the handles are prepared.
  if (a.frame == 0 || a.mdiClient == 0 || GetMenu(a.frame) == a.documentMenu) return;
  if (a.documentCount > 0 && CountVisibleDocuments() > 0) {
    SetFrameMenu(a.documentMenu, a.documentWindowMenu);
  } else if (a.documentCount > 0) {
    // Documents exist but all are icons. The call draws the bar itself, hence the return.
    ShowIconsOnlyMenus();
    return;
  } else {
    SetFrameMenu(a.noDocumentMenu, a.noDocumentWindowMenu);
  }
  DrawMenuBar(a.frame);
}

// Brings up the document bar, then the status bar and toolbar. It may be called again while they
// are up: existing windows are kept and only laid out anew.
void ShowDocumentMenus() {
  EditorState& a = App();
  if (a.frame == 0) return;
  HMENU shown = GetMenu(a.frame);
  if (shown == 0 || shown == a.noDocumentMenu) {
    SetFrameMenu(a.documentMenu, a.documentWindowMenu);
    DrawMenuBar(a.frame);
  }
  // A new status bar is shown only once the layout has placed it: the menu
  // bar just set has changed the frame's client area.
  HWND status = 0;
  if (!a.statusBar && a.settings.toolbar.statusBarShown) status = CreateStatusBar();
  // The status bar's check mark follows the window itself, the toolbar's follows the setting.
  CheckMenuItem(a.documentMenu, IDM_STATUSBAR, a.statusBar ? MF_CHECKED : MF_UNCHECKED);
  CheckMenuItem(a.documentMenu, IDM_TOOLBAR,
                a.settings.toolbar.toolbarShown ? MF_CHECKED : MF_UNCHECKED);
  if (!a.toolbar && CreateToolbarWindow())
    CreateToolbar();
  else
    RelayoutBars();
  if (status) ShowWindow(status, SW_SHOWNA);
  if (a.toolbar) {
    EnableToolbarButtons(1);
    ShowWindow(a.toolbar, SW_SHOWNA);
  }
}

void ShowNoDocumentMenus() {
  EditorState& a = App();
  if (a.frame == 0) return;
  HMENU shown = GetMenu(a.frame);
  int window = WindowPopupPosition();
  // The MDI client lets go of the Window pop-up before it goes.
  if (shown == a.documentMenu || (window >= 0 && shown == a.noDocumentMenu))
    SetFrameMenu(a.noDocumentMenu, a.noDocumentWindowMenu);
  // DeleteMenu destroys the pop-up as well, so ShowIconsOnlyMenus has to build a new one next
  // time.
  if (window >= 0) DeleteMenu(a.noDocumentMenu, UINT(window), MF_BYPOSITION);
  BarsWithoutDocuments();
  DrawMenuBar(a.frame);
  // While documents remain, the current view and buffer are kept.
  if (a.documentCount == 0) {
    a.currentView = nullptr;
    a.currentBuffer = nullptr;
  }
}

void ShowIconsOnlyMenus() {
  EditorState& a = App();
  if (a.frame == 0) return;
  HMENU shown = GetMenu(a.frame);
  if (shown == a.documentMenu || shown == 0) {
    int window = WindowPopupPosition();
    HMENU popup = window >= 0 ? GetSubMenu(a.noDocumentMenu, window) : 0;
    // A pop-up left from an earlier call is used again; without this test the bar would gain a
    // second Window menu.
    if (popup == 0) {
      popup = CreatePopupMenu();
      char text[64];
      lstrcpyn(text, GetResString(IDS_ARRANGE_ICONS), sizeof(text));
      AppendMenu(popup, MF_STRING, IDM_ARRANGE, text);
      lstrcpyn(text, GetResString(IDS_WINDOW_MENU), sizeof(text));
      // With menu accelerators off the title loses its "&", so the menu claims no Alt key.
      const char* title = a.settings.menuAccelerators ? text : WithoutAmpersand(text);
      char help[64];
      lstrcpyn(help, GetResString(IDS_HELP_MENU), sizeof(help));
      // The pop-up goes in front of Help; when no Help menu is found it goes to the end.
      int before = FindPopupByText(a.noDocumentMenu, help);
      if (before >= 0)
        InsertMenu(a.noDocumentMenu, UINT(before), MF_BYPOSITION | MF_POPUP, popup, title);
      else
        AppendMenu(a.noDocumentMenu, MF_POPUP, popup, title);
    }
    SetFrameMenu(a.noDocumentMenu, popup);
  }
  BarsWithoutDocuments();
  DrawMenuBar(a.frame);
}

// Sets the state of every item by command, so one routine serves all pop-ups: an id that the
// pop-up lacks is simply not found. Without a visible document the states are left alone and only
// the recent files are filled in.
void EnableMenuItems(HMENU popup) {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (CountVisibleDocuments() > 0 && v && v->buffer && IsWindow(v->window)) {
    auto grey = [&](UINT id, bool greyed) {
      EnableMenuItem(popup, id, MF_BYCOMMAND | (greyed ? MF_GRAYED : MF_ENABLED));
    };
    bool zoomed = IsZoomed(v->window) != 0;
    grey(SC_RESTORE, !zoomed);
    grey(SC_MAXIMIZE, zoomed);
    grey(SC_NEXTWINDOW, a.documentCount < 2);
    grey(IDM_PASTE, !IsClipboardFormatAvailable(CF_TEXT));
    // Cut and Copy stay enabled without a marked block when cutLineWhenNone is set.
    grey(IDM_CUT, !v->blockMarked && !a.settings.cutLineWhenNone);
    grey(IDM_COPY, !v->blockMarked && !a.settings.cutLineWhenNone);
    grey(IDM_WRITEBLOCK, !v->blockMarked);
    grey(IDM_DELETE, !v->blockMarked);
    grey(IDM_REVERT, !(v->buffer->stateFlags & BUF_MODIFIED));
    grey(IDM_UNDO, !CanUndo());
    CheckMenuItem(popup, IDM_WORDWRAP,
                  MF_BYCOMMAND | ((v->buffer->optionFlags & BUFOPT_WORDWRAP) ? MF_CHECKED : 0));
    // 0xFFFF means that this pop-up has no record item, so there is no text to change.
    if (GetMenuState(popup, IDM_RECORDMACRO, MF_BYCOMMAND) != UINT(0xFFFF)) {
      char text[64];
      lstrcpyn(text, GetResString(a.macroRecording ? IDS_RECORD_STOP : IDS_RECORD_START),
               sizeof(text));
      ModifyMenu(popup, IDM_RECORDMACRO, MF_BYCOMMAND | MF_STRING, IDM_RECORDMACRO, text);
      // Must follow ModifyMenu, which replaces the item's flags along with its text.
      grey(IDM_RECORDMACRO, a.macroPlaying != 0);
      grey(IDM_PLAYMACRO, a.macroLength <= 0);
    }
  }
  FillRecentFilesMenu(popup);
}

void FillRecentFilesMenu(HMENU menu) {
  EditorState& a = App();
  if (a.frame == 0 || menu == 0) return;
  HMENU bar = GetMenu(a.frame);
  int position = 0;
  if (bar == a.documentMenu) {
    // The high word tells that the active child is maximised. MDI then puts the child's system
    // menu at position 0 of the bar, so the first pop-up moves to 1.
    LRESULT active = SendMessage(a.mdiClient, WM_MDIGETACTIVE, 0, 0);
    if (HIWORD(active)) position = 1;
  } else if (bar != a.noDocumentMenu) {
    return;
  }
  if (GetSubMenu(bar, position) != menu) return;
  // Four files on a screen higher than 400 pixels, otherwise one: 480 gives 4, 350 gives 1.
  int shown = GetSystemMetrics(SM_CYSCREEN) > 400 ? 4 : 1;
  for (int i = 0; i < shown; ++i) {
    char path[MAX_PATHNAME + 1];
    lstrcpyn(path, a.settings.recentFiles[i], sizeof(path));
    if (path[0] == 0) continue;
    char text[MAX_PATHNAME + 8];
    wsprintf(text, "&%d %s", i + 1, path);
    UINT id = UINT(IDM_RECENT1 + i);
    // An entry from an earlier opening is rewritten in place, so opening the menu repeatedly adds
    // no duplicates.
    if (GetMenuState(menu, id, MF_BYCOMMAND) != UINT(0xFFFF)) {
      ModifyMenu(menu, id, MF_BYCOMMAND | MF_STRING, id, text);
    } else {
      if (i == 0) AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenu(menu, MF_STRING, id, text);
    }
  }
  DrawMenuBar(a.frame);
}

// The BASIC tools are looked up first, then About, then the general table. 10870 serves both About
// in BASIC mode and any item found nowhere.
WORD MenuHelpContext(UINT item) {
  EditorState& a = App();
  for (const HelpContext& c : kBasicToolContexts)
    if (c.item == item) return a.basicMode ? c.context : 0;
  if (item == IDM_ABOUT) return a.basicMode ? 10870 : 10846;
  for (const HelpContext& c : kContexts)
    if (c.item == item) return c.context;
  return 10870;
}
