/*
 * Builds a screen from linked-in resources and saves it as a picture: a dialog with filled
 * controls, a window with a menu, and a second dialog. The first task creates them and then pumps
 * messages, so the test lets the session go idle before taking the screenshot. A second task then
 * raises a message box, whose answer is set up before that task starts.
 */
#include <gtest/gtest.h>
#include "win16/testing.h"
#include "windows.h"
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;
using win16::testing::Session;
BOOL CALLBACK P(HWND d, UINT m, WPARAM, LPARAM) {
  if (m == WM_INITDIALOG) {
    for (const char* c : {"Red", "Green"}) SendDlgItemMessage(d, 104, CB_ADDSTRING, 0, LPARAM(c));
    SendDlgItemMessage(d, 104, CB_SETCURSEL, 1, 0);
    SetDlgItemText(d, 101, "Hello world");
    CheckDlgButton(d, 102, 1);
    // Clears the radio buttons from 105 to 106, then checks 106.
    CheckRadioButton(d, 105, 106, 106);
    return TRUE;
  }
  return FALSE;
}
BOOL CALLBACK P2(HWND d, UINT m, WPARAM, LPARAM) {
  if (m == WM_INITDIALOG) {
    for (const char* c : {"pear", "apple", "fig"}) SendDlgItemMessage(d, 3, LB_ADDSTRING, 0, LPARAM(c));
    // The index counts from 0 in list order: as added it means apple, but a sorted list would make
    // it fig.
    SendDlgItemMessage(d, 3, LB_SETCURSEL, 1, 0);
    SetDlgItemText(d, 2, "line one\r\nline two");
    return TRUE;
  }
  return FALSE;
}
TEST(Scratch, Shot) {
  Session s;
  HWND dlg = 0, dlg2 = 0;
  HTASK t = s.StartTask("S", "C:\\S.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    dlg = CreateDialog(inst, MAKEINTRESOURCE(100), 0, P);
    ShowWindow(dlg, SW_SHOW);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = inst;
    // A system colour needs the added 1 here, since colour index 0 would otherwise read as a null
    // brush.
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "Main";
    RegisterClass(&wc);
    HWND w = CreateWindow("Main", "Main", WS_OVERLAPPEDWINDOW, 0, 250, 280, 200, 0, LoadMenu(inst, MAKEINTRESOURCE(10)), inst, nullptr);
    ShowWindow(w, SW_SHOW);
    dlg2 = CreateDialog(inst, MAKEINTRESOURCE(200), 0, P2);
    SetWindowPos(dlg2, 0, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dlg2, SW_SHOW);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) if (!IsDialogMessage(dlg, &m)) DispatchMessage(&m);
    return 0;
  }, "", 1, win16_resources, win16_resources_size);
  s.RunUntilIdle();
  s.Screenshot("/tmp/res_shot.png");
  s.AnswerMessageBox("Save", IDYES);
  HTASK t2 = s.StartTask("S2", "C:\\S2.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    return MessageBox(0, "Save changes to the document before closing?", "Editor", MB_YESNOCANCEL | MB_ICONQUESTION);
  });
  s.RunUntilIdle();
  (void)t; (void)t2;
}
