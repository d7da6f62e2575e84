// The key functions that keys can be bound to, their names (strings 304 +
// i, in the same order) and the look-ups between names and functions.
#include <cstring>

#include "wbedit.h"

// Adapts close_window, which wants a window, to the argument-free shape of a key function by
// passing the current view's window. Returns 0 when there is no current view.
int CloseWindowKey() {
  VIEWRECORD* v = App().currentView;
  if (v == nullptr) return 0;
  close_window(v->window);
  return 1;
}

// The result is 1 whatever print() did, since nothing of its outcome is passed on.
int PrintKey() {
  print();
  return 1;
}

namespace {

// In name order; the last eight exist in BASIC mode only. The functions
// after them have no name (they are bound only by the defaults).
constexpr KEYFUNCTION kFunctions[] = {
    about,
    backspace,
    beginning_of_buffer,
    beginning_of_line,
    bottom_of_window,
    cascade,
    change_case,
    CloseWindowKey,
    compare,
    copy,
    copy_block,
    copy_line,
    cursor_down,
    cursor_left,
    cursor_right,
    cursor_up,
    customizing,
    cut,
    cut_block,
    cut_line,
    delete_char,
    delete_line,
    delete_to_eol,
    delete_word_left,
    delete_word_right,
    editor_help,
    end_of_line,
    end_of_buffer,
    enter,
    exit_editor,
    exit_windows,
    find,
    find_again,
    find_files_containing,
    goto_line,
    list_files_containing,
    lowercase,
    new_file,
    new_window,
    next_window,
    open_file,
    page_up,
    page_down,
    paste,
    play_macro,
    prev_window,
    PrintKey,
    record_macro,
    replace,
    restore_window,
    revert,
    save_all,
    save_all_exit,
    save_all_exit_windows,
    save_file,
    save_file_close_window,
    select_all,
    select_char_left,
    select_char_right,
    select_line,
    select_line_up,
    select_line_down,
    select_page_down,
    select_page_up,
    select_to_top,
    select_to_bol,
    select_to_end,
    select_to_eol,
    select_word,
    select_word_left,
    select_word_right,
    split_line,
    stamp,
    tab_right,
    tile,
    to_bottom,
    to_center,
    to_top,
    toggle_backup,
    toggle_insert,
    toggle_status,
    toggle_wordwrap,
    top_of_window,
    token_help,
    undo,
    unmark_block,
    uppercase,
    window_down,
    window_up,
    word_left,
    word_right,
    wrap_para,
    zoom_window,
    wx_abort,
    wx_compile,
    wx_dialog_editor,
    wx_help,
    wx_recorder,
    wx_run,
    wx_save_code,
    wx_save_exe,
    ShowDocumentPreferences,
};
constexpr uint32_t kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);
// Breaks the build when a function is added without raising the name count. The one surplus entry
// is ShowDocumentPreferences, which stands last and has no name.
static_assert(kFunctionCount == kFunctionNamesBasic + 1);

// Folds only a to z, so 'q' becomes 'Q' while digits, '_' and accented letters stay as they are.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool SameNameFolded(const char* a, const char* b) {
  for (; *a && FoldAscii(*a) == FoldAscii(*b); ++a, ++b) {
  }
  // Both must have ended: "cut" against "cut_line" leaves the loop with a at its end and b at '_',
  // which is no match.
  return *a == 0 && *b == 0;
}

}  // namespace

// Loads the names once and keeps them. The count doubles as the mark of the mode, so a change of
// basicMode makes the cached table stale; it is then freed and loaded again, and name pointers
// handed out earlier die with it.
const FUNCNAMETABLE* FunctionNames() {
  EditorState& a = App();
  uint16_t count = a.basicMode ? kFunctionNamesBasic : kFunctionNamesPlain;
  if (a.functionNames && a.functionNames->count == count) return a.functionNames;
  if (a.functionNamesBlock) {
    GlobalUnlock(a.functionNamesBlock);
    GlobalFree(a.functionNamesBlock);
    a.functionNamesBlock = 0;
    a.functionNames = nullptr;
  }
  // Locked for the rest of the run.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFunctionNameBlock);
  auto* t = block ? static_cast<FUNCNAMETABLE*>(GlobalLock(block)) : nullptr;
  // Nothing has been cached at this point, so the next call tries again.
  if (t == nullptr) {
    if (block) GlobalFree(block);
    return nullptr;
  }
  t->count = count;
  for (int i = 0; i < count; ++i)
    LoadString(a.instance, UINT(IDS_FUNCTION_NAMES + i), t->names[i], kKeyNameChars + 1);
  a.functionNamesBlock = block;
  a.functionNames = t;
  return t;
}

// Numbers start at 1 because 0 means "no function" in the key table: about is 1, backspace is 2.
// KeyFunctionAt is the inverse.
uint32_t KeyFunctionNumber(KEYFUNCTION function) {
  if (function == nullptr) return 0;
  for (uint32_t i = 0; i < kFunctionCount; ++i)
    if (kFunctions[i] == function) return i + 1;
  return 0;
}

KEYFUNCTION KeyFunctionAt(uint32_t number) {
  return number >= 1 && number <= kFunctionCount ? kFunctions[number - 1] : nullptr;
}

// Only the names of the current mode are searched, so a BASIC-only name gives 0 in the plain
// editor. Index plus one is the function number because both tables share one order.
uint32_t KeyFunctionByName(const char* name) {
  const FUNCNAMETABLE* t = FunctionNames();
  if (t == nullptr || name == nullptr || name[0] == 0) return 0;
  for (int i = 0; i < t->count; ++i)
    if (t->names[i][0] && SameNameFolded(name, t->names[i])) return uint32_t(i + 1);
  return 0;
}

// Gives null for 0, for numbers past the mode's names and for empty names. The pointer leads into
// the cached table, so copy the name if it must outlive a mode change.
const char* KeyFunctionName(uint32_t number) {
  const FUNCNAMETABLE* t = FunctionNames();
  if (t == nullptr || number < 1 || number > t->count) return nullptr;
  const char* name = t->names[number - 1];
  return name[0] ? name : nullptr;
}
