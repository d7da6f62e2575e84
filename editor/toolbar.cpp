// The toolbar: the GUI library's button bar with the mode's buttons, its
// commands, the enabling by the document windows, and its sizes and style.
#include <algorithm>

#include "wbedit.h"

namespace {

// A row gives the command, the label's string id and the picture. Command 0 makes a separator,
// which takes up a position like a button; kToolbarEnd closes the table.
const TOOLBARROW kPlainRows[] = {
    {4096, 204, 128}, {4097, 205, 132}, {4099, 207, 156},    {4098, 206, 22},  {4100, 208, 138},
    {0, 0, 0},        {4101, 209, 204}, {4102, 210, 44},     {4103, 211, 134}, {4104, 212, 52},
    {0, 0, 0},        {4105, 213, 80},  {4106, 214, 76},     {4107, 215, 78},  {0, 0, 0},
    {4109, 221, 108}, {4110, 222, 72},  {kToolbarEnd, 0, 0},
};

const TOOLBARROW kBasicRows[] = {
    {4096, 204, 128}, {4097, 205, 132}, {4099, 207, 156},    {4100, 208, 138}, {0, 0, 0},
    {8192, 217, 32},  {8193, 218, 152}, {8194, 276, 2},      {0, 0, 0},        {4105, 213, 80},
    {4106, 214, 76},  {4107, 215, 78},  {0, 0, 0},           {8195, 219, 60},  {8196, 220, 144},
    {4109, 221, 108}, {4110, 222, 72},  {kToolbarEnd, 0, 0},
};

// Positions that need a document window.
const uint8_t kPlainDocumentPositions[] = {2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 15};
// Positions count from 0 and include separators: in kBasicRows those at 4 and 8 put command 4105
// at position 9. Moving a row means changing these lists as well.
const uint8_t kBasicDocumentPositions[] = {2, 3, 9, 10, 11, 13, 14, 15};
// The BASIC compile, run and abort buttons.
const uint8_t kBasicToolPositions[] = {5, 6, 7};

constexpr int kTextWidth = 45, kTextHeight = 20, kIconSize = 24;

// Buttons are addressed by their position in the bar, not by command id.
void EnablePosition(int position, int enable) {
  SendMessage(App().toolbar, KOVBAR_ENABLEBUTTON, WPARAM(enable ? 1 : 0), LPARAM(position));
}

// Also checks the window itself, so a view whose window is already destroyed counts as no
// document.
HWND CurrentDocumentWindow() {
  VIEWRECORD* v = App().currentView;
  return v && IsWindow(v->window) ? v->window : 0;
}

}  // namespace

const TOOLBARROW* ToolbarTable(bool basic) { return basic ? kBasicRows : kPlainRows; }

// Can be called again: an existing toolbar is returned as it is, and without a frame none is made.
// The bar starts without buttons; CreateToolbar fills it.
HWND CreateToolbarWindow() {
  EditorState& a = App();
  if (a.toolbar || !a.frame) return a.toolbar;
  const BARRECT& r = a.bars.toolbarRect;
  a.toolbar = CreateWindow(KOVGUI_BUTTONBAR_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER | 0x40,
                           r.x, r.y, r.width, r.height, a.frame, HMENU(3), a.instance, nullptr);
  return a.toolbar;
}

// The index is the toolbar style less one: text, picture, or both. With both, a button is 45 wide
// and 20 + 24 = 44 high.
void SetButtonSizes() {
  BARSTATE& b = App().bars;
  b.buttonWidth[0] = kTextWidth;
  b.buttonHeight[0] = kTextHeight;
  b.buttonWidth[1] = b.buttonHeight[1] = kIconSize;
  b.buttonWidth[2] = kTextWidth;
  b.buttonHeight[2] = kTextHeight + kIconSize;
}

// Clears the bar and fills it from the current mode's table, so it also serves to rebuild it. The
// text width is used as it stands and must have been set before.
void CreateToolbar() {
  EditorState& a = App();
  BARSTATE& b = a.bars;
  if (!a.toolbar) return;
  b.buttonHeight[0] = kTextHeight;
  SendMessage(a.toolbar, KOVBAR_CLEAR, 0, 0);
  const TOOLBARROW* row = ToolbarTable(a.basicMode != 0);
  for (int i = 0; i < kToolbarButtons && row[i].command != kToolbarEnd; ++i) {
    TOOLBUTTON& t = b.buttons[i];
    t = TOOLBUTTON{};
    if (row[i].command == 0) {
      t.style = KOVBAR_SEPARATOR;
    } else {
      lstrcpyn(b.labels[i], GetResString(row[i].labelId), kToolbarLabelChars);
      t.command = row[i].command;
      // Points into BARSTATE and not at a local, so the label outlives this function.
      t.label = b.labels[i];
      t.style = 0x230;
      t.picture = t.picture2 = row[i].image;
    }
    SendMessage(a.toolbar, KOVBAR_ADDBUTTON, 0, LPARAM(&t));
  }
  b.buttonWidth[1] = b.buttonHeight[1] = kIconSize;
  b.buttonWidth[2] = std::max<int16_t>(b.buttonWidth[0], kIconSize);
  b.buttonHeight[2] = int16_t(b.buttonHeight[0] + kIconSize);
  RelayoutBars();
}

// Returns 1 when the notification was one of its commands and 0 otherwise, so the caller can tell
// whether it was dealt with.
int ToolbarCommand(HWND window, UINT command, LPARAM lParam) {
  if (HIWORD(lParam) != KOVBAR_NOTIFY) return 0;
  EditorState& a = App();
  switch (command) {
    case 4096:
      new_file();
      break;
    case 4097:
      open_file();
      break;
    case 4098:
      if (HWND w = CurrentDocumentWindow()) close_window(w);
      break;
    case 4099:
      save_file();
      break;
    case 4100:
      print();
      break;
    case 4101:
      undo();
      break;
    case 4102:
      cut();
      break;
    case 4103:
      paste();
      break;
    case 4104:
      delete_char();
      break;
    case 4105:
    case 4107:
      // Both buttons repeat the last search; 4105 goes backwards and 4107 forwards. The direction
      // stays set in the find state afterwards.
      a.find.backwards = command == 4105 ? 1 : 0;
      find_again();
      break;
    case 4106:
      find();
      break;
    case 4108:
      replace();
      break;
    case 4109:
      KovUtilHelpShowContext(window, HELP_QUICK);
      break;
    case 4110:
      exit_editor();
      break;
    case 8192:
      wx_compile();
      break;
    case 8193:
      wx_run();
      break;
    case 8194:
      wx_abort();
      break;
    case 8195:
      SendMessage(a.frame, WM_COMMAND, IDM_DIALOG_EDITOR, 0);
      break;
    case 8196:
      wx_help();
      break;
    default:
      return 0;
  }
  return 1;
}

// In BASIC mode enabling leaves compile, run and abort to UpdateToolsButtons, since an open
// document alone does not decide them. Disabling greys all three directly.
void EnableToolbarButtons(int enable) {
  EditorState& a = App();
  if (!a.toolbar) return;
  if (a.basicMode) {
    for (uint8_t p : kBasicDocumentPositions) EnablePosition(p, enable);
    if (enable) {
      UpdateToolsButtons();
    } else {
      for (uint8_t p : kBasicToolPositions) EnablePosition(p, 0);
    }
  } else {
    for (uint8_t p : kPlainDocumentPositions) EnablePosition(p, enable);
  }
}

// By the setting, which exists in every mode; the check mark only where
// the menu has the item.
void ToggleToolbar() {
  EditorState& a = App();
  // A reference, so the toggle changes the setting itself, which RelayoutBars then works from.
  uint16_t& shown = a.settings.toolbar.toolbarShown;
  shown = shown ? 0 : 1;
  if (a.documentMenu) CheckMenuItem(a.documentMenu, IDM_TOOLBAR, shown ? MF_CHECKED : MF_UNCHECKED);
  RelayoutBars();
}

void RelayoutBars() {
  EditorState& a = App();
  BARSTATE& b = a.bars;
  uint16_t style = a.settings.toolbar.toolbarStyle;
  // The check keeps the index within the three sizes; any other style leaves the current size as
  // it was.
  if (style >= 1 && style <= 3) {
    b.currentWidth = b.buttonWidth[style - 1];
    b.currentHeight = b.buttonHeight[style - 1];
  }
  // Comes before the toolbar check, so the frame is laid out even when there is no toolbar.
  RelayoutFrame();
  if (!a.toolbar) return;
  WORD word = WORD(SendMessage(a.toolbar, KOVBAR_GETSTYLE, 0, 0));
  // Only the text and picture bits are cleared and set anew; the other style bits go back as they
  // were read. Style 3 sets both.
  word &= WORD(~(KOVBAR_STYLE_TEXT | KOVBAR_STYLE_PICTURE));
  if (style == 1 || style == 3) word |= KOVBAR_STYLE_TEXT;
  if (style == 2 || style == 3) word |= KOVBAR_STYLE_PICTURE;
  SendMessage(a.toolbar, KOVBAR_SETSTYLE, word, 0);
  SendMessage(a.toolbar, KOVBAR_SETBUTTONSIZE, 1, MAKELPARAM(b.currentWidth, b.currentHeight));
  SendMessage(a.toolbar, KOVBAR_SETMETRIC, 0, 0);
  InvalidateRect(a.toolbar, nullptr, TRUE);
}
