// What GTK widgets take from the engine's resources: menu texts as mnemonic labels and
// icons as RGBA bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/video/window_icon.h"

namespace platform {

// "ファイル(&F)\tF1" (CP932) → "ファイル(_F)  F1" (UTF-8): "&" marks the mnemonic, "&&" is
// an ampersand; the trail byte of a double-byte character is never taken for a marker.
std::string GtkMnemonicLabel(std::string_view cp932);

// The icon's pixels as RGBA bytes, rows top first; empty for a null icon.
std::vector<unsigned char> IconRgba(HICON icon, int* width, int* height);

}  // namespace platform
