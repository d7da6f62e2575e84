// The button bar and the status tray windows, their four settings, and the
// bar's buttons: the modules' buttons numbered from 1, then Print, Chart
// and Help.
#include <cstring>

#include "console_frame.h"

namespace {

const char kSection[] = "Console";

// The member pointer lets QCON_BBLOADCONFIG and QCON_BBSAVECONFIG walk one table, so a key cannot
// be read into one field and saved from another. A new setting needs only a row here and its
// field.
struct Setting {
  const char* key;
  WORD fallback;
  WORD QCONBARSETTINGS::*field;
};

const Setting kSettings[] = {
    {"Toolbar", 1, &QCONBARSETTINGS::toolbar},
    {"ToolbarSize", QCON_TOOLBARSIZE_NORMAL, &QCONBARSETTINGS::toolbarSize},
    {"ToolbarPos", QCON_TOOLBARPOS_TOP, &QCONBARSETTINGS::toolbarPos},
    {"Statusbar", 1, &QCONBARSETTINGS::statusbar},
};

// The console's own buttons and their pictures, loaded with the bar's
// filling and deleted with the bar.
struct OwnButton {
  // Sent as it stands, not numbered through nextButton as the modules' buttons are.
  WORD command;
  WORD bitmapId;
  WORD textId;
};
const OwnButton kOwnButtons[] = {
    {QCON_IDM_PRINT, 700, 306},
    {QCON_IDM_CHART, 701, 307},
    {QCON_IDM_CONTENTS, 704, 310},
};
// One slot for each row of kOwnButtons, at the same index; the two sizes must stay equal. The
// slots are shared by the whole library, not kept per console.
HBITMAP ownPictures[3];

// Returns the new button's index, or -1 when the bar did not take it.
LRESULT AddButton(HWND bar, BUTTONRECORD* record) {
  return SendMessage(bar, KOVBAR_ADDBUTTON, 0, LPARAM(record));
}

void AddGap(HWND bar) {
  BUTTONRECORD gap;
  memset(&gap, 0, sizeof gap);
  gap.style = QCON_BUTTON_STYLE_GAP;
  AddButton(bar, &gap);
}

void AddOwnButton(HWND bar, int index) {
  const OwnButton& b = kOwnButtons[index];
  HINSTANCE library = QCON_LIBINSTANCE();
  // A filled slot is used again, so refilling the bar does not load a second bitmap over a handle
  // that still has to be deleted.
  if (!ownPictures[index]) ownPictures[index] = LoadBitmap(library, MAKEINTRESOURCE(b.bitmapId));
  char text[QCON_BUTTONTEXT_SIZE] = {};
  LoadString(library, b.textId, text, sizeof text);
  BUTTONRECORD record;
  memset(&record, 0, sizeof record);
  record.command = b.command;
  record.style = QCON_BUTTON_STYLE_PICTURETEXT;
  record.bitmap = ownPictures[index];
  // The text lives in this call's buffer, so the pointer holds only while the message is being
  // handled.
  record.text = text;
  AddButton(bar, &record);
}

void ShowShown(HWND window, WORD shown) {
  if (!IsWindow(window)) return;
  ShowWindow(window, shown ? SW_SHOW : SW_HIDE);
  if (shown) UpdateWindow(window);
}

}  // namespace

// Reads into a local copy first, so a caller may pass null and still get the status bar setting as
// the result.
WORD QCON_BBLOADCONFIG(QCONBARSETTINGS* settings) {
  QCONBARSETTINGS read;
  for (const Setting& s : kSettings)
    read.*s.field = WORD(QCON_CFGREADWORD(kSection, s.key, s.fallback));
  if (settings) *settings = read;
  return read.statusbar;
}

void QCON_BBSAVECONFIG(const QCONBARSETTINGS* settings) {
  if (!settings) return;
  for (const Setting& s : kSettings) QCON_CFGWRITEWORD(kSection, s.key, settings->*s.field);
}

// Both handles go into the block before the settings are applied, because QCON_BBAPPLYSETTINGS
// finds the windows through the console's block. If one window fails, the other's handle stays in
// the block, where QCON_BBDESTROYBUTTONBAR can find it.
int16_t QCON_BBCREATEBUTTONBAR(HWND console, CONSOLEBLOCK* block) {
  if (!block) return -1;
  HINSTANCE library = QCON_LIBINSTANCE();
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER;
  block->buttonBar =
      CreateWindow(KOVGUI_BUTTONBAR_CLASS, "", style | 0x0003, CW_USEDEFAULT, CW_USEDEFAULT,
                   CW_USEDEFAULT, CW_USEDEFAULT, console, 0, library, nullptr);
  block->statusTray = CreateWindow(KOVGUI_TRAY_CLASS, "", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, console, 0, library, nullptr);
  if (!block->buttonBar || !block->statusTray) return -1;
  QCONBARSETTINGS settings;
  QCON_BBLOADCONFIG(&settings);
  QCON_BBAPPLYSETTINGS(console, &settings);
  return 0;
}

// Shows or hides both windows and keeps the settings in the block; nothing is written to the file,
// which is left to QCON_BBSAVECONFIG.
void QCON_BBAPPLYSETTINGS(HWND console, const QCONBARSETTINGS* settings) {
  if (!settings) return;
  ConsoleLock lock(console);
  if (!lock) return;
  ShowShown(lock->buttonBar, settings->toolbar);
  ShowShown(lock->statusTray, settings->statusbar);
  lock->bar = *settings;
}

void QCON_BBLOADBUTTONBAR(HWND console) {
  std::vector<HINSTANCE> modules;
  LoadedModules(console, &modules);
  HWND bar;
  {
    // This scope ends the lock before any module is called; only the window handle is carried out
    // of it.
    ConsoleLock lock(console);
    if (!lock || !IsWindow(lock->buttonBar)) return;
    bar = lock->buttonBar;
    lock->nextButton = 1;
  }
  AddGap(bar);
  for (HINSTANCE module : modules) {
    WORD n = LOWORD(QCON_SENDCOMMAND(console, module, QNL_CMD_BUTTONCOUNT, 0, 0));
    for (WORD j = 0; j < n; ++j) {
      char text[QCON_BUTTONTEXT_SIZE];
      memset(text, 0, sizeof text);
      BUTTONRECORD record;
      memset(&record, 0, sizeof record);
      record.text = text;
      // A module that returns 0 for a button loses that button only; the loop goes on with the
      // next.
      if (!QCON_SENDCOMMAND(console, module, QNL_CMD_GETBUTTON, j, LPARAM(&record))) continue;
      // The module wrote into this buffer, so its end is set here whatever length was written.
      text[sizeof text - 1] = 0;
      record.text = text;  // the bar reads the console's buffer only
      WORD moduleCommand = record.command;
      ConsoleLock lock(console);
      if (!lock) return;
      // The bar needs numbers that are unique over all modules. With two buttons from one module
      // and one from the next they become 1, 2 and 3; if the bar refuses the second, the number is
      // not used up and the next module's button gets 2.
      record.command = lock->nextButton;
      LRESULT index = AddButton(bar, &record);
      if (index == -1) continue;
      // Keeps the way back from the bar's number: the module in the low word and the module's own
      // command, saved before it was overwritten, in the high word.
      SendMessage(bar, KOVBAR_SETDATA, WPARAM(index), MAKELPARAM(module, moduleCommand));
      ++lock->nextButton;
    }
  }
  AddGap(bar);
  AddOwnButton(bar, 0);
  AddOwnButton(bar, 1);
  AddGap(bar);
  AddOwnButton(bar, 2);
  InvalidateRect(bar, nullptr, TRUE);
  UpdateWindow(bar);
}

int16_t QCON_BBDESTROYBUTTONBAR(HWND, CONSOLEBLOCK* block) {
  if (!block) return 0;
  for (HWND* window : {&block->buttonBar, &block->statusTray}) {
    if (IsWindow(*window)) {
      SendMessage(*window, KOVBAR_CLEAR, 0, 0);
      DestroyWindow(*window);
    }
    *window = 0;
  }
  // The pictures go after the windows, since the bar was given these handles. Zeroing the slots
  // makes the next filling load them again.
  for (HBITMAP& picture : ownPictures) {
    if (picture) DeleteObject(picture);
    picture = 0;
  }
  return 0;
}
