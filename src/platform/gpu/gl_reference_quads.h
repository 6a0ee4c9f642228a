// A bare OpenGL batch of textured, coloured screen quads: the yardstick that the device's
// own 2D submission is measured against (same quads, one buffer upload and one draw).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gpu {

struct ReferenceQuad {
  float left, top, right, bottom;
  std::uint32_t colour;  // 0xAARRGGBB
};

class ReferenceQuadBatch {
 public:
  // Needs the device's context current; `target_width/height` is the bound target's size.
  static std::unique_ptr<ReferenceQuadBatch> Create(int target_width, int target_height);
  // The same for the target the device on this thread has bound now; null when there is none
  // (or it reads as empty), so that a yardstick never draws into a size it guessed.
  static std::unique_ptr<ReferenceQuadBatch> ForBoundTarget();
  ~ReferenceQuadBatch();
  // Draws every quad, textured with its own 16x16 texture, into the bound framebuffer.
  void Draw(const std::vector<ReferenceQuad>& quads);

 private:
  ReferenceQuadBatch() = default;
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<float> vertices_;
};

// Waits until the GL work queued so far is done, what the device batched included.
void FinishGl();

}  // namespace platform::gpu
