#include "battle/enemy/think_random.h"

namespace velmora::battle {

namespace {
std::mt19937 seeded_engine() {
  const auto seeds = make_random_seeds();
  std::seed_seq sequence(seeds.begin(), seeds.end());
  return std::mt19937(sequence);
}
}  // namespace

std::mt19937& think_engine_a() {
  static std::mt19937 engine = seeded_engine();
  return engine;
}

std::mt19937& think_engine_b() {
  static std::mt19937 engine = seeded_engine();
  return engine;
}

Xorshift128& confusion_generator() {
  static Xorshift128 generator;
  return generator;
}

}  // namespace velmora::battle
