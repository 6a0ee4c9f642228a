// The structured key values: colour blends (VCOL) and vertex offsets (VERT), read from a key's
// variant and interpolated between two keys.
#pragma once

#include <array>
#include <optional>

#include "graphics/articulated/ss_records.h"

namespace articulated {

struct SColorBlend {
  struct Corner {
    float r = 1, g = 1, b = 1, a = 1, rate = 1;
  };
  int target = 0;     // 0 whole (corner 0 only), 1 vertex (four corners)
  int blendType = 0;  // 1 mix, 4 mul, 2 add, 3 sub; 0 when absent (kept, not used for drawing)
  std::array<Corner, 4> corners;  // left-top, right-top, left-bottom, right-bottom
};

struct SVertexOffsets {
  struct Offset {
    float x = 0, y = 0;
  };
  std::array<Offset, 4> corners;  // left-top, right-top, left-bottom, right-bottom
};

// A colour blend read from a key value; nullopt when the value is no object.
std::optional<SColorBlend> ReadColorBlend(const any::value_t& value);
// Vertex offsets read from a key value; nullopt when no left-top x can be read.
std::optional<SVertexOffsets> ReadVertexOffsets(const any::value_t& value);

// The value of a key pair (see EvalFloat in key_frames.h).
std::optional<SColorBlend> EvalColorBlend(const SsKeyframe& left, float rate, const SsKeyframe* right);
std::optional<SVertexOffsets> EvalVertexOffsets(const SsKeyframe& left, float rate, const SsKeyframe* right);

}  // namespace articulated
