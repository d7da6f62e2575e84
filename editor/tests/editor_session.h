// A running editor in a test session, for the document and file tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"

// The window tests' editor, with what the file tests add: reading files
// back, listing names, closing and answering the file dialogs.
struct EditorSession : editor_test::Editor {
  void Write(const std::string& dosPath, const std::string& bytes) { File(dosPath, bytes); }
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
  void Close() {
    In([&] { PostMessage(App().frame, WM_CLOSE, 0, 0); });
    ASSERT_TRUE(Ended());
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

// The current view's cursor to line index `line`, column `column`.
inline void CursorTo(uint32_t line, uint16_t column) {
  GotoLineNumber(line);
  App().currentView->cursorColumn = column;
}

// Lines written joined with '|'.
inline std::vector<std::string> SplitAtBars(const std::string& joined) {
  std::vector<std::string> lines(1);
  for (char c : joined) {
    if (c == '|')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}
