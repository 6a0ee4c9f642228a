// What Present puts around the back buffer in the window: the client area it fills
// (below the menu bar of a framed window), the menu bar and open popups on top, and a
// copy of the presented picture when a test asks for one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win_types.h"

namespace platform::gpu {

// The client area in drawable pixels with a bottom-left origin (x, y, width, height).
struct DrawableArea {
  int x = 0, y = 0, width = 0, height = 0;
};
DrawableArea ClientAreaInDrawable(HWND window, int drawable_width, int drawable_height);

// The GL copies of the menu pictures, kept from one Present to the next: a picture goes
// up again only when the menu painted it anew. Owned by the device's context.
class WindowOverlay {
 public:
  WindowOverlay() = default;
  WindowOverlay(const WindowOverlay&) = delete;
  WindowOverlay& operator=(const WindowOverlay&) = delete;
  // Copies the menu pictures into the bound default framebuffer.
  void Draw(HWND window, int drawable_width, int drawable_height);
  // Deletes the GL objects (the context is current).
  void Destroy();

 private:
  std::vector<unsigned> textures_;
  unsigned framebuffer_ = 0;
};

// How many menu pictures went up to GL in this process (tests read it around a Present).
inline unsigned long g_menuOverlayUploads = 0;

// The next Present keeps a copy of the whole window picture (0xAARRGGBB, top row first).
void CaptureNextPresent();
bool TakePresentCapture(std::vector<std::uint32_t>& pixels, int* width, int* height);
// Called by Present before the swap.
void KeepPresentCaptureIfAsked(int drawable_width, int drawable_height);

}  // namespace platform::gpu
