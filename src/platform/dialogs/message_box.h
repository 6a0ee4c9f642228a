// Message boxes. With a display a GTK dialog asks the player; without one (automated
// runs) the box takes its default answer and the log says so. Tests install an
// answerer that sees every request.
#pragma once

#include <functional>
#include <string>

#include "platform/video/window_icon.h"
#include "platform/win_types.h"

struct MessageBoxRequest {
  // The window the box belongs to: a dialog's handle keeps the box above that dialog. Filled
  // from ShowMessageBox's owner.
  HWND owner = nullptr;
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

// What GTK shows of a box: its title and text, and the title of the window it is kept above
// (its transient parent; empty when none). UTF-8.
struct ShownMessageBox {
  std::string caption;
  std::string text;
  std::string owner_title;
};
// Told once about each GTK box shortly after it appeared (tests on a display); it returns the
// answer that closes the box, or 0 to leave it to the player. While it is set, boxes show on
// GTK's display even in a run that has no player. Null: nobody.
void SetShownMessageBoxObserver(std::function<int(const ShownMessageBox&)> observer);
}  // namespace platform
