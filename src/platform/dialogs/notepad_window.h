// A window with one editable text box, for the notepad disguise. It reports to a message
// window of its owner's (the "dialog"): WM_COMMAND with the id of a menu item (high word
// 0) or of an accelerator key (high word 1), and WM_CLOSE when its close button is
// pressed (it stays open until it is destroyed). A frameless notepad covers its owner's
// client area and follows it; a framed one has a caption, an icon and the menu bar and
// sits over the owner's window rectangle. With no display (or in an unattended run) none
// can be opened; tests install a factory that stands in for the native window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/accelerators.h"
#include "platform/menu/menu.h"
#include "platform/video/window_icon.h"
#include "platform/win_types.h"

namespace platform {

struct NotepadWindowSpec {
  HWND owner = nullptr;   // the game window
  HWND dialog = nullptr;  // receives the notepad's commands
  bool framed = false;
  std::string title;                // CP932
  HICON icon = nullptr;             // framed only
  HMENU menu = nullptr;             // framed only; read when the window opens
  HACCEL accelerators = nullptr;    // keys pressed in the notepad
};

class NotepadWindow {
 public:
  virtual ~NotepadWindow() = default;
  // The text with CR LF line breaks (CP932).
  virtual std::string Text() const = 0;
  virtual void SetText(std::string_view text) = 0;
  // Removes any selection and scrolls the caret into view.
  virtual void ClearSelection() = 0;
  // Gives the text box the keyboard focus.
  virtual void Focus() = 0;
};

// Null when no notepad can be shown here.
std::unique_ptr<NotepadWindow> OpenNotepadWindow(const NotepadWindowSpec& spec);

using NotepadWindowFactory = std::function<std::unique_ptr<NotepadWindow>(const NotepadWindowSpec&)>;
// Replaces how notepads are opened (null restores the default); returns the previous.
NotepadWindowFactory SetNotepadWindowFactory(NotepadWindowFactory factory);

// Handles the native events of open notepads and tray icons; the event loop calls it.
void PumpDesktopWindows();

}  // namespace platform
