// The contract between the areas of the session library. Each function is
// implemented by the area named in its section; other areas call it. Areas
// keep their own per-task or per-window state keyed by handle and clean it
// up in the lifecycle hooks below. Everything here runs on the thread of the
// task that holds the baton (or on the harness thread while no task runs).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win16/types.h"

namespace win16 {

// ---- sched (src/sched): tasks, clock, queues ---------------------------
namespace sched {

// The task that runs now; 0 on the harness thread outside any task.
HTASK CurrentTask();
// Module and instance of a task (0 when unknown).
HINSTANCE TaskInstance(HTASK task);
HMODULE TaskModule(HTASK task);
bool IsTask(HTASK task);

// What a new task runs. `entry` is called on the task's own thread with
// the baton held; its result is the task's exit code.
struct TaskStart {
  HMODULE module = 0;
  HINSTANCE instance = 0;
  HINSTANCE prevInstance = 0;
  std::string commandLine;   // ANSI, without the program name
  uint16_t showCommand = 1;  // SW_SHOWNORMAL
  std::function<int(HINSTANCE, HINSTANCE, char*, int)> entry;
};
// Creates a ready task (it runs when the scheduler next passes control).
// Returns 0 when no task could be made.
HTASK CreateTask(TaskStart start);

// Session clock: milliseconds since boot as GetTickCount reports them
// (start tick settable), and the session's local wall time in milliseconds
// since 1970-01-01 00:00 (fixed epoch and time zone in tests).
uint32_t Ticks();
int64_t LocalTimeMs();
// Moves the local time (DOS date and time settings) without touching the
// ticks, message times or timers; on the host clock too it is an offset,
// never a change to the host's clock.
void MoveLocalTime(int64_t deltaMs);

// The session's own timers of a window: delivered as WM_SYSTIMER (id in
// wParam), apart from the program's WM_TIMER timers, so an id never clashes
// with one of the program's. Setting one again resets it.
bool SetSystemTimer(HWND hwnd, UINT id, UINT ms);
void KillSystemTimer(HWND hwnd, UINT id);
// Removes timers and queued messages of a window that is being destroyed.
void OnWindowDestroyed(HWND hwnd);
// Marks the task that owns `hwnd` as having paint work (USER calls it
// after invalidating), so that GetMessage wakes for WM_PAINT.
void WakeForPaint(HTASK task);

// requested by kernel
// Ends the calling task at once (FatalAppExit): its WinMain does not
// continue; the task's exit code is `exitCode`. Called on the task's own
// thread; does not return.
[[noreturn]] void EndCurrentTask(int exitCode);

// requested by user
// Ends every task of the session (ExitWindows): the others unwind as at the
// session's end when the scheduler next runs them; called inside a task,
// that task ends at once (exit code 0) and the call does not return.
void EndAllTasks();

}  // namespace sched

// ---- kernel (src/kernel): modules, memory ------------------------------
namespace kernel {

// Called when a task ends: frees global blocks the task owns and drops the
// module usage of the task's program.
void OnTaskEnded(HTASK task);

// requested by user
// A global block that the clipboard took over belongs to the session from
// now on: no task's end frees it (false for an unknown block). The
// clipboard frees it through FreeSessionBlock, which leaves alone a block
// that is not the session's (one freed by a program whose handle now
// names a task's new block).
bool GiveBlockToSession(HGLOBAL block);
void FreeSessionBlock(HGLOBAL block);

// Resource bytes of a module or instance (the compiled resource section);
// false when the module has none.
bool ModuleResources(HINSTANCE instance, const uint8_t** data, size_t* size);

// The bytes of a named section of a module file on the host (an ELF
// shared object), read without loading it; false when the file is no
// module, the section is missing or anything lies outside the file.
bool ReadModuleFileSection(const std::string& hostPath, const char* section, std::string* bytes);

// requested by gdi
// a × b ÷ c rounded as MulDiv rounds (halves away from zero), in 64 bits;
// c must not be 0. MulDiv adds its 16-bit range, GDI its 32-bit one.
int64_t MulDivRounded(int64_t a, int64_t b, int64_t c);

// DOS path of a module's file (as GetModuleFileName gives it).
std::string ModuleDosPath(HMODULE module);
// Module of an instance handle (itself for libraries).
HMODULE ModuleOfInstance(HINSTANCE instance);

// requested by sched
// A program module whose code is already in the process (a test's
// WinMain), registered by name on first use. Each call makes a new instance
// (its own HINSTANCE); *prevInstance is an earlier live instance of the
// same module, else 0. Returns the module (0 on failure).
HMODULE RegisterProgramModule(const std::string& name, const std::string& dosPath,
                              const uint8_t* resources, size_t size, HINSTANCE* instance,
                              HINSTANCE* prevInstance);
// requested by sched
// Loads a program file and starts it as a task (as WinExec does); 0 when
// it could not be started.
HTASK StartProgram(const std::string& dosPath, const std::string& commandLine,
                   uint16_t showCommand);

}  // namespace kernel

// ---- files (src/files): drives and the current directory ---------------
namespace files {

// A new task inherits its parent's current drive and directories (the
// first task starts at C:\); the task's state goes when it ends.
void OnTaskCreated(HTASK task, HTASK parent);
void OnTaskEnded(HTASK task);

// Session boot: C: is root/C; other drives map to the given host folders.
// Creates C:\WINDOWS, C:\WINDOWS\SYSTEM and the alias table when missing.
struct Drive {
  char letter;
  std::string hostPath;
};
bool Boot(const std::string& root, const std::vector<Drive>& extraDrives);
void Shutdown();
// Network shares after Boot: each "\\SERVER\SHARE" (any case) stands for
// a mapped drive's root. False (and no shares) when one is malformed or
// names an unmapped drive.
struct Share {
  std::string unc;  // UTF-8
  char letter;
};
bool SetShares(const std::vector<Share>& shares);
// Reads a whole host file that is a regular file of at most `limit` bytes,
// never blocking on a FIFO or device; false otherwise.  // requested by kernel
bool ReadRegularFile(const std::string& host, size_t limit, std::string* data);
// Host path <-> DOS path. DosToHostPath resolves an existing or new name
// inside a drive (empty when it would escape the drive or is invalid);
// HostToDosPath gives the 8.3 DOS path of a host path that lies on a
// mapped drive (empty when it lies on none). Both work without a task.
std::string DosToHostPath(const std::string& dosPath);
std::string HostToDosPath(const std::string& hostPath);

}  // namespace files

// ---- user (src/user): windows -------------------------------------------
namespace user {

bool IsWindowHandle(HWND hwnd);
HTASK WindowTask(HWND hwnd);
// Calls the window's procedure (with the message trace).
LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The next window of the task that needs WM_PAINT (top-down, parents
// before children), or 0.
HWND NextWindowToPaint(HTASK task);
// Destroys every window the task created, and unregisters the classes of
// `module` when `lastInstance` is set.
void OnTaskEnded(HTASK task, HMODULE module, bool lastInstance);
// Input routing: where keyboard and mouse input go now.
HWND KeyboardTarget();                             // focus, else active window
HWND MouseTarget(POINT screen, int16_t* hitTest);  // capture, else hit-tested
// Visible parts of a window in screen coordinates (client area only when
// `clientOnly`), after clipping by its ancestors, by siblings above it
// (and, with WS_CLIPCHILDREN, by its visible children).
void VisibleRects(HWND hwnd, bool clientOnly, std::vector<RECT>* out);
// The menu a window stores (GetMenu/SetMenu of res). SetWindowMenu only
// stores it (false for a stale window); the caller recalculates the frame
// with SetWindowPos(SWP_FRAMECHANGED ...). Child windows keep their id here
// instead and have no menu.  // requested by res
HMENU GetWindowMenu(HWND hwnd);
bool SetWindowMenu(HWND hwnd, HMENU menu);
// Non-client layout in window coordinates (0,0 = the window's top-left),
// exactly as WM_NCCALCSIZE computes it; empty rects for absent parts. gdi
// draws the frame from it.
struct FrameLayout {
  RECT window;    // 0,0,cx,cy
  int16_t frame;  // frame/border width on each side (x); same in y
  RECT caption;   // caption bar including its bottom border line
  RECT sysMenu, minButton, maxButton;
  RECT menuBar;
  RECT vScroll, hScroll, sizeBox;
  RECT client;
};
bool GetFrameLayout(HWND hwnd, FrameLayout* out);
// The harness's clipboard seed and read (CF_TEXT, ANSI). The seed empties
// the clipboard as another program would (WM_DESTROYCLIPBOARD to the
// owner) and leaves it without owner; false while the clipboard is open.
// The read gives the text up to its NUL or the block's end, empty when
// there is none.
bool SeedClipboardText(const std::string& ansi);
// A press on a scroll bar, tracked until the button is released (a modal
// loop on the session clock). `parts` reads the bar now (it is read again
// at every step, since the program moves the thumb as it scrolls); `notify`
// sends one scroll code with its position (the track position for
// SB_THUMBTRACK and SB_THUMBPOSITION). An arrow or the shaft sends its code
// at once, again after kScrollFirstDelay and then every kScrollRepeat while
// the button is held over the same part (the shaft stops when the thumb
// reaches the cursor); the thumb follows the mouse with SB_THUMBTRACK and
// ends with SB_THUMBPOSITION. SB_ENDSCROLL comes last. A press sent while
// the button is not down (GetKeyState) is a single click: its code (or the
// thumb's position) and SB_ENDSCROLL.
constexpr UINT kScrollFirstDelay = 200;
constexpr UINT kScrollRepeat = 50;
struct ScrollBarParts {
  bool vertical;
  RECT bar;       // screen coordinates
  int16_t arrow;  // length of each arrow
  int16_t thumb;  // length of the thumb
  int16_t min, max, pos;
};
void TrackScrollBar(HWND capture, const std::function<bool(ScrollBarParts*)>& parts,
                    const std::function<void(int code, int pos)>& notify, POINT screen);
std::string ClipboardTextNow();
// The session ends: its clipboard data is freed and the store left empty
// and closed, and the caret blink time and system colours go back to the
// standard ones, so that a later session of the process starts afresh.
void ClipboardOnSessionEnded();
void SystemOnSessionEnded();
// The caret now: its window (0 when none), position in client
// coordinates, size, and whether it is shown (hide count 0).
void CaretNow(HWND* window, POINT* pos, int* width, int* height, bool* shown);

}  // namespace user

// ---- shell (src/shell): dropped files ----------------------------------
namespace shell {

// The harness's drop: qualifies each DOS path (false when one cannot be),
// builds the drop block with the names in ANSI and posts WM_DROPFILES to
// `window` or its nearest ancestor with WS_EX_ACCEPTFILES (false, nothing
// posted, when none accepts files).
bool DropFiles(HWND window, const std::vector<std::string>& dosPaths);

}  // namespace shell

// ---- gdi (src/gdi): drawing ----------------------------------------------
namespace gdi {

// Draws the non-client area of a window (frame, caption, menu bar, scroll
// bars) into the screen; DefWindowProc's WM_NCPAINT calls it.
void PaintNonClient(HWND hwnd, bool active);
// Saves the screen, or the part of it that a window covers, as PNG.
bool SaveScreenshot(const std::string& hostPath, HWND hwnd /* 0 = whole screen */);
// A printer's settings as its driver gives them: loads "<driver>.DRV"
// (the extension added when missing) and asks its ExtDeviceMode (ordinal
// 90) for the record of device and port (its current settings, with the
// named fields of `input`, a DEVMODE, merged when given). Returns the
// driver, still loaded for the caller to free, with `*record` holding the
// driver's whole record (the size mode 0 gives), or empty when the driver
// refused. 0 when the driver cannot be loaded or has no ExtDeviceMode.
HINSTANCE PrinterSettings(const char* driver, const char* device, const char* port,
                          const void* input, std::vector<uint8_t>* record);

}  // namespace gdi

// ---- res (src/res): modal loops ------------------------------------------
namespace res {

// One item of a menu as the menu bar painter and hit-tester see it.
struct MenuItemView {
  UINT flags = 0;    // MF_ flags (MF_POPUP, MF_GRAYED, MF_SEPARATOR, MF_HELP ...)
  UINT id = 0;       // command id, or the pop-up's HMENU
  std::string text;  // ANSI, with '&' mnemonics and '\t' accelerator text
  bool hilite = false;
};
// The items of a menu (false for a bad handle).
bool MenuItems(HMENU menu, std::vector<MenuItemView>* out);
// Paints a window's menu bar into `bar` (window coordinates) of hdc
// (a window DC); gdi's PaintNonClient may call it.
void PaintMenuBar(HWND hwnd, HDC hdc, const RECT& bar);
// The menu-bar loop: DefWindowProc calls it for WM_SYSCOMMAND SC_MOUSEMENU
// (click on HTMENU, lParam = screen point) and SC_KEYMENU (Alt/F10,
// lParam = the mnemonic character or 0). Sends WM_INITMENU,
// WM_INITMENUPOPUP, WM_MENUSELECT and, on a choice, WM_COMMAND.
void TrackMenuBar(HWND hwnd, UINT command, LPARAM lParam);
// A window is being destroyed: its menu and system menu go with it (user
// calls it from DestroyWindow before WM_NCDESTROY).
void OnWindowDestroyed(HWND hwnd);
// Registers the system classes ("#32770", BUTTON, STATIC, EDIT, LISTBOX,
// COMBOBOX, SCROLLBAR, the menu window "#32768") with hInstance 0; safe to
// call again. user calls it before looking up a class in CreateWindow.
void RegisterSystemClasses();

// Icons from bytes, for ExtractIcon and NE icon readers: the index-th
// RT_GROUP_ICON of a resource blob (index -1 gives the count, as an
// HICON-sized number), or one icon image (BITMAPINFOHEADER, XOR and AND
// masks as in RT_ICON). 0 when the bytes are not a valid icon.
HICON IconFromBlob(const uint8_t* blob, size_t size, int index);
HICON IconFromImage(const uint8_t* image, size_t size);

// What the harness's modal rules use to act on res's modal windows
// (Info::window): choose a menu item by its text ('&' and the text after
// '\t' ignored, case-insensitive) in a menu loop; choose a list/combo item
// by text in a dialog; press a dialog button (WM_COMMAND with its id, as
// a click does). Each returns false when nothing matched.
bool ChooseMenuItem(HWND menuWindow, const std::string& text);
bool ChooseDialogItem(HWND dialog, int controlId, const std::string& text);
bool PressDialogButton(HWND dialog, int controlId);
// Whether a window is a dialog (made from a template); *templateId gets
// its resource id, -1 when it was made by name or indirectly.
bool DialogTemplateOf(HWND hwnd, int* templateId);

}  // namespace res

// ---- testing hooks (implemented in src/sched, used by modal loops) ----
namespace modal {

enum class Kind { Dialog, MessageBox, Menu, CommonDialog };

struct Info {
  Kind kind = Kind::Dialog;
  HWND window = 0;
  int templateId = -1;  // dialog resource id, -1 when none (by name/indirect)
  std::string caption;  // ANSI
  std::string text;     // message box text (ANSI)
  UINT style = 0;       // message box flags
};

// Every modal loop calls this when its task has nothing else to do. The
// harness's rules (or, in the main job, the default policy) act on the
// window: they may send it messages (set text, check, choose, press a
// button). Returns true when something acted; false means no rule applies:
// the failure is recorded and the loop must end itself with its cancel
// result so that nothing hangs.
bool Idle(const Info& info);

}  // namespace modal

namespace res {

// requested by commdlg
// A modal dialog from template bytes as DialogBoxIndirectParam makes it,
// whose modal loop the harness sees as `kind` with `templateId` (-1 =
// none); a non-null `caption` replaces the template's. The EndDialog
// value, -1 when the dialog could not be made.
int DialogBoxAs(modal::Kind kind, HINSTANCE instance, const uint8_t* data, size_t size, HWND owner,
                DLGPROC proc, LPARAM param, int templateId, const char* caption);

}  // namespace res

}  // namespace win16
