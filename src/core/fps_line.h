// The FPS line (menu command 41016): frames per second of the last measured span, the
// screen size and mode, and the display and depth formats, in small Arial at the view's
// corner.
#pragma once

#include <string>

// The line's text for the current device and frame counts.
std::string FpsLineText();
// Draws the line (the font is made on first use).
void DrawFpsLine();
// Drops the line's font (shut-down, before the fonts are released).
void ReleaseFpsLineFont();
