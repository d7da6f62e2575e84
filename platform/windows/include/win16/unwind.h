// The script runtime's error unwind: the one exception that may cross the
// layer's frames and module boundaries. The runtime throws it when a script
// error is raised and catches it only in its run loop; everything between
// (window procedures, host callbacks, extension libraries, the session's
// dispatch and its modal loops) lets it pass and stays sound.
//
// What the layer does when it passes through:
// - DispatchMessage and a same-task SendMessage let it through unchanged.
// - A modal loop (DialogBox*, MessageBox, TrackPopupMenu, the menu bar and
//   system menu) that it leaves re-enables the owner it disabled, destroys
//   its window and lets it go on; so does a dialog being created.
// - DestroyWindow always frees the whole tree: a raise from a window that
//   hears of its end stops the notifications, and goes on once the windows
//   are gone.
// - A cross-task SendMessage whose receiver unwinds returns 0 to its
//   sender; the exception stays on the receiver's thread and goes on there.
// - A window that raises again while the layer cleans up after a raise
//   does not stop the clean-up; the first raise is the one that goes on.
// It is not derived from std::exception, so a catch of std::exception in
// foreign code does not swallow it.
#pragma once

#include <cstdint>

namespace win16 {

// Default visibility, so that a module built with hidden symbols still
// throws and catches the one type.
struct __attribute__((visibility("default"))) RuntimeUnwind {
  int16_t error;  // the error value (for instance 11, or 1 for a violation)
  int16_t code;   // its code: whether it can be trapped, as the runtime sets it
};

}  // namespace win16
