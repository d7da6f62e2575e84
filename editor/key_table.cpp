// The key table: one entry per key command of the accelerator tables, in
// command order and ending with command 0, with the default bindings of
// the key functions, and the dispatch of a key command to its function.
#include "wbedit.h"

namespace {

// The closing 0 is what every walk over the table stops at, so it must stay last. The numbers have
// gaps (2135 is followed by 2137), which is why entries are searched for and not indexed by
// command.
constexpr uint16_t kCommands[kKeyEntries] = {
    2100, 2101, 2102, 2103, 2104, 2105, 2106, 2107, 2108, 2109, 2110, 2111, 2112, 2113, 2114, 2115,
    2116, 2117, 2118, 2119, 2120, 2121, 2122, 2123, 2124, 2125, 2126, 2127, 2128, 2129, 2130, 2131,
    2132, 2133, 2134, 2135, 2137, 2138, 2139, 2200, 2201, 2202, 2203, 2204, 2205, 2206, 2207, 2208,
    2209, 2210, 2211, 2212, 2213, 2214, 2215, 2216, 2217, 2218, 2219, 2220, 2221, 2222, 2223, 2224,
    2225, 2226, 2227, 2228, 2229, 2230, 2231, 2232, 2233, 2234, 2235, 2236, 2237, 2238, 2239, 2301,
    2302, 2303, 2304, 2305, 2306, 2307, 2308, 2309, 2310, 2311, 2320, 2321, 2322, 2324, 2325, 2326,
    2327, 2328, 2329, 2330, 2331, 2340, 2341, 2342, 2343, 2344, 2345, 2346, 2347, 2348, 2349, 2350,
    2351, 2360, 2361, 2362, 2363, 2364, 2365, 2366, 2367, 2368, 2369, 2370, 2371, 2400, 2401, 2402,
    2403, 2404, 2405, 2406, 2407, 2408, 2409, 2410, 2411, 2412, 2413, 2414, 2415, 2418, 2419, 2420,
    2421, 2422, 2423, 2424, 2425, 2426, 2427, 2430, 2431, 2432, 2433, 2434, 2435, 2436, 2437, 2438,
    2439, 2440, 2441, 2450, 2451, 2452, 2453, 2454, 2455, 2460, 2461, 2462, 2463, 2470, 2471, 2472,
    2473, 2491, 2492, 2493, 2500, 2510, 2511, 2512, 2513, 0};

// Holds the function itself, not its number, so the defaults stay right when entries of kFunctions
// move.
struct Binding {
  uint16_t command;
  KEYFUNCTION function;
};

// The 79 bindings at start.
constexpr Binding kDefaults[] = {
    {2103, delete_line},
    {2110, delete_to_eol},
    {2113, next_window},
    {2115, PrintKey},
    {2117, wx_help},
    {2121, about},
    {2123, save_all_exit},
    {2200, find_again},
    {2201, to_bottom},
    {2202, copy},
    {2205, find_files_containing},
    {2206, goto_line},
    {2211, list_files_containing},
    {2213, split_line},
    {2217, replace},
    {2218, find},
    {2219, to_top},
    {2221, paste},
    {2222, toggle_wordwrap},
    {2223, cut},
    {2225, undo},
    {2301, save_file},
    {2302, open_file},
    {2303, ShowDocumentPreferences},
    {2306, record_macro},
    {2307, play_macro},
    {2311, wrap_para},
    {2343, CloseWindowKey},
    {2344, restore_window},
    {2345, next_window},
    {2349, zoom_window},
    {2360, token_help},
    {2361, stamp},
    {2363, wx_compile},
    {2364, wx_run},
    {2400, cursor_up},
    {2401, cursor_down},
    {2402, cursor_left},
    {2403, cursor_right},
    {2408, window_down},
    {2409, window_up},
    {2410, word_left},
    {2411, word_right},
    {2412, select_line_up},
    {2413, select_line_down},
    {2414, select_char_left},
    {2415, select_char_right},
    {2418, select_word_left},
    {2419, select_word_right},
    {2420, page_up},
    {2421, page_down},
    {2422, top_of_window},
    {2423, bottom_of_window},
    {2424, select_page_up},
    {2425, select_page_down},
    {2430, beginning_of_line},
    {2432, beginning_of_buffer},
    {2433, select_to_bol},
    {2434, select_to_top},
    {2435, end_of_line},
    {2437, end_of_buffer},
    {2438, select_to_eol},
    {2439, select_to_end},
    {2440, tab_right},
    {2450, toggle_insert},
    {2451, copy},
    {2452, paste},
    {2453, delete_char},
    {2454, delete_word_right},
    {2455, cut},
    {2460, backspace},
    {2461, undo},
    {2462, delete_word_left},
    {2463, backspace},
    {2470, enter},
    {2491, undo},
    {2492, copy},
    {2493, cut},
    {2500, unmark_block},
};

// The functions that run without a document window.
constexpr KEYFUNCTION kWithoutDocument[] = {
    new_file,
    open_file,
    about,
    exit_editor,
    exit_windows,
    save_all_exit,
    save_all_exit_windows,
    find_files_containing,
    list_files_containing,
    editor_help,
};

}  // namespace

// Builds the table on the first call and returns the same array from then on. Callers change
// bindings and key names directly in it.
KEYENTRY* KeyTable() {
  EditorState& a = App();
  if (!a.keyTableReady) {
    // Each entry starts with an empty key name and function 0, which is unbound. RebuildKeyNames
    // fills in the key names separately.
    for (int i = 0; i < kKeyEntries; ++i) a.keyTable[i] = KEYENTRY{kCommands[i], {}, 0};
    // Turns each default into a number: {2103, delete_line} stores 22 in the entry of command
    // 2103, delete_line being the 22nd function. A command that is not in kCommands is passed over
    // silently.
    for (const Binding& d : kDefaults)
      for (KEYENTRY* e = a.keyTable; e->command; ++e)
        if (e->command == d.command) e->function = KeyFunctionNumber(d.function);
    // From here on the defaults are not applied again, so later bindings by the user or a keyboard
    // file survive.
    a.keyTableReady = 1;
  }
  return a.keyTable;
}

// Returns 1 when a function was run and 0 when the command is not in the table, is unbound or may
// not run now. Command 0 never matches, because the loop ends before the closing entry is
// compared.
int RunKeyCommand(UINT command, bool withoutDocument) {
  for (KEYENTRY* e = KeyTable(); e->command; ++e) {
    if (e->command != command) continue;
    // An unbound entry holds 0, for which KeyFunctionAt gives null.
    KEYFUNCTION function = KeyFunctionAt(e->function);
    if (function == nullptr) return 0;
    // Without a document only the listed functions may run: 2302 (open_file) goes ahead, 2202
    // (copy) gives 0.
    if (withoutDocument) {
      bool allowed = false;
      for (KEYFUNCTION f : kWithoutDocument) allowed |= f == function;
      if (!allowed) return 0;
    }
    // The function's own result is dropped, so CloseWindowKey counts as run even when it finds no
    // view.
    function();
    return 1;
  }
  return 0;
}
