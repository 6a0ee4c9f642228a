// GTK is started once, on the main thread, the first time a dialog needs it. Windows that
// stay open while the game runs (notepads, tray icons) hold GTK's event handling: the
// game's event loop then handles GTK's events too and never sleeps long between them.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace platform {
// False when GTK cannot open the display.
bool EnsureGtk();
// The display GTK opened (DISPLAY when it started), which it keeps for the process; empty
// until it started.
const std::string& GtkDisplayName();

// While one lives (around a modal dialog's run), the game's windows that the dialog
// uncovers get their last picture back (RepaintExposedWindows, every 20 ms), the keyboard the
// dialog takes from the game's window stays within the program and goes back to the window as
// the dialog ends (BeginOwnDialog), and a pending quit (see SetDialogQuitPoll) ends the
// dialog's run with GTK_RESPONSE_DELETE_EVENT: the dialog closes unanswered and its caller
// stores no answer.
class ModalRepaintScope {
 public:
  explicit ModalRepaintScope(void* gtk_dialog);
  ~ModalRepaintScope();
  ModalRepaintScope(const ModalRepaintScope&) = delete;
  ModalRepaintScope& operator=(const ModalRepaintScope&) = delete;
  // Stops the repaints before the dialog is destroyed: a turn after that would answer a
  // dialog that is gone. The keyboard goes back to the game's window here.
  void End();

 private:
  void* dialog_;
  unsigned source_ = 0;
  bool own_dialog_ = false;
  HWND had_focus_ = nullptr;
};

// The game's quit request (a signal) that the open dialogs give way to: polled while a
// dialog runs its own event loop, so that the game's loop gets the quit.
void SetDialogQuitPoll(bool (*pending)());
// True while a quit waits: a dialog that ended for it was not answered.
bool DialogQuitPending();

// The GTK window that shows a dialog's handle while it is on the screen, so that a box or
// dialog opened with that handle as its owner is kept above it (its transient parent).
// Null unregisters; an unknown handle (the game's window, none) has no GTK window.
void SetDialogWindow(HWND handle, void* gtk_window);
void* DialogWindowOf(HWND handle);

void HoldGtkEvents();
void ReleaseGtkEvents();
bool GtkEventsHeld();
}  // namespace platform
