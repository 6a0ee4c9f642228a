// Window icons: pictures made once from pixels and kept for the life of the process (like
// icon resources), and the icon a window's class shows in its title bar and task bar.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win_types.h"

struct HICON__;
using HICON = HICON__*;

// A square or oblong picture of 0xAARRGGBB pixels, rows top first; null for a bad size.
HICON CreateIconFromPixels(int width, int height, const std::uint32_t* argb);
// The icon's pixels (false for a null icon).
bool GetIconPixels(HICON icon, int* width, int* height, const std::vector<std::uint32_t>** argb);

// The window's class icon (null when it has none).
HICON GetClassIcon(HWND window);
// Replaces the class icon and shows it; returns the previous one. A null icon shows none.
HICON SetClassIcon(HWND window, HICON icon);
