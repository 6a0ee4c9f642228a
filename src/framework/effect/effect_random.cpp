/*
 * Turns raw 32-bit steps of the shared generator into unit values, angles, integers in a range and
 * random points. The vector helpers draw a distance first where they need one, then their angles,
 * and scale a direction by it. Because the generator is shared, adding, dropping or reordering a
 * draw changes the numbers that later callers get.
 */
#include "framework/effect/effect_random.h"

#include <cmath>

#include "core/random.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// The shift leaves 24 bits, which a float holds exactly; the largest, 16777215, gives exactly 1.
float ClosedUnit(std::uint32_t r) { return static_cast<float>(r >> 8) / 16777215.0f; }
// The result has length 1. With t1 uniform, directions gather towards the poles on the y axis.
D3DXVECTOR3 Direction(float t1, float t2) {
  return D3DXVECTOR3(std::cos(t2) * std::cos(t1), std::sin(t1), std::sin(t2) * std::cos(t1));
}

}  // namespace

float RandomUnitF() { return ClosedUnit(g_Random.Next()); }

float RandomAngle() { return static_cast<float>(g_Random.Next() >> 8) / 16777216.0f * kTwoPi; }

int RandomBit() { return static_cast<int>((g_Random.Next() >> 1) & 1u); }

// The step is taken even for n = 0, so the sequence does not depend on n.
std::uint32_t RandomMod(std::uint32_t n) {
  const std::uint32_t r = g_Random.Next();
  return n == 0 ? 0 : r % n;
}

std::uint32_t RandomRangeU(std::uint32_t a, std::uint32_t b) {
  if (a == b) return a;
  const std::uint32_t low = a < b ? a : b, span = a < b ? b - a : a - b;
  // The upper bound is excluded: 7 and 3 give low 3 and span 4, so 3 to 6.
  return low + g_Random.Next() % span;
}

D3DXVECTOR3 RandomDirection() {
  // Separate statements fix which step feeds which angle; the evaluation order of function
  // arguments would not.
  const float t1 = RandomAngle();
  const float t2 = RandomAngle();
  return Direction(t1, t2);
}

D3DXVECTOR3 RandomInBall(float radius) {
  // The distance itself is uniform, so points lie denser near the centre.
  const float s = RandomUnitF() * radius;
  const float t1 = RandomAngle();
  const float t2 = RandomAngle();
  const D3DXVECTOR3 d = Direction(t1, t2);
  return D3DXVECTOR3(d.x * s, d.y * s, d.z * s);
}

D3DXVECTOR3 RandomInShell(float r0, float r1) {
  const float s = r1 + RandomUnitF() * (r0 - r1);
  const float t1 = RandomAngle();
  const float t2 = RandomAngle();
  const D3DXVECTOR3 d = Direction(t1, t2);
  return D3DXVECTOR3(d.x * s, d.y * s, d.z * s);
}

D3DXVECTOR3 RandomInDisc(float radius) {
  const float s = RandomUnitF() * radius;
  const float t = RandomAngle();
  return D3DXVECTOR3(std::cos(t) * s, 0.0f, std::sin(t) * s);
}

D3DXVECTOR3 RandomInRingXY(float r0, float r1) {
  const float s = r1 + RandomUnitF() * (r0 - r1);
  const float t = RandomAngle();
  return D3DXVECTOR3(std::sin(t) * s, std::cos(t) * s, 0.0f);
}
