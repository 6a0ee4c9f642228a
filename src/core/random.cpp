/*
 * Draws random numbers from two separate generators: g_Random behind the helpers, and a private
 * one that supplies the seeds of Mersenne-Twister engines. Both start from NextSeedWord expanded
 * by FromSeedWord, until SeedRandomNumbers restarts them from a given word. The helpers share
 * g_Random, so an extra draw in one changes what the others return next.
 */
#include "core/random.h"

#include <cstdlib>

#include "platform/os_queries.h"

namespace {

// These three have constant initial values, so they are ready when g_Random's constructor calls
// NextSeedWord during start-up.
std::uint32_t g_seedCounter = 0;
std::uint32_t g_identity = 0;
bool g_identityKnown = false;

std::uint32_t Rotl(std::uint32_t v, std::uint32_t n) {
  n &= 31;
  // A count of 0 is handled apart because shifting a 32-bit value by 32 is undefined.
  return n ? (v << n) | (v >> (32 - n)) : v;
}

std::uint32_t NextSeedWord() {
  std::uint64_t ft = platform::SystemTimeAsFileTime();
  std::uint32_t low = static_cast<std::uint32_t>(ft);
  std::uint32_t high = static_cast<std::uint32_t>(ft >> 32);
  std::uint32_t a = ++g_seedCounter;
  if (!g_identityKnown) {
    g_identity = platform::CurrentThreadId() ^ platform::CurrentProcessId();
    g_identityKnown = true;
  }
  // For the first call a is 1, so the rotations are 1, 5 and 27 bits.
  return g_identity ^ Rotl(a, a % 32) ^ Rotl(low, (a + 4) % 32) ^ Rotl(high, (0u - a - 4) % 32);
}

}  // namespace

Xorshift128 Xorshift128::FromSeedWord(std::uint32_t c) {
  // The added 1 to 4 keep a zero word from giving the all-zero state, which xorshift can never
  // leave: c = 0 gives s0 = 1.
  std::uint32_t s0 = 1812433253u * (c ^ (c >> 30)) + 1;
  std::uint32_t s1 = 1812433253u * (s0 ^ (s0 >> 30)) + 2;
  std::uint32_t s2 = 1812433253u * (s1 ^ (s1 >> 30)) + 3;
  std::uint32_t s3 = 1812433253u * (s2 ^ (s2 >> 30)) + 4;
  Xorshift128 g(s0, s1, s2, s3);
  for (int i = 0; i < 4; ++i) g.Next();
  return g;
}

Xorshift128::Xorshift128() : Xorshift128(FromSeedWord(NextSeedWord())) {}

Xorshift128 g_Random;

std::int32_t Random31() { return static_cast<std::int32_t>(g_Random.Next() >> 1); }

std::int32_t RandomRange(std::int32_t a, std::int32_t b) {
  if (a == b) return a;
  // Widened to 64 bits because b - a can overflow 32. RandomRange(5, 2) gets span 3 and low 2, so
  // it returns 2, 3 or 4.
  std::int64_t span = std::llabs(static_cast<std::int64_t>(b) - a);
  std::int64_t low = a < b ? a : b;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(g_Random.Next() >> 1) % span + low);
}

float RandomRangeF(float a, float b) {
  float u = static_cast<float>(g_Random.Next() >> 8) * (1.0f / 16777216.0f);
  return a + (b - a) * u;
}

double Random52() {
  // Separate statements fix which draw becomes the high part; inside one expression the order
  // would be unspecified.
  std::uint32_t r1 = g_Random.Next();
  std::uint32_t r2 = g_Random.Next();
  return static_cast<double>(r1 >> 6) * 67108864.0 + static_cast<double>(r2 >> 6);
}

double Random53() {
  std::uint32_t r1 = g_Random.Next();
  std::uint32_t r2 = g_Random.Next();
  // 27 high bits times 2^26 plus 26 low bits make 53, which a double holds exactly.
  return static_cast<double>(r1 >> 5) * 67108864.0 + static_cast<double>(r2 >> 6);
}

namespace {
// The private generator of the battle engines' seeds, seeded on first use.
Xorshift128& SeedSource() {
  static Xorshift128 generator;
  return generator;
}
}  // namespace

void SeedRandomNumbers(std::uint32_t word) {
  g_Random = Xorshift128::FromSeedWord(word);
  // The changed word keeps this generator from repeating g_Random's sequence.
  SeedSource() = Xorshift128::FromSeedWord(word ^ 0x9E3779B9u);
}

namespace velmora {

std::array<std::uint32_t, 256> make_random_seeds() {
  std::array<std::uint32_t, 256> words;
  for (std::uint32_t& w : words) w = SeedSource().Next();
  return words;
}

std::mt19937 make_seeded_engine() {
  const auto seeds = make_random_seeds();
  std::seed_seq sequence(seeds.begin(), seeds.end());
  return std::mt19937(sequence);
}

}  // namespace velmora
