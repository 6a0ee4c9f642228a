// The menu frame definition "mainFrame.dat" (data folder): sixteen little-endian int32 in
// unscaled pixels. Both menu kinds read it once and keep it until exit.
#pragma once

#include <cstdint>

namespace menu2 {

struct SFrameDefinition {
  std::int32_t edgeWidth, edgeHeight;  // 0: taken from the pictures
  std::int32_t insetLeft, insetTop, insetRight, insetBottom;  // background from the outer border
  std::int32_t scrollBarX, scrollBarY;
  std::int32_t upArrowX, upArrowY;
  std::int32_t downArrowX, downArrowY;
  std::int32_t leftArrowX, leftArrowY;
  std::int32_t rightArrowX, rightArrowY;
};
static_assert(sizeof(SFrameDefinition) == 64);

// Reads the file into `out`: exactly 64 bytes, else all zero. With `logSizeError` a file of
// another size is reported as "error: mainFrame size error. 64 != <size>".
void ReadFrameDefinition(SFrameDefinition* out, bool logSizeError);

// The widget toolkit's copy, read on first use (size errors logged).
const SFrameDefinition& FrameDefinition();
// The next FrameDefinition reads the file again (tests).
void ForgetFrameDefinition();

}  // namespace menu2
