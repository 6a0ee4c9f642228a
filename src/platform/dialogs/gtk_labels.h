// What GTK widgets take from the engine's resources: menu texts as mnemonic labels, icons
// as RGBA bytes, and menu items that post a message when chosen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"
#include "platform/video/window_icon.h"

namespace platform {

// "ファイル(&F)\tF1" (CP932) → "ファイル(_F)  F1" (UTF-8): "&" marks the mnemonic, "&&" is
// an ampersand; the trail byte of a double-byte character is never taken for a marker.
std::string GtkMnemonicLabel(std::string_view cp932);
// Whether the text marks a mnemonic ("&" before a character other than "&").
bool HasMnemonic(std::string_view cp932);

// The icon's pixels as RGBA bytes, rows top first; empty for a null icon.
std::vector<unsigned char> IconRgba(HICON icon, int* width, int* height);

// The message a menu item posts when it is chosen.
struct PostedMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
// A GTK "activate" handler; `data` is a PostedMessage that outlives the item.
void PostOnActivate(void* widget, void* data);

}  // namespace platform
