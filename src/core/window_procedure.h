// The parts of the main window's procedure: activation and pausing, the menu bar that
// full screen shows when the pointer touches the top edge, the menu commands and the
// enabling and checking of the menu items, and the buffer of
// typed characters.
#pragma once

#include <string>

#include "platform/menu/menu.h"
#include "platform/messages.h"
#include "platform/win_types.h"

// The message-box record of message 1041: made with new by the sender, deleted after use.
struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string text;     // CP932
  std::string caption;  // CP932
  UINT style = 0;
  int quit_result = 0;  // when the box returns it, 1034 is posted
};

struct WindowProcedureState {
  bool swallow_click = false;     // the next button press after a click activation
  std::string typed_text;         // at most 79 characters, newest last
  int add_on_present = -1;        // "append.pak", looked up once (-1: not yet)
  bool fullscreen_menu_shown = false;
  HWND active_window = nullptr;   // as WM_ACTIVATE last said (a window shown at creation is active)
};
WindowProcedureState& WindowProcState();
void ResetWindowProcedureState();

// Message 1042: the window became active (wParam 1) or inactive (0).
void OnActivationChange(HWND window, WPARAM active);
// Full screen: the menu bar while the pointer is on the screen's top row.
void OnFullScreenMouseMove(HWND window, WPARAM keys, LPARAM client_point);
void HideFullScreenMenuBar(HWND window);

// WM_COMMAND.
LRESULT OnMenuCommand(HWND window, WPARAM wParam, LPARAM lParam);
// WM_INITMENUPOPUP: greys, checks, renames and deletes items of the popup about to open.
void OnInitMenuPopup(HMENU popup);

// Appends a typed character (the oldest drops out past 79).
void AppendTypedChar(char c);
// Null clears the typed text (false). Otherwise true when the typed text ends with the
// text (letter case ignored), which then clears it.
bool CheckTypedText(const char* text);
