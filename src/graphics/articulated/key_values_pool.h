// Arrays of key values shared by every model's pose evaluation: an evaluation takes one, and
// gives it back with its capacity, so steady frames allocate nothing for them.
#pragma once

#include <cstddef>
#include <vector>

#include "graphics/articulated/pose_types.h"

namespace articulated {

// An array of `count` entries, each at its defaults.
std::vector<SKeyValues> TakeKeyValues(std::size_t count);
// Empties the array and keeps it for the next evaluation.
void GiveBackKeyValues(std::vector<SKeyValues>&& values);

}  // namespace articulated
