// The Colors configuration page (dialog 122): a colour for each of the four
// message classes, picked in the GUI library's colour box and shown in a
// sample; OK stores them, Cancel leaves the colours in use as they were.
#include "console.h"
#include "kovgui7.h"

namespace {

const int kIdFirstClass = 263;  // 263-266: informational, warning, critical, fatal
const int kIdLastClass = 266;
const int kIdColourBox = 372;
const int kIdSample = 259;

// One Colors page at a time: its working copy, sample brush and the
// procedure the subclass passes on to.
struct ColoursPage {
  // Changed by each pick and copied to the library's colours only on OK, which is why leaving by
  // another way needs no undoing.
  COLORREF working[QCON_MESSAGE_COLOURS];
  HBRUSH sampleBrush;
  WNDPROC pageProc;
};
ColoursPage colours;

// The library keeps one array: the custom colours first, then the message colours, whose start
// this returns.
COLORREF* LibraryColours() { return &qconLibrary.colours[QCON_CUSTOM_COLOURS]; }

// Gives the index into the working colours: button 265 checked gives 265 - 263 = 2. With none
// checked it gives 0, so the result can always be used as an index.
int CheckedClass(HWND page) {
  for (int id = kIdFirstClass; id <= kIdLastClass; ++id)
    if (IsDlgButtonChecked(page, id)) return id - kIdFirstClass;
  return 0;
}

// Painting the sample sends WM_CTLCOLOR, where the subclass reads the checked class and its
// working colour. Both must therefore be up to date before this call, as UpdateWindow paints at
// once.
void RepaintSample(HWND page) {
  HWND sample = GetDlgItem(page, kIdSample);
  InvalidateRect(sample, nullptr, TRUE);
  UpdateWindow(sample);
}

void SelectClassColour(HWND page, int index) {
  HWND box = GetDlgItem(page, kIdColourBox);
  LRESULT found = SendMessage(box, KOVCOLOR_FIND, 0, LPARAM(colours.working[index]));
  SendMessage(box, KOVCOLOR_SETSEL, WPARAM(found), 0);
}

void OnInit(HWND page) {
  colours.sampleBrush = 0;
  KovGuiCenterDialog(page, 0);
  CheckRadioButton(page, kIdFirstClass, kIdLastClass, kIdFirstClass);
  // The colours now in the library serve as fallbacks for keys missing from the file, so the load
  // has to come before the working copy is taken.
  QCON_COLORLOADCONFIG(LibraryColours(), QCON_MESSAGE_COLOURS);
  for (int i = 0; i < QCON_MESSAGE_COLOURS; ++i) colours.working[i] = LibraryColours()[i];
  colours.pageProc = WNDPROC(SetWindowLong(page, GWL_WNDPROC, LPARAM(QCON_CONFIGCOLORSSUBPROC)));
  // The box gets the custom colours before the first class's colour is looked up in it.
  SendDlgItemMessage(page, kIdColourBox, KOVCOLOR_SETCUSTOM, 0, LPARAM(qconLibrary.colours));
  SelectClassColour(page, 0);
}

}  // namespace

BOOL QCON_CONFIGCOLORSPROC(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInit(page);
      return TRUE;
    case WM_COMMAND:
      if (wParam >= kIdFirstClass && wParam <= kIdLastClass) {
        // Only moves the box's selection to the colour of the class; the working colours change on
        // a selection notice from the box.
        SelectClassColour(page, int(wParam) - kIdFirstClass);
        // The button is checked before the repaint because the sample takes its colour from the
        // checked class.
        CheckRadioButton(page, kIdFirstClass, kIdLastClass, int(wParam));
        RepaintSample(page);
        return TRUE;
      }
      switch (wParam) {
        case kIdColourBox:
          if (HIWORD(lParam) == KOVCOLOR_NOTIFY_SELECT) {
            HWND box = GetDlgItem(page, kIdColourBox);
            LRESULT index = SendMessage(box, KOVCOLOR_GETSEL, 0, 0);
            colours.working[CheckedClass(page)] =
                COLORREF(SendMessage(box, KOVCOLOR_GETCOLOR, WPARAM(index), 0));
            RepaintSample(page);
          }
          return TRUE;
        case IDOK:
          // The library's colours are set first, then saved from there, so the running console and
          // the file get the same values.
          for (int i = 0; i < QCON_MESSAGE_COLOURS; ++i) LibraryColours()[i] = colours.working[i];
          QCON_COLORSAVECONFIG(LibraryColours(), QCON_MESSAGE_COLOURS);
          KovGuiEndPageDialog(page, 1);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      if (colours.sampleBrush) DeleteObject(colours.sampleBrush);
      colours.sampleBrush = 0;
      return FALSE;
  }
  return QconPageCommon(page, message, wParam, QCON_PAGE_COLOURS);
}

LRESULT QCON_CONFIGCOLORSSUBPROC(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CTLCOLOR) {
    HWND control = HWND(LOWORD(lParam));
    if (HIWORD(lParam) == CTLCOLOR_STATIC && GetDlgCtrlID(control) == kIdSample) {
      HDC dc = HDC(wParam);
      // The brush returned last time is still owned here; it is deleted before its handle is
      // replaced, and WM_DESTROY deletes the last one.
      if (colours.sampleBrush) DeleteObject(colours.sampleBrush);
      // The nearest colour the device can show is used for both text background and brush, so the
      // two match in the sample.
      COLORREF colour = GetNearestColor(dc, colours.working[CheckedClass(page)]);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWFRAME));
      SetBkColor(dc, colour);
      colours.sampleBrush = CreateSolidBrush(colour);
      // A brush takes a new origin only when it is realized again, so this precedes SetBrushOrg,
      // which lines the brush up with the page's corner on the screen.
      UnrealizeObject(colours.sampleBrush);
      POINT origin = {0, 0};
      ClientToScreen(page, &origin);
      SetBrushOrg(dc, origin.x, origin.y);
      return LRESULT(colours.sampleBrush);
    }
    return LRESULT(KovGuiDlg3dCtlColor(page, message, wParam, lParam));
  }
  // The 3-D look asks whether to draw its border: none on this page.
  if (message == KOVDLG3D_BORDERQUERY && lParam) *reinterpret_cast<WORD*>(lParam) = 0;
  return CallWindowProc(colours.pageProc, page, message, wParam, lParam);
}
