// Message boxes. With a display a GTK dialog asks the player; without one (automated
// runs) the box takes its default answer and the log says so. Tests install an
// answerer that sees every request.
#pragma once

#include <functional>
#include <string>

#include "platform/video/window_icon.h"
#include "platform/win_types.h"

struct MessageBoxRequest {
  std::string text;     // CP932
  std::string caption;  // CP932
  UINT flags = 0;
  HICON icon = nullptr;       // the box's window icon (null: the desktop's)
  bool skip_taskbar = false;  // no task-bar entry of its own (it belongs to the game's window)
};

// Returns IDOK, IDYES, IDNO … Callers showing a box over the running game hold a
// DialogModeScope around it.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags);
// The same with the box's window icon and task-bar entry chosen.
int ShowMessageBox(HWND owner, const MessageBoxRequest& request);

namespace platform {
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;
// Replaces how boxes are answered (null restores the default); returns the previous.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
// The answer a box gives when nobody can answer it: its default button.
int DefaultMessageBoxAnswer(UINT flags);
}  // namespace platform
