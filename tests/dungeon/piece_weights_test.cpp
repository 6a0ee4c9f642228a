// The piece weights of a set: the defaults from the variant counts, the weight file's lines,
// what is refused, and the weighted draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dungeon/piece_weights.h"

namespace {

PieceTables WithCounts(std::vector<std::pair<int, int>> counts) {
  PieceTables t;
  for (const auto& [piece, count] : counts) t.counts[piece] = count;
  return t;
}

TEST(PieceWeights, FileLinesOverDefaults) {
  struct Case {
    const char* name;
    std::string text;
    int piece;
    std::vector<std::int32_t> weights;
    std::int64_t total;
  };
  const Case cases[] = {
      {"no file: [k, 1, 1]", "", 3, {3, 1, 1}, 5},
      {"no variants: [0]", "", 4, {0}, 0},
      {"example 3 4 1 1", "3 4 1 1", 3, {4, 1, 1}, 6},
      {"commas, tabs and blank runs", "3,\t4 ,, 1\t\t1", 3, {4, 1, 1}, 6},
      {"a line sets only what it lists", "3 7", 3, {7, 1, 1}, 9},
      {"the list grows", "3 1 1 1 2", 3, {1, 1, 1, 2}, 5},
      {"a later line overrides", "3 4 4 4\r\n3 1\n", 3, {1, 4, 4}, 9},
      {"CR only and empty lines", "\r\r3 2 2 2\r\r", 3, {2, 2, 2}, 6},
      {"atoi reading", "3 +2x -0 007", 3, {2, 0, 7}, 9},
      {"a field without digits is 0", "3 abc 5", 3, {0, 5, 1}, 6},
      {"zero weight skipped", "2 0 1", 2, {0, 1}, 1},
      {"negative weight read as 0", "3 -5 1 1", 3, {0, 1, 1}, 2},
      {"a zero total keeps the defaults", "3 0 0 0", 3, {3, 1, 1}, 5},
      {"pieces outside 1..14 are ignored", "15 9 9\n0 9\n-3 9\n99999999999 1", 3, {3, 1, 1}, 5},
      {"huge weights do not overflow the total", "3 2147483647 2147483647 99999999999", 3,
       {2147483647, 2147483647, 2147483647}, 3LL * 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PieceTables t = WithCounts({{2, 2}, {3, 3}});
    ApplyPieceWeights(c.text, "set_rmap.txt", &t);
    EXPECT_EQ(t.weights[c.piece], c.weights);
    EXPECT_EQ(t.totals[c.piece], c.total);
  }
}

TEST(PieceWeights, MoreThan26WeightsStopAtZ) {
  PieceTables t = WithCounts({{1, 2}});
  std::string line = "1";
  for (int i = 0; i < 40; ++i) line += " 1";
  ApplyPieceWeights(line, "set_rmap.txt", &t);
  EXPECT_EQ(t.weights[1].size(), 26u);
  EXPECT_EQ(t.totals[1], 26);
}

// Each variant's share of every draw 0..total-1: exactly the weights.
std::vector<int> Shares(const PieceTables& t, int piece) {
  std::vector<int> shares(27, 0);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(t.totals[piece]); ++r) {
    const std::int32_t v = PickPieceVariant(t, piece, r);
    ++shares[v < 0 ? 26 : static_cast<std::size_t>(v)];
  }
  shares.resize(std::max<std::size_t>(t.weights[piece].size(), 1));
  return shares;
}

TEST(PieceWeights, DrawFollowsTheWeights) {
  PieceTables t = WithCounts({{2, 2}, {3, 2}, {4, 1}});
  ApplyPieceWeights("2 0 1\n3 1 1 1\n", "set_rmap.txt", &t);
  // Three variants without a line: 3/5, 1/5, 1/5.
  PieceTables plain = WithCounts({{2, 3}});
  ApplyPieceWeights("", "x", &plain);
  EXPECT_EQ(Shares(plain, 2), (std::vector<int>{3, 1, 1}));
  // Weight 0 is never chosen: variant b always.
  EXPECT_EQ(Shares(t, 2), (std::vector<int>{0, 1}));
  // A list longer than the files can pick the missing variant c (the cell then stays empty).
  EXPECT_EQ(Shares(t, 3), (std::vector<int>{1, 1, 1}));
  // The draw wraps at the total; a piece without variants gives none.
  EXPECT_EQ(PickPieceVariant(t, 2, 1000001), 1);
  EXPECT_EQ(PickPieceVariant(t, 4, 0x7FFFFFFF), 0);
  EXPECT_EQ(PickPieceVariant(t, 5, 0), -1);
  EXPECT_EQ(PickPieceVariant(t, 0, 0), -1);
  EXPECT_EQ(PickPieceVariant(t, 15, 0), -1);
}

}  // namespace
