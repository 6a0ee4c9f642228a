/*
 * Picks a sprite direction number for an angle, steadies a view angle against jitter, and writes a
 * number into a name pattern. The functions keep no state: SnapViewAngle gets the previous angle
 * from its caller. SpriteDirectionFor takes degrees, SnapViewAngle radians.
 */
#include "field/sprite_direction.h"

#include <cmath>

namespace brosselt {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

float Degrees(float whole) { return whole * kRadiansPerDegree; }

// The eighth of the circle around the angle: 0 or 8 straight ahead, 4 behind.
int Sector(float degrees) { return static_cast<int>(std::trunc((degrees + 22.5f) / 45.0f)); }

}  // namespace

// Modes 2, 4 and 8 share numbers between the two halves and tell them apart by the second value;
// -2, -4 and -8 use separate numbers. At 90 and 270 degrees, mode 8 gives 2 with true and 2 with
// false, mode -8 gives 6 and 2.
SSpriteDirection SpriteDirectionFor(std::int32_t mode, float degrees) {
  const bool leftHalf = degrees < 180.0f;
  switch (mode) {
    case 1: return {1, false};
    case 2: return {1, leftHalf};
    case 4: {
      const int q = static_cast<int>(std::trunc(degrees / 90.0f));
      return {q == 1 || q == 2 ? 1 : 3, leftHalf};
    }
    case 8: {
      static constexpr std::int32_t kNumbers[9] = {4, 3, 2, 1, 0, 1, 2, 3, 4};
      const int s = Sector(degrees);
      const std::int32_t n = s >= 0 && s <= 8 ? kNumbers[s] : 4;
      return {n, leftHalf && n != 0 && n != 4};
    }
    case -1: return {0, false};
    case -2: return {static_cast<int>(std::trunc(degrees / 180.0f)) == 1 ? 7 : 1, false};
    case -4: {
      static constexpr std::int32_t kNumbers[4] = {5, 7, 1, 3};
      const int q = static_cast<int>(std::trunc(degrees / 90.0f));
      return {q >= 0 && q <= 3 ? kNumbers[q] : 5, false};
    }
    case -8: {
      static constexpr std::int32_t kNumbers[9] = {4, 5, 6, 7, 0, 1, 2, 3, 4};
      const int s = Sector(degrees);
      return {s >= 0 && s <= 8 ? kNumbers[s] : 4, false};
    }
    default: return {0, false};
  }
}

// Near a multiple of 45 degrees the result is a fixed angle, and `previous` mostly decides the
// side: 190 after 170 gives 179, after 185 gives 181. Angles between the bands, such as 67, pass
// unchanged.
float SnapViewAngle(float previous, float angle) {
  if (!std::isfinite(angle)) return angle;
  const int c = static_cast<int>(std::trunc(angle / kRadiansPerDegree));
  const int q = std::isfinite(previous) ? static_cast<int>(std::trunc(previous / kRadiansPerDegree)) : 0;
  if (c < 21 || c > 339) return Degrees(q <= 179 ? 1.0f : 359.0f);
  if (c >= 70 && c <= 110) return Degrees(91.0f);
  if (c >= 160 && c <= 200) return Degrees(q >= 180 ? 181.0f : 179.0f);
  if (c >= 250 && c <= 290) return Degrees(269.0f);
  if (c >= 25 && c <= 65) return Degrees(q >= 45 && q <= 224 ? 46.0f : 44.0f);
  if (c >= 115 && c <= 155) return Degrees(q >= 135 && q <= 314 ? 136.0f : 134.0f);
  if (c >= 205 && c <= 245) return Degrees(q >= 45 && q <= 224 ? 224.0f : 226.0f);
  if (c >= 295 && c <= 335) return Degrees(q >= 135 && q <= 314 ? 314.0f : 316.0f);
  return angle;
}

// Only the place of the '%' is tested: "ab%%" passes here but fails in FormatDirectionName.
bool IsDirectionPattern(const std::string& name) { return name.size() >= 2 && name[name.size() - 2] == '%'; }

bool FormatDirectionName(const std::string& pattern, std::int32_t number, std::string* out) {
  std::string text;
  int conversions = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      text += pattern[i];
      continue;
    }
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (next == '%') {
      text += '%';
    } else if (next == 'd') {
      text += std::to_string(number);
      ++conversions;
    } else {
      return false;
    }
    ++i;
  }
  // Exactly one "%d" is required: "w%d%%" with 3 gives "w3%". On failure *out stays untouched.
  if (conversions != 1) return false;
  if (text.size() > 31) text.resize(31);
  *out = std::move(text);
  return true;
}

}  // namespace brosselt
