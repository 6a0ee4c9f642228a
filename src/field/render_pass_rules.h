// The arithmetic of the field render passes that needs no device: the base size of the
// off-screen targets and their sizes, the colour conversions, the clear colour, the fog
// factor of the landscape background and the rectangles of the glare's streak copies.
#pragma once

#include <vector>

#include "platform/gpu/d3d9_types.h"

// The smallest power of two from 256 up that is not below the smaller side.
int FieldBaseSize(UINT width, UINT height);
// 2^"FieldReduce", at least 1.
int FieldTextureDivisor(int fieldReduce);

struct FieldTargetSizes {
  int reflect = 0;  // "REFLECT"
  int under = 0;    // "UNDER"
  int glare = 0;    // "GLARE"
  int shadow = 0;   // "SHADOWMAP"
};
// Reflection a quarter and under-water a half of the base size, times 2^(level - 1); glare an
// eighth; all divided by the divisor (integer arithmetic).
FieldTargetSizes FieldTargetSizesFor(int baseSize, int reflectLevel, int divisor);

// One channel from a float: 255 at 1 and above, 0 at 0 and below, else trunc(c x 255 + 0.5).
DWORD FieldChannel(float c);
D3DCOLOR FieldColorFromValue(const D3DCOLORVALUE& colour);
// Every channel, alpha included, times `brightness`, at most 255, rounded as FieldChannel.
D3DCOLOR ScaleFieldColor(D3DCOLOR colour, float brightness);
// Per channel (alpha included) the average of two colours, rounded half up.
D3DCOLOR AverageFieldColor(D3DCOLOR a, D3DCOLOR b);
// The background colour, or when it is 0 the fog colour while fog is on, else opaque black.
D3DCOLOR FieldClearColor(D3DCOLOR background, bool fogOn, D3DCOLOR fogColour);

// The device's fog parameters as the landscape background reads them.
struct FieldFogParams {
  DWORD mode = D3DFOG_NONE;
  float density = 1.0f, start = 0.0f, end = 1.0f;
};
// The colour's RGB with alpha = the fog factor at that view depth (255 for 1 or more, 0
// below 0, else trunc(f x 255)); any mode but exp, exp2 and linear returns the colour as
// it is.
D3DCOLOR FogFactorColor(const FieldFogParams& fog, float depth, D3DCOLOR colour);

// One copy of the glare texture: where it is drawn (left, top, right, bottom) and its grey.
struct FieldGlareCopy {
  float rect[4];
  D3DCOLOR colour;
};
// The streak copies over the scene rectangle for a back buffer of width x height: N >= 2
// directions at (i + 0.5) x 2 pi / N, each with M copies stretched toward it; below 2 M
// copies grown on every side.
std::vector<FieldGlareCopy> FieldGlareCopies(const float sceneRect[4], int directions, int steps, float spread,
                                             float strength, float width, float height);
