// The piece tables of one piece set: how many variant models each wall or floor piece has
// (files "<set>_<pp><letter>", letters a, b, c ... without a gap) and the weights with which
// a variant is drawn, defaulting to [k, 1, 1, ...] for k variants and changed by the set's
// weight file "<set>_rmap.txt".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Pieces 1 to 14 have variants; entry 0 of every table is unused.
constexpr int kPieceTableSize = 15;
constexpr int kMaxPieceVariants = 26;

struct PieceTables {
  std::int32_t counts[kPieceTableSize] = {};
  std::vector<std::int32_t> weights[kPieceTableSize];
  std::int64_t totals[kPieceTableSize] = {};
};

// The default weights from the counts, then the weight file's text line by line (lines
// split at CR and LF, fields at runs of blanks, commas and tabs; first field the piece,
// then the weights of a, b, c ... read as atoi reads them), then the totals. A line for a
// piece outside 1..14, a negative weight and a piece whose weights add up to nothing are
// logged (under `file`) and left out: such a piece keeps its defaults.
void ApplyPieceWeights(std::string_view text, const char* file, PieceTables* tables);

// Counts the set's variant files in the map model folder, applies its weight file when it
// has one; true when any piece has a variant file.
bool LoadPieceWeights(const char* set, PieceTables* tables);

// The variant that the draw r (0 <= r) picks for the piece: r modulo the total, then the
// first variant whose running sum of non-zero weights passes it; -1 when the piece has no
// variants (no piece is placed). The result may name a variant without a file.
std::int32_t PickPieceVariant(const PieceTables& tables, std::int32_t piece, std::uint32_t r);
