// Paints a window's menu bar and its open popups into pictures that the device lays
// over the window when it presents.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/video/window_frame.h"

namespace platform::menu {

struct OverlayPiece {
  RECT rect;  // window coordinates
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first, rect-sized
};

// Nothing when the window shows no menu bar. `width` is the window's width.
std::vector<OverlayPiece> PaintMenuOverlay(const WindowFrame& frame, int width);
// The pictures of the last paint of this frame, painted again only when what they show
// changed since (`repainted`, when given, says whether it was).
const std::vector<OverlayPiece>& MenuOverlayFor(const WindowFrame& frame, int width, bool* repainted = nullptr);

constexpr std::uint32_t kBarColour = 0xFFF0F0F0u;
constexpr std::uint32_t kTextColour = 0x000000u;
constexpr std::uint32_t kGreyTextColour = 0x6D6D6Du;
constexpr std::uint32_t kHotColour = 0xFFCCE4F7u;

}  // namespace platform::menu
