// The in-game message box: the type word and results of the system's native message box,
// answered asynchronously through a handler. While quitting or while a movie plays the same
// object shows the native box instead and answers through the 0x456 round trip.
#pragma once

#include <functional>
#include <string>

#include "frontend/sysmenu/toplevel.h"

constexpr UINT kNativeMessageBoxDone = WM_USER + 0x56;

class messagebox_t : public toplevel_menu_ex {
 public:
  messagebox_t(bool user_opened, const char* text, const char* caption, UINT type, std::function<void(int)> on_result);

  void finish(int result);
  void on_select(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell) override;
  bool on_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  std::function<void(int)> on_result;
  int native_result = 0;
  bool ok_only = false;
  bool silent_cancel = false;
  bool is_native = false;
  bool cancel_is_cancel = false;
  bool cancel_is_no = false;
  int space_row = -1;
  // An OK-only notice: a left press that began while it was open; its release anywhere on
  // the frozen screen closes the notice, as a click on the notice itself does.
  bool click_began = false;
  bool answered = false;
  // Key states of the eight letters and the space key: 4 unknown, 0 pressed this frame,
  // 1 held, 2 released this frame, 3 up.
  int key_states[9] = {4, 4, 4, 4, 4, 4, 4, 4, 4};
};

// The quit question: the same box, found on the stack by its class.
class end_messagebox_t : public messagebox_t {
 public:
  using messagebox_t::messagebox_t;
};

// One step of a key state by whether the key is down now.
int NextKeyState(int state, bool down);

// The buttons of a type word: {caption (UTF-8), result} in order; the cancel answer (0: none).
struct messagebox_button {
  const char* caption;
  int result;
};
std::vector<messagebox_button> MessageBoxButtons(UINT type);
int MessageBoxCancelResult(UINT type);
