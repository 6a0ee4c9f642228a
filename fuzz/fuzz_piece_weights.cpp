// Piece weight files from outside: any text leaves every piece with a weight list of at most
// 26 variants, a non-negative total, and a draw that names a listed variant or none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/log.h"
#include "dungeon/piece_weights.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PieceTables tables;
  for (int p = 1; p < kPieceTableSize; ++p) tables.counts[p] = p % 4;
  ApplyPieceWeights(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz_rmap.txt", &tables);
  for (int p = 1; p < kPieceTableSize; ++p) {
    if (tables.weights[p].empty() || tables.weights[p].size() > kMaxPieceVariants || tables.totals[p] < 0)
      __builtin_trap();
    for (const std::uint32_t r : {0u, 1u, 0x7FFFFFFFu}) {
      const std::int32_t v = PickPieceVariant(tables, p, r);
      if (v >= static_cast<std::int32_t>(tables.weights[p].size())) __builtin_trap();
      if (tables.counts[p] > 0 && v < 0) __builtin_trap();
    }
  }
  return 0;
}
