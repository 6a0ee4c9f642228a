/*
 * Checks how animation texts become streams of 16-bit command words, from reading single numbers
 * up to the layout of whole blocks. Most tests go through `Compile`, which wraps one text in an
 * animation named "A", strips the block's header and end word, and hands back the bare commands
 * with the play length and sound names. The layout test calls the compiler directly because it
 * needs the raw words. Sounds are made through a callback, so the tests can record or refuse them
 * without any audio.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/sprite/sprite_compile.h"

namespace {

using Words = std::vector<std::uint16_t>;

// After a failure only `ok` and `error` are filled; the other members keep their defaults.
struct Compiled {
  bool ok = false;
  Words commands;
  std::uint32_t length = 0;
  std::vector<std::string> sounds;
  std::string error;
};

Compiled Compile(const std::string& text, bool spx = false, const SpriteSoundMaker& maker = nullptr) {
  CompiledSpriteAnimations out;
  Compiled c;
  c.ok = CompileSpriteAnimations({{"A", text}}, spx, maker, &out, &c.error);
  if (!c.ok) return c;
  const std::uint16_t* commands = SpriteBlockCommands(out.words.data());
  // Points at the block's last word, the 0xFFFF end mark, which is checked here and left out of
  // the copied commands so that the expected lists need not repeat it.
  const std::uint16_t* end = out.words.data() + out.words.size() - 1;
  EXPECT_EQ(*end, 0xFFFF);
  c.commands.assign(commands, end);
  c.length = out.lengths.at(0);
  c.sounds = out.soundNames;
  return c;
}

// The low half comes first: 1.5f has the bits 0x3FC00000 and gives {0x0000, 0x3FC0}.
Words FloatWords(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return {static_cast<std::uint16_t>(bits), static_cast<std::uint16_t>(bits >> 16)};
}

TEST(SpriteNumber, ReadsSignDigitsAndDecimalsAndStopsAtTheFirstOtherCharacter) {
  struct Case {
    const char* text;
    int limit;  // -1: no end
    float value;
    int consumed;
  } cases[] = {
      {"-1.5", -1, -1.5f, 4}, {"12,", -1, 12.0f, 2}, {"3.25x", -1, 3.25f, 4}, {"abc", -1, 0.0f, 0},
      {"007", -1, 7.0f, 3},   {"123", 2, 12.0f, 2},  {"1.", -1, 1.0f, 2},     {"-", -1, 0.0f, 1},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    // A null end lets the number run to the end of the string. With an end two characters in,
    // "123" reads as 12 and the cursor stops before the 3.
    const float v = ParseSpriteNumber(&cursor, c.limit < 0 ? nullptr : c.text + c.limit);
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
    EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
  }
}

TEST(SpriteCompile, TextsCompileToCommandWordsAndLengths) {
  const Words m1 = FloatWords(1.5f), m2 = FloatWords(0.0f), m3 = FloatWords(-2.0f);
  struct Case {
    const char* text;
    bool spx;
    Words words;
    // Each pattern lasts 20 unless an `s` sets another time: "p1 s50 p2" gives 20 + 50 = 70. A
    // range without a start begins at 1, and one running backwards gives just its first number, so
    // "5-3" is 5. Letters become 0xFF03 and their place in the alphabet from 0, in either case. In
    // "m -3.7, ,2" the empty item is skipped and -3.7 is cut to -3, whose word happens to be
    // 0xFFFD. A later "#" or "n" empties the whole stream, even the pattern before it.
    std::uint32_t length;
  } cases[] = {
      {"p1-4", false, {0xFFFD, 1, 2, 3, 4, 0xFF01}, 80},
      {"s100 p1,3", false, {0xFFFE, 100, 0xFFFD, 1, 3, 0xFF01}, 200},
      {"p 1 a 2", false, {0xFFFD, 1, 0xFF03, 0, 2, 0xFF01}, 40},
      {"p1 s50 p2", false, {0xFFFD, 1, 0xFF01, 0xFFFE, 50, 0xFFFD, 2, 0xFF01}, 70},
      {"P-3 Z", false, {0xFFFD, 1, 2, 3, 0xFF03, 25, 0xFF01}, 60},
      {"p2-4,9 5-3", false, {0xFFFD, 2, 3, 4, 9, 5, 0xFF01}, 100},
      {"p1\tp2", false, {0xFFFD, 1, 0xFF01, 0xFFFD, 2, 0xFF01}, 40},
      {"s1.9 p1.7", false, {0xFFFE, 1, 0xFFFD, 1, 0xFF01}, 1},
      {"p1-4 m8,0", false, {0xFFFD, 1, 2, 3, 4, 0xFF01, 0xFFFC, 8, 0}, 80},
      {"m -3.7, ,2", false, {0xFFFC, 0xFFFD, 2}, 0},
      {"p1 (unclosed", false, {0xFFFD, 1, 0xFF01}, 20},
      {"#", false, {}, 0},
      {"p1 #", false, {}, 0},
      {"p1 n", false, {}, 0},
      {"", false, {}, 0},
  };
  for (const Case& c : cases) {
    const Compiled got = Compile(c.text, c.spx);
    ASSERT_TRUE(got.ok) << c.text << ": " << got.error;
    EXPECT_EQ(got.commands, c.words) << c.text;
    EXPECT_EQ(got.length, c.length) << c.text;
  }
  // With `spx` a move carries three floats of two words each, six words after 0xFFFC, instead of
  // two whole numbers.
  Words spxMove = {0xFFFD, 1, 0xFF01, 0xFFFC};
  for (const Words& w : {m1, m2, m3}) spxMove.insert(spxMove.end(), w.begin(), w.end());
  EXPECT_EQ(Compile("p1 m1.5,0,-2", true).commands, spxMove);
}

TEST(SpriteCompile, BlocksHoldTheirByteLengthAndPaddedName) {
  CompiledSpriteAnimations out;
  std::string error;
  ASSERT_TRUE(CompileSpriteAnimations({{"abc", "p1"}, {"Walk", "#"}}, false, nullptr, &out, &error));
  // "abc\0" is two words; "Walk\0" pads to three.
  const Words first = {14, 'a' | 'b' << 8, 'c', 0xFFFD, 1, 0xFF01, 0xFFFF};
  // Blocks are found by word offset, while the length in a block's first word counts bytes, itself
  // and the end mark included: 7 words make 14.
  ASSERT_EQ(out.blocks, (std::vector<std::size_t>{0, first.size()}));
  EXPECT_EQ(Words(out.words.begin(), out.words.begin() + 7), first);
  const std::uint16_t* walk = out.words.data() + out.blocks[1];
  // One length word, three for the name and the end mark make 5 words, or 10 bytes; "#" adds no
  // commands.
  EXPECT_EQ(walk[0], 10);
  EXPECT_EQ(SpriteBlockCommands(walk), walk + 4);
  EXPECT_EQ(walk[4], 0xFFFF);
  EXPECT_EQ(UpperSpriteName("Walk_a"), "WALK_A");
}

TEST(SpriteCompile, EverySoundItemMakesItsOwnSoundInTheNextSlotAndTheSixtyFifthIsIgnored) {
  std::vector<std::pair<std::string, int>> made;
  SpriteSoundMaker maker = [&](const std::string& name, int slot) {
    // A refused sound leaves no command and uses up no slot, so "se002" after "missing" still gets
    // slot 1.
    if (name == "missing") return false;
    made.emplace_back(name, slot);
    return true;
  };
  Compiled c = Compile("p1(se001)2(missing)(se002)(se001)", false, maker);
  ASSERT_TRUE(c.ok);
  // The second "se001" is a sound of its own: a sprite can play it while the first plays.
  EXPECT_EQ(c.commands, (Words{0xFFFD, 1, 0xFF04, 0, 2, 0xFF04, 1, 0xFF04, 2, 0xFF01}));
  EXPECT_EQ(c.sounds, (std::vector<std::string>{"se001", "se002", "se001"}));
  EXPECT_EQ(made, (std::vector<std::pair<std::string, int>>{{"se001", 0}, {"se002", 1}, {"se001", 2}}));

  std::string text = "p";
  for (int i = 0; i < 65; ++i) text += "(s" + std::to_string(i) + ")";
  text += "(" + std::string(68, 'x') + ")";
  // The maker holds `made` by reference, so the first text's sounds must go before the count
  // below.
  made.clear();
  c = Compile(text, false, maker);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(made.size(), 64u);
  EXPECT_EQ(made.back(), std::make_pair(std::string("s63"), 63));
  // 64 sounds of two words each, plus the 0xFFFD that opens the pattern list and the 0xFF01 that
  // closes it.
  EXPECT_EQ(c.commands.size(), 2 + 64 * 2u);
}

TEST(SpriteCompile, RefusesMarkerPatternNumbersAndStreamsBeyondTheBuffer) {
  // 65280 is 0xFF00, and 131071 is cut to 0xFFFF, so both land among the markers; "p1-40000" fails
  // by its sheer length.
  for (const char* text : {"p65280", "p65535", "p1-40000", "p131071"}) {
    const Compiled c = Compile(text);
    EXPECT_FALSE(c.ok) << text;
    EXPECT_FALSE(c.error.empty());
  }
  // 16-bit truncation keeps numbers that land below the markers.
  EXPECT_EQ(Compile("p65537").commands, (Words{0xFFFD, 1, 0xFF01}));
  // Just under the buffer: one block of 32768 words in all.
  EXPECT_TRUE(Compile("p1-" + std::to_string(32768 - 5)).ok);
  // Five words go to the length, the name "A", 0xFFFD, 0xFF01 and the end mark, which leaves room
  // for 32763 patterns; one more is refused.
  EXPECT_FALSE(Compile("p1-" + std::to_string(32768 - 4)).ok);
}

}  // namespace
