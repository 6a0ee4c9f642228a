// The program's random numbers: Marsaglia's xorshift128 (shifts 11, 8, 19), the
// process-wide generator with its helpers, and seed arrays for Mersenne-Twister engines.
#pragma once

#include <array>
#include <cstdint>
#include <random>

class Xorshift128 {
 public:
  // Seeds from the time, a per-process counter and the thread and process identities, so
  // two generators made in the same millisecond still differ.
  Xorshift128();
  Xorshift128(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w)
      : x(x), y(y), z(z), w(w) {}
  // The seeding constructor's expansion of one mixed word c into the state, then four
  // discarded steps; the constructor is this with c made from time and identity.
  static Xorshift128 FromSeedWord(std::uint32_t c);

  std::uint32_t Next() {
    std::uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
  }
  // [0, 1) with 24 bits.
  float NextFloat() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

  std::uint32_t x, y, z, w;
};

// The process-wide generator, seeded before the program's entry function runs.
extern Xorshift128 g_Random;

// Automated runs: the process-wide generator and the battle engines' seed source start
// again from the given word, so a run draws the same numbers every time.
void SeedRandomNumbers(std::uint32_t word);

// [0, 2^31): one step shifted right by one.
std::int32_t Random31();
// a when a = b; else a value in [min(a, b), max(a, b)).
std::int32_t RandomRange(std::int32_t a, std::int32_t b);
// a + (b - a) * u in single precision, u in [0, 1) with 24 bits.
float RandomRangeF(float a, float b);
// An integer in [0, 2^52) (two steps) held in a double; callers scale by 2^-52.
double Random52();
// An integer in [0, 2^53) (two steps) held in a double.
double Random53();

namespace velmora {
// The next 256 words of a private generator seeded on first use; battle engines feed
// them to their Mersenne-Twister engines as a seed sequence.
std::array<std::uint32_t, 256> make_random_seeds();
// A Mersenne-Twister engine seeded with the next make_random_seeds() words.
std::mt19937 make_seeded_engine();
}  // namespace velmora
