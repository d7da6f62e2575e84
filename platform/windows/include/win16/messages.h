// messages: tasks, message queues, timers, the clock and input state.
//
// Conventions of this session:
// - Exactly one task runs at a time. Control passes to another task only in
//   GetMessage, WaitMessage, Yield, DirectedYield, a PeekMessage that finds
//   nothing (not with PM_NOYIELD) and a SendMessage to another task's
//   window. Messages sent to a task are served inside whichever of these
//   calls it is blocked in.
// - GetMessage/PeekMessage look, in order, at: messages sent by other tasks
//   (served, never returned), posted messages, WM_QUIT (once no posted
//   message remains), hardware input, WM_PAINT (generated while a window
//   has an update region, never queued), WM_TIMER (one per due timer).
// - A queue holds 8 posted messages unless SetMessageQueue changes it;
//   PostMessage into a full queue fails.
// - GetKeyState and GetAsyncKeyState return int16_t so that "< 0" means
//   "down" as callers expect.
#pragma once

#include "win16/types.h"

// GetQueueStatus / GetInputState flags.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_ALLINPUT 0x007F

// ---- queues ---------------------------------------------------------------

// Returns FALSE when the message is WM_QUIT. hwnd 0 and a range of 0, 0
// match everything.
BOOL GetMessage(MSG* lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
// PM_REMOVE / PM_NOREMOVE, with PM_NOYIELD. An empty peek without
// PM_NOYIELD lets other tasks run once before it returns FALSE.
BOOL PeekMessage(MSG* lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT fuRemove);
// hwnd 0 posts to the current task; HWND_BROADCAST to every top-level
// window. FALSE for an unknown window or a full queue.
BOOL PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
BOOL PostAppMessage(HTASK htask, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Same task: a direct call of the window procedure. Another task's window:
// that task runs the procedure inside its own blocking call while the
// caller waits (and serves messages sent to it). HWND_BROADCAST sends to
// every top-level window and returns 0. 0 for an unknown window.
LRESULT SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// TRUE while the current task runs a message sent by another task.
BOOL InSendMessage();
// Lets the task that sent the current message go on with `result`.
void ReplyMessage(LRESULT lResult);
void PostQuitMessage(int nExitCode);
void WaitMessage();
// Lets other ready tasks run; returns at once when none is.
BOOL Yield();
BOOL DirectedYield(HTASK htask);
// Posts WM_CHAR / WM_SYSCHAR for a WM_KEYDOWN / WM_SYSKEYDOWN of a key
// that types a character (US keyboard). TRUE when the message was a key
// message.
BOOL TranslateMessage(const MSG* lpmsg);
// WM_TIMER with a TIMERPROC in lParam calls it; other messages go to the
// window procedure. 0 for hwnd 0.
LRESULT DispatchMessage(const MSG* lpmsg);
// Time and cursor position (MAKELONG(x, y), screen) of the last message
// the task read.
DWORD GetMessageTime();
DWORD GetMessagePos();
// HIWORD: QS_ kinds of message waiting; LOWORD: kinds that arrived since
// the last call.
DWORD GetQueueStatus(UINT fuFlags);
// 1..120 messages; resets the queue (its posted messages are lost).
BOOL SetMessageQueue(int cMsg);

// ---- tasks ----------------------------------------------------------------

HTASK GetCurrentTask();
BOOL IsTask(HTASK htask);
UINT GetNumTasks();

// ---- timers ---------------------------------------------------------------

// With a window: the timer (hwnd, idTimer) is set or reset, the result is
// idTimer. Without: a new id is made and returned. 0 on failure (injected
// failure "SetTimer"). uTimeout 0 counts as 1 ms.
UINT SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc);
BOOL KillTimer(HWND hwnd, UINT idTimer);

// ---- clock ------------------------------------------------------------------

DWORD GetTickCount();
DWORD GetCurrentTime();

// ---- input state ----------------------------------------------------------

// High bit: down at the most recent injected event; low bit: pressed since
// the last call.
int16_t GetAsyncKeyState(int vKey);
// As of the last input message the task read: high bit down, low bit
// toggled (VK_CAPITAL, VK_NUMLOCK, VK_SCROLL).
int16_t GetKeyState(int vKey);
// 256 bytes: 0x80 down, 0x01 toggled.
void GetKeyboardState(BYTE* lpbKeyState);
void SetKeyboardState(BYTE* lpbKeyState);
void GetCursorPos(POINT* lppt);
void SetCursorPos(int x, int y);
UINT GetDoubleClickTime();  // 500 unless set
void SetDoubleClickTime(UINT uInterval);
// TRUE when keyboard or mouse input waits in the system queue.
BOOL GetInputState();

// ---- platform functions ---------------------------------------------------
namespace win16 {

// Marks the calling task's next empty PeekMessage (without PM_NOYIELD) or
// Yield as a busy poll: one that follows the task's own work, not one that
// waits for something. A task that computes and pumps between steps calls
// it before it pumps. A busy poll lets ready tasks run and otherwise
// returns at once; it costs a fixed virtual time (50 microseconds, so 20
// busy polls move the virtual clock 1 ms under RunFor and RunUntil) and on
// the host clock still lets the harness look in every 50 ms. A poll that
// is not marked waits, as before, until time moves or another task acts.
void BusyPoll();

}  // namespace win16
