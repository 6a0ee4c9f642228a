// How a sprite object picks its direction drawing: the angle under which the camera sees it
// gives the number put into the animation name pattern ("STAND_%d") and whether the drawing is
// mirrored; near the borders between drawings a hysteresis keeps the previous choice.
#pragma once

#include <cstdint>
#include <string>

namespace brosselt {

struct SSpriteDirection {
  std::int32_t number = 0;
  bool mirror = false;
};

// The drawing for a relative angle in degrees [0, 360) under one of the direction modes 1, 2,
// 4, 8 (mirrored drawings for one side) or -1, -2, -4, -8 (a drawing for every side); any other
// mode gives drawing 0 unmirrored.
SSpriteDirection SpriteDirectionFor(std::int32_t mode, float degrees);

// The relative angle snapped to fixed values inside each of the eight sectors, the previous
// angle choosing the side near the borders; angles in the gaps between sectors are returned
// as they are. Both angles in radians in [0, 2 pi).
float SnapViewAngle(float previous, float angle);

// Whether a name is a direction pattern: at least two characters, the second-last a "%".
bool IsDirectionPattern(const std::string& name);
// The pattern with its one "%d" replaced by the number ("%%" gives "%"), cut to 31 characters.
// False (out untouched) when the pattern holds anything but exactly one "%d" and "%%" escapes.
bool FormatDirectionName(const std::string& pattern, std::int32_t number, std::string* out);

}  // namespace brosselt
