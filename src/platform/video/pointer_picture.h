// The pointer's picture over the game windows. The device's hardware cursor (a colour
// cursor made from an ARGB cell) shows while the device shows it and has a picture;
// otherwise the system arrow shows when one is set, else nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Copies the cell (width x height ARGB, top row first) with its hot spot.
void SetDeviceCursorPicture(const std::uint32_t* argb, int width, int height, int hot_x, int hot_y);
void ShowDeviceCursorPicture(bool show);
// The system cursor: the arrow, or none.
void SetSystemArrow(bool arrow);
// Frees the colour cursor while the video subsystem still runs (its shut-down calls it);
// the picture is kept and made again when shown.
void ReleasePointerPictures();

enum class PointerShown { None, Arrow, DevicePicture };
struct PointerPicture {
  PointerShown shown = PointerShown::None;
  bool device_visible = false;
  int width = 0, height = 0, hot_x = 0, hot_y = 0;
  std::vector<std::uint32_t> pixels;
  unsigned pictures_made = 0;  // device pictures set so far
};
// What the pointer shows now (tests; the offscreen driver shows nothing itself).
PointerPicture CurrentPointerPicture();

}  // namespace platform
