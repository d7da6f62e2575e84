// The keyboard macro: the commands and characters that reach the document
// window between two presses of the record key, replayed on demand into
// the current document.
#include "wbedit.h"

namespace {

// Recording off; the last step stored is the command that stopped it (or
// the 256th when the buffer filled), so it is not replayed.
void StopRecording() {
  EditorState& a = App();
  a.macroRecording = 0;
  a.macroLength = int16_t(a.macroCounter - 1);
}

}  // namespace

void RecordMacroStep(UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorState& a = App();
  if (!a.macroRecording || (msg != WM_COMMAND && msg != WM_CHAR)) return;
  if (a.macroCounter < 0 || a.macroCounter >= kMacroSteps) return StopRecording();
  MACROSTEP& step = a.macro[a.macroCounter++];
  step.message = uint16_t(msg);
  step.wParam = wParam;
  step.lParam = uint32_t(lParam);
  step.flag = 0;
  if (a.macroCounter >= kMacroSteps) {
    StopRecording();
    ShowStatusMessage(IDS_MACRO_FULL, 1);
  }
}

int record_macro() {
  EditorState& a = App();
  if (a.macroPlaying) return 0;
  if (a.macroRecording) {
    StopRecording();
    ShowStatusMessage(IDS_MACRO_DEFINED, 1);
  } else {
    a.macroCounter = 0;
    a.macroRecording = 1;
  }
  return 1;
}

int play_macro() {
  EditorState& a = App();
  if (a.macroRecording || a.macroPlaying) return 0;
  if (a.macroLength <= 0) {
    ShowStatusMessage(IDS_NO_MACRO, 1);
    return 0;
  }
  a.macroPlaying = 1;
  for (a.macroCounter = 0; a.macroCounter < a.macroLength; ++a.macroCounter) {
    VIEWRECORD* v = a.currentView;
    if (v == nullptr || !IsWindow(v->window)) break;
    const MACROSTEP step = a.macro[a.macroCounter];
    SendMessage(v->window, step.message, step.wParam, LPARAM(step.lParam));
  }
  a.macroPlaying = 0;
  if (a.currentView) a.currentView->dirty |= VIEW_REPAINT;
  return 1;
}

int MacroRecording() { return App().macroRecording; }
