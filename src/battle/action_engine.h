// The battle's action engine: a process-wide MT19937 engine seeded once from the program's
// seed sequence, drawn on by the execution of actions and by the dear chance of a kill.
#pragma once

#include <random>

namespace velmora::battle {

std::mt19937& action_engine();
// The next 32-bit output divided by 2^32: in [0, 1).
double action_uniform();

}  // namespace velmora::battle
