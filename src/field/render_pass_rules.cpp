/*
 * Turns settings, map values and fog parameters into target sizes, packed colours and rectangles;
 * the results depend on the arguments alone. The base size and the divisor are inputs of the
 * target sizes, and FieldChannel is the shared float rounding under the packed colours and the
 * glare's greys.
 */
#include "field/render_pass_rules.h"

#include <algorithm>
#include <cmath>

int FieldBaseSize(UINT width, UINT height) {
  const UINT side = std::min(width, height);
  // A 1280 x 720 screen has the smaller side 720 and goes 256, 512, 1024. The bound at 2^30 stops
  // the doubling before a signed int overflows.
  int size = 256;
  while (static_cast<UINT>(size) < side && size < (1 << 30)) size *= 2;
  return size;
}

int FieldTextureDivisor(int fieldReduce) {
  if (fieldReduce <= 0 || fieldReduce >= 31) return 1;
  return 1 << fieldReduce;
}

FieldTargetSizes FieldTargetSizesFor(int baseSize, int reflectLevel, int divisor) {
  FieldTargetSizes sizes;
  if (divisor < 1) divisor = 1;
  // A level outside 1 to 15 scales by 1. Base 1024, level 3 and divisor 2 give scale 4, so reflect
  // 512, under 1024, glare 64 and shadow 512.
  const int scale = reflectLevel > 0 && reflectLevel < 16 ? 1 << (reflectLevel - 1) : 1;
  sizes.reflect = baseSize / 4 * scale / divisor;
  sizes.under = baseSize / 2 * scale / divisor;
  sizes.glare = baseSize / 8 / divisor;
  sizes.shadow = baseSize / divisor;
  return sizes;
}

DWORD FieldChannel(float c) {
  // Written as a negated comparison so that a NaN also ends as 0 and never reaches the cast.
  if (!(c > 0.0f)) return 0;
  if (c >= 1.0f) return 255;
  return static_cast<DWORD>(c * 255.0f + 0.5f);
}

D3DCOLOR FieldColorFromValue(const D3DCOLORVALUE& colour) {
  return (FieldChannel(colour.a) << 24) | (FieldChannel(colour.r) << 16) | (FieldChannel(colour.g) << 8) |
         FieldChannel(colour.b);
}

D3DCOLOR ScaleFieldColor(D3DCOLOR colour, float brightness) {
  if (brightness == 1.0f) return colour;
  D3DCOLOR out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float c = static_cast<float>((colour >> shift) & 0xFF) * brightness;
    const DWORD v = c <= 0.0f ? 0 : std::min<DWORD>(255, static_cast<DWORD>(c + 0.5f));
    out |= v << shift;
  }
  return out;
}

D3DCOLOR AverageFieldColor(D3DCOLOR a, D3DCOLOR b) {
  D3DCOLOR out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // The sum is at most 511, so the result stays within the channel: 255 and 128 give 384 / 2 =
    // 192.
    const DWORD v = (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2;
    out |= v << shift;
  }
  return out;
}

D3DCOLOR FieldClearColor(D3DCOLOR background, bool fogOn, D3DCOLOR fogColour) {
  // The whole word is tested, so opaque black (0xFF000000) counts as a chosen background and hides
  // the fog colour.
  if (background) return background;
  return fogOn ? fogColour : 0xFF000000u;
}

D3DCOLOR FogFactorColor(const FieldFogParams& fog, float depth, D3DCOLOR colour) {
  constexpr double kE = 2.7182819843292236;
  double f;
  switch (fog.mode) {
    case D3DFOG_EXP:
      f = 1.0 / std::pow(kE, static_cast<double>(fog.density) * depth);
      break;
    case D3DFOG_EXP2: {
      const double x = static_cast<double>(fog.density) * depth;
      f = 1.0 / std::pow(kE, x * x);
      break;
    }
    case D3DFOG_LINEAR:
      // Equal start and end would divide by zero, so the fog becomes a step there. With start 100
      // and end 500, depth 200 gives 300 / 400 = 0.75, alpha 191.
      f = fog.end == fog.start ? (depth < fog.end ? 1.0 : 0.0)
                               : (static_cast<double>(fog.end) - depth) / (static_cast<double>(fog.end) - fog.start);
      break;
    default:
      return colour;
  }
  DWORD alpha = 0;
  if (f >= 1.0) alpha = 255;
  else if (f > 0.0) alpha = static_cast<DWORD>(f * 255.0);
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

std::vector<FieldGlareCopy> FieldGlareCopies(const float sceneRect[4], int directions, int steps, float spread,
                                             float strength, float width, float height) {
  std::vector<FieldGlareCopy> copies;
  if (steps <= 0) return copies;
  auto grey = [](float a) {
    const DWORD c = FieldChannel(a);
    return 0xFF000000u | (c << 16) | (c << 8) | c;
  };
  if (directions >= 2) {
    // The strength is shared among the copies because they are added up: strength 1 over 4
    // directions of 2 steps is 0.125, grey 32.
    const D3DCOLOR colour = grey(strength / static_cast<float>(directions * steps));
    for (int i = 0; i < directions; ++i) {
      const double angle = (i + 0.5) * 2 * 3.14159265358979323846 / directions;
      for (int j = 1; j <= steps; ++j) {
        const float k = static_cast<float>(j) / static_cast<float>(steps);
        const float dx = width * spread * k * static_cast<float>(std::cos(angle));
        const float dy = height * spread * k * static_cast<float>(std::sin(angle));
        // One vertical and one horizontal edge move outward and the opposite ones stay. With 4
        // directions the first angle is 45 degrees, so the right and bottom edges move.
        FieldGlareCopy copy{{sceneRect[0], sceneRect[1], sceneRect[2], sceneRect[3]}, colour};
        (dx < 0 ? copy.rect[0] : copy.rect[2]) += dx;
        (dy < 0 ? copy.rect[1] : copy.rect[3]) += dy;
        copies.push_back(copy);
      }
    }
  } else {
    const D3DCOLOR colour = grey(strength / static_cast<float>(steps));
    for (int j = 1; j <= steps; ++j) {
      const float k = static_cast<float>(j) / static_cast<float>(steps);
      const float dx = width * spread * k * 0.5f, dy = height * spread * k * 0.5f;
      copies.push_back({{sceneRect[0] - dx, sceneRect[1] - dy, sceneRect[2] + dx, sceneRect[3] + dy}, colour});
    }
  }
  return copies;
}
