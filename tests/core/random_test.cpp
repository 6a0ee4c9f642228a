/*
 * Pins the random generator, the helpers built on it and the CRC-32 to exact values. Tests that
 * draw from the process-wide g_Random use a fixture that puts the reference state in and restores
 * the old one afterwards. They reset that state between helpers, because each draw moves it and
 * the expected numbers depend on the position.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "core/crc32.h"
#include "core/random.h"

namespace {

// Marsaglia's published starting state.
Xorshift128 Reference() { return Xorshift128(123456789, 362436069, 521288629, 88675123); }

class GlobalRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_Random;
    g_Random = Reference();
  }
  void TearDown() override { g_Random = saved_; }
  Xorshift128 saved_{0, 0, 0, 0};
};

TEST(Xorshift128, GivesTheReferenceSequence) {
  Xorshift128 g = Reference();
  const std::uint32_t expected[] = {3701687786u, 458299110u, 2500872618u, 3633119408u,
                                    516391518u};
  for (std::uint32_t e : expected) EXPECT_EQ(g.Next(), e);
}

TEST(Xorshift128, SeedWordExpansion) {
  struct Case {
    std::uint32_t c;
    std::vector<std::uint32_t> next;
  } cases[] = {
      {0, {1059330596u, 4225201926u, 2785962467u, 1047742230u}},
      {0x12345678, {266181471u, 1625096290u, 622433305u, 4110501114u}},
  };
  for (const Case& c : cases) {
    Xorshift128 g = Xorshift128::FromSeedWord(c.c);
    for (std::uint32_t e : c.next) EXPECT_EQ(g.Next(), e) << c.c;
  }
  Xorshift128 zero = Xorshift128::FromSeedWord(0);
  EXPECT_EQ(zero.x, 1208447309u);
  EXPECT_EQ(zero.w, 1289390059u);
}

TEST(Xorshift128, GeneratorsMadeTogetherDiffer) {
  std::set<std::uint32_t> firsts;
  for (int i = 0; i < 64; ++i) firsts.insert(Xorshift128().Next());
  EXPECT_EQ(firsts.size(), 64u);
}

TEST_F(GlobalRandomTest, HelpersFollowTheirFormulas) {
  EXPECT_EQ(Random31(), 1850843893);
  g_Random = Reference();
  // The first two outputs give the high and low parts: (3701687786 >> 6) * 2^26 + (458299110 >> 6)
  // is this number. Random53 differs only in shifting the first output by 5, which keeps one more
  // bit.
  EXPECT_EQ(Random52(), 3881500935013467.0);
  g_Random = Reference();
  EXPECT_EQ(Random53(), 7763001929974875.0);
  g_Random = Reference();
  // The bounds may come in either order and the upper one is excluded. The result is the lower
  // bound plus Random31 modulo the width: 3 + 1850843893 % 4 = 4, then -10 + 229149555 % 20 = 5.
  EXPECT_EQ(RandomRange(7, 3), 4);
  EXPECT_EQ(RandomRange(-10, 10), 5);
  g_Random = Reference();
  EXPECT_FLOAT_EQ(RandomRangeF(1.0f, 3.0f), 2.7237324714660645f);
}

TEST_F(GlobalRandomTest, RangeOfOneValueDoesNotStep) {
  Xorshift128 before = g_Random;
  // A width of zero would mean a modulo by zero, so the value is returned without a draw and the
  // state stays as it was.
  EXPECT_EQ(RandomRange(5, 5), 5);
  EXPECT_EQ(g_Random.w, before.w);
  for (int i = 0; i < 1000; ++i) {
    int v = RandomRange(7, 3);
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 6);
  }
  // The width here is 2^32 - 1, which does not fit in a signed int.
  for (int i = 0; i < 100; ++i) EXPECT_LT(RandomRange(INT32_MIN, INT32_MAX), INT32_MAX);
}

// A state whose next two steps are both all ones: the largest values the helpers can see.
Xorshift128 AllOnesTwice() { return Xorshift128(0, 0xf8ff1fe0, 0, 0xffffe000); }

TEST_F(GlobalRandomTest, LargestStepsStayBelowOne) {
  Xorshift128 g = AllOnesTwice();
  ASSERT_EQ(g.Next(), 0xFFFFFFFFu);
  ASSERT_EQ(g.Next(), 0xFFFFFFFFu);
  g_Random = AllOnesTwice();
  // All ones give 2^52 - 1, just under the divisor.
  EXPECT_LT(Random52() * 0x1p-52, 1.0);
  g_Random = AllOnesTwice();
  EXPECT_LT(Random53() * 0x1p-53, 1.0);
  g_Random = AllOnesTwice();
  // As a float 0xFFFFFFFF rounds up to 2^32, so plainly dividing by 2^32 would give exactly 1.
  EXPECT_LT(g_Random.NextFloat(), 1.0f);
  g_Random = AllOnesTwice();
  EXPECT_LT(RandomRangeF(0.0f, 1.0f), 1.0f);
  g_Random = AllOnesTwice();
  EXPECT_EQ(Random31(), INT32_MAX);
}

// A fixed seed (automated runs) repeats both the process-wide numbers and the battle
// engines' seeds; another seed gives others.
TEST_F(GlobalRandomTest, AFixedSeedRepeatsEveryNumber) {
  auto draw = [](std::uint32_t word) {
    SeedRandomNumbers(word);
    std::vector<std::uint32_t> out{g_Random.Next(), g_Random.Next()};
    for (std::uint32_t w : velmora::make_random_seeds()) out.push_back(w);
    return out;
  };
  const auto first = draw(1);
  EXPECT_EQ(draw(1), first);
  EXPECT_NE(draw(2), first);
}

TEST(MakeRandomSeeds, ContinuesAcrossCalls) {
  auto a = velmora::make_random_seeds();
  auto b = velmora::make_random_seeds();
  EXPECT_NE(a, b);
  std::set<std::uint32_t> distinct(a.begin(), a.end());
  EXPECT_GT(distinct.size(), 250u);
}

TEST(Crc32, KnownValues) {
  struct Case {
    std::string data;
    std::uint32_t crc;
  } cases[] = {
      {"123456789", 0xCBF43926u},
      {"", 0u},
      {"a", 0xE8B7BE43u},
      {std::string(1, '\0'), 0xD202EF8Du},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  // The length is passed along, so the case holding a single zero byte is hashed as one byte and
  // not as empty text.
  for (const Case& c : cases) EXPECT_EQ(Crc32(c.data.data(), c.data.size()), c.crc) << c.data;
}

}  // namespace
