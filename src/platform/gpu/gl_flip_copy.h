// Copies a picture held top row first (the device's row order) into the bound draw
// framebuffer the right way up, one texel to one pixel, by drawing it as a sprite. A turning
// blit gives the same pixels, but a software driver builds a blitting program of its own the
// first time it is asked for one, and that build costs several times a draw: Present copies
// with this whenever no scaling is needed.
//
// The draw goes through the fixed-function program of the 2D path's sprites (the device's
// default state with a texture, see DefaultStateSpriteKey), with point sampling and a white
// vertex colour: a software driver builds its triangle set-up code per set of fragment inputs
// and keeps none of it between runs, so a program of the copy's own would cost a second build
// in every run's first frame.
#pragma once

#include "platform/gpu/ff_state_key.h"

namespace platform::gpu {

class FixedFunctionProgram;

class FlipCopy {
 public:
  // The programs the copy draws with (the device's); without them Draw refuses.
  void Attach(FixedFunctionProgram* programs) { programs_ = programs; }
  // Draws the width x height level 0 of `texture` with its top row at y + height - 1 and its
  // first column at x (framebuffer pixels, bottom-left origin). GL state that the draw needs
  // is given back as it was. False when the program cannot be built (the caller blits).
  bool Draw(unsigned texture, int width, int height, int x, int y);
  // Frees the copy's own objects (with the context current); the program is the device's.
  void Destroy();

 private:
  FixedFunctionProgram* programs_ = nullptr;
  FfStateKey key_ = DefaultStateSpriteKey();
  unsigned vao_ = 0, vbo_ = 0, sampler_ = 0;
};

}  // namespace platform::gpu
