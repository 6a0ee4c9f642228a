// The queue of eased changes to a field's camera, fog and blur: one entry per request, one
// lane per kind of change. Entries of a lane run one after another, lanes side by side, and
// a wait entry holds everything queued after it. The queue itself is advanced by the field
// (base_field_tweens.cpp); this module holds the entry, the kinds and the pure arithmetic.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/effect/easing.h"
#include "platform/gpu/d3d9_types.h"

enum FieldTweenKind : std::int32_t {
  kFieldTweenWait = 0,
  kFieldTweenMoveSpeed = 1,    // camera move speed x, y, z
  kFieldTweenRotateSpeed = 2,  // both rotate speeds (the axis speed keeps the start)
  kFieldTweenZoomSpeed = 3,
  kFieldTweenOffset = 4,       // camera offset x, y, z
  kFieldTweenTarget = 5,       // camera target point x, y, z
  kFieldTweenAxis = 6,
  kFieldTweenAngle = 7,
  kFieldTweenDistance = 8,
  kFieldTweenFogColor = 18,
  kFieldTweenFogStart = 19,
  kFieldTweenFogEnd = 20,
  kFieldTweenBlurScale = 24,
  kFieldTweenBlurAlpha = 25,
  kFieldTweenBlurCenter = 26,  // x, y
};

constexpr int kFieldTweenLanes = 27;

struct FieldTween {
  std::int32_t kind = kFieldTweenWait;
  // The target: scalars use [0], points x, y, z, colours red, green, blue, alpha (0..1).
  float values[4] = {0, 0, 0, 0};
  // A sequential wait has begun (it then holds the queue for its own duration).
  bool started = false;
  // 0 or less: the target is reached on the first update. Negative also asks camera kinds
  // for the speed-mode duration, and makes a wait parallel.
  double duration = 0;
  double elapsed = 0;
  velmora::easing::easing_t curve = velmora::easing::t_lerp;
};

using FieldTweenQueue = std::vector<FieldTween>;

// The curves the field tweens and the dungeon units select by a script's ease number: the
// framework's numbered field table, except that entries 8 and 19 are constant 1 here (the
// value jumps to the target in the first frame) as the dungeon's scripts rely on.
extern const velmora::easing::easing_t TweenEaseTable[velmora::easing::kNumberedCount];
// The curve of a script's ease number: 0 (and any number outside the table) gives none.
velmora::easing::easing_t FieldTweenCurve(int number);

// The number of steps d <- d - d / (speed + 1) that bring d = |distance| to 0.01 or less,
// in closed form; 0 when it is there already. A speed of 0 or less (where the step would
// jump, stand still or diverge) counts one step, and the count stops at
// kMaxApproachFrames, so a huge speed gives a long but bounded move.
std::int32_t CountApproachFrames(double distance, double speed);
constexpr std::int32_t kMaxApproachFrames = 60 * 600;

// The share of the remaining way a speed-mode value covers in an update of `budget`
// seconds: 1 / (speed / (budget x 60) + 1), kept within 0..1 (a speed of 0 or less jumps).
double ApproachFactor(double speed, double budget);

// A channel 0..1 as a byte: 255 from 1 up, 0 from 0 down, else value x 255 + 0.5 truncated.
std::uint32_t FogChannel(float value);
// Four channels 0..1 packed as ARGB.
D3DCOLOR PackFogColor(float red, float green, float blue, float alpha);
