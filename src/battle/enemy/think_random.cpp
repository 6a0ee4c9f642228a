/*
 * Keeps one generator per function, built on the first call and shared by all later callers, so
 * draws continue one sequence.
 */
#include "battle/enemy/think_random.h"

namespace velmora::battle {

std::mt19937& think_engine_a() {
  static std::mt19937 engine = make_seeded_engine();
  return engine;
}

std::mt19937& think_engine_b() {
  static std::mt19937 engine = make_seeded_engine();
  return engine;
}

Xorshift128& confusion_generator() {
  static Xorshift128 generator;
  return generator;
}

}  // namespace velmora::battle
