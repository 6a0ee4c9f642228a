// The game's scenes as the device's programs see them: the name of the process on top, handed
// over by the frame loop before each frame is drawn, and whether it has just come. A
// fixed-function program the scene on top draws with stays while the scene does, rather than
// going after a pause inside it, and a scene that comes back finds the programs of its first
// picture still there. Render thread only.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::gpu {

// One bit a scene name (the first 63 names have a bit of their own, later ones share the last).
using SceneMask = std::uint64_t;

struct DrawingScenes {
  // The scene on top (0: no scene named, as in tests that draw without a frame loop).
  SceneMask top = 0;
  // Counts the times a scene came to the top: a program drawn in the first frames after that
  // belongs to the scene's first picture.
  std::uint64_t arrivals = 0;
};

// The scene of the frame about to be drawn (empty: none); `arrived`: the top process is not
// the one of the frame before (a new scene, or one uncovered).
void SetDrawingScene(std::string_view top, bool arrived);
const DrawingScenes& CurrentDrawingScenes();

}  // namespace platform::gpu
