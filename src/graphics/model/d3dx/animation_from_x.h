// Turns the AnimationSet objects of an X file into keyframed animation sets.
#pragma once

#include <memory>
#include <string>

#include "graphics/model/d3dx/hierarchy.h"

namespace d3dx {

// Ticks per second of a file without an AnimTicksPerSecond object.
constexpr double kDefaultTicksPerSecond = 4800;

// An Animation without keys of one kind takes that kind from its frame's transformation
// (found under `root`), so that a set that only rotates a bone keeps the bone in place.
HRESULT BuildAnimationSetFromX(const XData& set, double ticksPerSecond, Frame* root,
                               std::shared_ptr<KeyframedAnimationSet>* out, std::string* error);

}  // namespace d3dx
