// The battle's two Mersenne-Twister engines, process-wide and each seeded once from the
// program's seed sequence: the action engine for the rolls of actions (evasion, blindness,
// condition chances, activity changes), and the dear engine for dear rises and the rolls of
// a fallen party member.
#pragma once

#include <random>

namespace velmora::battle {

std::mt19937& action_engine();
// The next 32-bit output divided by 2^32: in [0, 1).
double action_uniform();
std::mt19937& dear_engine();
double dear_engine_uniform();

}  // namespace velmora::battle
