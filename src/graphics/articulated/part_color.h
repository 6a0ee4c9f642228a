// Vertex colours of a part: a colour-blend corner combined with the model's tint and opacity.
#pragma once

#include <cstdint>

#include "graphics/articulated/key_values.h"

namespace articulated {

// A unit value as a byte: 255 from 1 up, 0 from 0 down (and for NaN), else rounded.
std::uint8_t UnitToByte(float v);

// The ARGB of one corner under tint `tint` with opacity factor `opacity`.
std::uint32_t BlendVertexColor(const SColorBlend::Corner& corner, std::uint32_t tint, float opacity);

}  // namespace articulated
