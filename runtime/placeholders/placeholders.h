// What the placeholders of this folder stand in for (see README.md).
#pragma once

#include <cstdint>

#include "windows.h"

struct RunContext;
typedef void (*BUILTINPROC)(RunContext* c);
struct RUNENV;

extern "C" {
LRESULT VIEWPORTWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT THERMOMETERWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT KOVPICTWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DDEWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}

// The DDE conversation class "BASICDDE".
void RegisterDdeClass(HINSTANCE instance);

// The family clean-ups of DestroyRunEnv.
void DestroyRunMessageWindow(RUNENV* env);
void EndRunDdeConversations(RUNENV* env);
void FreeRunPlaybackQueue(RUNENV* env);

// Opcodes that need the machinery of later work: they raise (1, 1).
bool OpBreakpointTrap(RunContext* c, uint16_t* next);
bool OpCallDllRoutine(RunContext* c, const uint16_t* operands, bool function, uint16_t* next);
bool OpInlineCode(RunContext* c, const uint16_t* operands, uint16_t* next);

// The built-in numbers of the families not built yet: they raise 349.
void FillPendingBuiltins(BUILTINPROC* table);
