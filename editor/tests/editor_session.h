// A running editor in a test session, for the document and file tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wbedit.h"
#include "win16/testing.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

struct EditorSession {
  win16::testing::Session s;
  HTASK task = 0;

  EditorSession() { s.AnswerMessageBox("wb dlls are missing", IDOK); }

  void Start(const std::string& cmdLine = "") {
    task = s.StartTask("WBEDIT", "C:\\QORVIN\\WBEDIT.EXE", WinMain, cmdLine, SW_SHOWNORMAL,
                       win16_resources, win16_resources_size);
    s.RunUntilIdle();
    ASSERT_TRUE(s.TaskRunning(task));
  }
  void In(const std::function<void()>& fn) { s.RunInTask(task, fn); }
  void Write(const std::string& dosPath, const std::string& bytes) {
    std::ofstream(s.HostPath(dosPath), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& dosPath) {
    std::ifstream in(s.HostPath(dosPath), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& dosPath) {
    return static_cast<bool>(std::ifstream(s.HostPath(dosPath)));
  }
  // The DOS names in a folder that match `pattern` (find-first syntax).
  std::vector<std::string> Names(const std::string& pattern) {
    std::vector<std::string> names;
    In([&] {
      KOVFINDDATA find;
      int16_t h = KovKrnlFindFirst(pattern.c_str(), 0, &find);
      if (h == -1) return;
      do names.push_back(find.name);
      while (KovKrnlFindNext(h, &find));
      KovKrnlFindClose(h);
    });
    return names;
  }
  int MessageBoxesWith(const std::string& text) {
    int n = 0;
    for (const auto& m : s.ModalsSeen())
      if (m.kind == "messagebox" && m.text.find(text) != std::string::npos) ++n;
    return n;
  }
  void Close() {
    In([&] { PostMessage(App().frame, WM_CLOSE, 0, 0); });
    ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(task); }, 60000));
  }
  // A rule answering the common dialog titled `title` with `name`.
  void ChooseInFileDialog(const std::string& title, const std::string& name) {
    win16::testing::Session::Rule r;
    r.caption = title;
    r.actions = {{win16::testing::Session::Action::Type::SetText, 1152, name},
                 {win16::testing::Session::Action::Type::Press, IDOK}};
    r.times = 1;
    s.AddRule(r);
  }
};

// A buffer's lines joined with '|' (call inside the editor's task).
inline std::string LinesOf(const BUFFERRECORD* b) {
  std::string text;
  for (const LINERECORD* l = b ? b->firstLine : nullptr; l; l = l->next) {
    if (l != b->firstLine) text += '|';
    text.append(l->text, l->textLength);
  }
  return text;
}
