// A running editor in a headless session for the window, menu and
// painting tests: started in plain mode (the BASIC libraries are not
// beside the test), driven by messages inside its task.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "wbedit.h"
#include "win16/testing.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace editor_test {

using win16::testing::Session;

// The status bar's text without its trailing blanks ("" without a status
// bar); call inside the editor's task.
inline std::string StatusBarText() {
  char text[300] = {};
  if (App().statusBar) GetWindowText(App().statusBar, text, sizeof(text));
  std::string t = text;
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

struct Editor {
  Session s;
  HTASK task = 0;

  Editor() { s.AnswerMessageBox("wb dlls are missing", IDOK); }

  void Start(const std::string& cmdLine = "", int show = SW_SHOWNORMAL) {
    task = s.StartTask("WBEDIT", "C:\\QORVIN\\WBEDIT.EXE", WinMain, cmdLine, show, win16_resources,
                       win16_resources_size);
    s.RunUntilIdle();
    ASSERT_TRUE(s.TaskRunning(task));
  }
  // Runs `fn` in the editor's task, then lets the posted work run.
  void In(const std::function<void()>& fn) {
    s.RunInTask(task, fn);
    s.RunUntilIdle();
  }
  void File(const std::string& dosPath, const std::string& text = "x\r\n") {
    std::ofstream(s.HostPath(dosPath), std::ios::binary) << text;
  }
  bool Ended() {
    return s.RunUntil([&] { return !s.TaskRunning(task); }, 60000);
  }
  int MessageBoxesWith(const std::string& text) {
    int n = 0;
    for (const auto& m : s.ModalsSeen())
      if (m.kind == "messagebox" && m.text.find(text) != std::string::npos) ++n;
    return n;
  }
  std::string Status() {
    std::string text;
    In([&] { text = StatusBarText(); });
    return text;
  }
  // A key with modifiers held around it, then the work it posted.
  void Press(uint16_t vk, std::initializer_list<uint16_t> mods = {}) {
    for (uint16_t m : mods) s.KeyDown(m);
    s.KeyDown(vk);
    s.KeyUp(vk);
    for (auto m = std::rbegin(mods); m != std::rend(mods); ++m) s.KeyUp(*m);
    s.RunUntilIdle();
  }
  void Type(const std::string& text) {
    s.TypeText(text);
    s.RunUntilIdle();
  }
  int Events(const std::string& kind) {
    int n = 0;
    for (const auto& e : s.Events())
      if (e.kind == kind) ++n;
    return n;
  }
};

// Dialog answers: one rule that acts once on the dialog `dialogId`.
using Action = Session::Action;
inline Action Set(int id, const std::string& text) {
  return Action{Action::Type::SetText, id, text};
}
inline Action Flag(int id, bool on) {
  return Action{on ? Action::Type::Check : Action::Type::Uncheck, id};
}
inline Action Press(int id) { return Action{Action::Type::Press, id}; }
inline void Answer(Editor& e, int dialogId, std::vector<Action> actions) {
  Session::Rule r;
  r.dialogId = dialogId;
  r.actions = std::move(actions);
  r.times = 1;
  e.s.AddRule(r);
}

// The title of a window.
inline std::string Title(HWND w) {
  char text[160] = {};
  GetWindowText(w, text, sizeof(text));
  return text;
}

// Replaces the current view's buffer text by `lines` (line records of the
// buffer's own sub-allocator) and puts every view of it on the first line.
inline void SetLines(const std::vector<std::string>& lines) {
  EditorState& a = App();
  BUFFERRECORD* b = a.currentBuffer;
  ASSERT_NE(b, nullptr);
  LINERECORD* first = nullptr;
  LINERECORD* last = nullptr;
  for (const std::string& text : lines) {
    auto* line = static_cast<LINERECORD*>(xalloc(b, sizeof(LINERECORD)));
    ASSERT_NE(line, nullptr);
    uint32_t size = uint32_t(text.size()) + 16;
    auto* piece = static_cast<char*>(xalloc(b, size));
    ASSERT_NE(piece, nullptr);
    std::memcpy(piece, text.data(), text.size());
    LINERECORD r{};
    r.text = piece;
    r.storedLength = uint16_t(size);
    r.textLength = uint16_t(text.size());
    r.previous = last;
    std::memcpy(line, &r, sizeof(r));
    if (last)
      last->next = line;
    else
      first = line;
    last = line;
  }
  b->firstLine = first;
  for (VIEWRECORD* v = a.viewList; v; v = v->next) {
    if (v->buffer != b) continue;
    v->topLine = v->cursorLine = v->markLine = first;
    v->cursorColumn = v->markColumn = 0;
    v->blockMarked = 0;
    v->horizontalOffset = 0;
    v->dirty |= VIEW_RENUMBER | VIEW_NEW_DIRTY;
  }
  RenumberLines();
}

}  // namespace editor_test
