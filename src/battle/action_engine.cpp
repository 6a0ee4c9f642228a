/*
 * Each engine is built and seeded on its first use and then lives until the program ends. Drawing
 * from one does not advance the other.
 */
#include "battle/action_engine.h"

#include "core/random.h"

namespace velmora::battle {

std::mt19937& action_engine() {
  static std::mt19937 engine = make_seeded_engine();
  return engine;
}

double action_uniform() { return static_cast<double>(action_engine()()) * (1.0 / 4294967296.0); }

std::mt19937& dear_engine() {
  static std::mt19937 engine = make_seeded_engine();
  return engine;
}

double dear_engine_uniform() { return static_cast<double>(dear_engine()()) * (1.0 / 4294967296.0); }

}  // namespace velmora::battle
