/*
 * Works out the diffuse colour of a part's four vertices from its colour blend, the model's tint
 * and the combined opacity. ApplyPartColor picks the case and writes the vertices;
 * BlendVertexColor does the per-corner arithmetic in unit floats and packs it to ARGB.
 */
#include "graphics/articulated/part_color.h"

#include <algorithm>
#include <cmath>

#include "graphics/articulated/articulated.h"

namespace articulated {
namespace {

float Channel(std::uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF); }

std::uint32_t Pack(float a, float r, float g, float b) {
  return static_cast<std::uint32_t>(UnitToByte(a)) << 24 | static_cast<std::uint32_t>(UnitToByte(r)) << 16 |
         static_cast<std::uint32_t>(UnitToByte(g)) << 8 | UnitToByte(b);
}

}  // namespace

std::uint8_t UnitToByte(float v) {
  if (v >= 1) return 255;
  if (!(v > 0)) return 0;
  // For example, 0.5 gives 127.5 + 0.5 = 128.
  return static_cast<std::uint8_t>(std::trunc(v * 255 + 0.5f));
}

std::uint32_t BlendVertexColor(const SColorBlend::Corner& corner, std::uint32_t tint, float opacity) {
  float r = corner.r, g = corner.g, b = corner.b, a = corner.a;
  if (tint != 0xFFFFFFFF) {
    const bool opaqueWhite =
        UnitToByte(r) == 255 && UnitToByte(g) == 255 && UnitToByte(b) == 255 && UnitToByte(a) == 255;
    const float tr = Channel(tint, 16), tg = Channel(tint, 8), tb = Channel(tint, 0), ta = Channel(tint, 24);
    // An opaque white corner takes the tint unchanged; others are multiplied by it, so a tint red
    // of 128 on a corner red of 0.5 gives about 0.251.
    if (opaqueWhite) {
      r = tr / 255, g = tg / 255, b = tb / 255, a = ta / 255;
    } else {
      r = tr * r / 255, g = tg * g / 255, b = tb * b / 255, a = ta * a / 255;
    }
  }
  // Opacity scales alpha alone.
  return Pack(a * opacity, r, g, b);
}

void CArticulated::ApplyPartColor(SPartState& state) {
  // UpdatePose must have set the part's opacity and colour blend first.
  const float x = state.opacity * opacity_;
  SDrawVertex* d = state.drawVertices;
  const SColorBlend* blend = state.colorBlend ? &*state.colorBlend : nullptr;
  if (blend && blend->target == 0) {
    const std::uint32_t c = BlendVertexColor(blend->corners[0], tint_, x);
    for (int i = 0; i < 4; ++i) d[i].diffuse = c;
  } else if (blend && blend->target == 1) {
    for (int i = 0; i < 4; ++i) d[i].diffuse = BlendVertexColor(blend->corners[i], tint_, x);
  } else if (x != 1) {
    const double alpha = std::trunc(Channel(tint_, 24) * static_cast<double>(x) + 0.5);
    // Opacity may be NaN, negative or above 1, so alpha is brought into byte range before the
    // cast.
    const std::uint32_t a = std::isnan(alpha) ? 0 : static_cast<std::uint32_t>(std::clamp(alpha, 0.0, 255.0));
    for (int i = 0; i < 4; ++i) d[i].diffuse = (tint_ & 0x00FFFFFF) | a << 24;
  } else {
    for (int i = 0; i < 4; ++i) d[i].diffuse = tint_;
  }
}

}  // namespace articulated
