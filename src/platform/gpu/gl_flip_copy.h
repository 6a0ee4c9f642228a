// Copies a picture held top row first (the device's row order) into the bound draw
// framebuffer the right way up, one texel to one pixel, by drawing it with a small program
// of its own. A turning blit gives the same pixels, but a software driver builds a blitting
// program of its own the first time it is asked for one, and that build costs several times
// the compiling of this program: Present copies with it whenever no scaling is needed.
#pragma once

namespace platform::gpu {

class FlipCopy {
 public:
  // Draws the width x height level 0 of `texture` with its top row at y + height - 1 and its
  // first column at x (framebuffer pixels, bottom-left origin). GL state that the draw needs
  // is given back as it was. False when the program cannot be built (the caller blits).
  bool Draw(unsigned texture, int width, int height, int x, int y);
  // Frees the program (with the context current).
  void Destroy();

 private:
  unsigned program_ = 0;
  unsigned vao_ = 0;
  int origin_ = -1, rows_ = -1;  // uniform locations
  bool failed_ = false;
};

}  // namespace platform::gpu
