/*
 * Draws whole and fractional random numbers for scripts, and picks ids by weight from one shared
 * lot. AddLot fills the lot before DrawLot; a draw removes nothing, so entries stay until
 * ClearLot.
 */
#include "scenario/script_random.h"

#include <utility>
#include <vector>

#include "core/random.h"

namespace {
std::vector<std::pair<std::int32_t, std::int32_t>> g_lot;
}

std::int32_t ScriptRandom(std::int32_t a, std::int32_t b) {
  // 64-bit arithmetic: |INT32_MIN| and the span of the whole 32-bit range do not overflow.
  if (a == b) {
    if (a == 0) return 0;
    const std::int64_t n = a < 0 ? -static_cast<std::int64_t>(a) : a;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(g_Random.Next() >> 1) % n);
  }
  const std::int64_t lo = a < b ? a : b, hi = a < b ? b : a;
  const std::int64_t n = hi - lo + 1;
  return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(g_Random.Next() >> 1) % n);
}

float ScriptFRandom(float a, float b) {
  // The shift leaves 24 bits, as many as a float holds exactly, so f cannot round up to 1.
  const float f = static_cast<float>(static_cast<double>(g_Random.Next() >> 8) * (1.0 / 16777216.0));
  return a == b ? f * a : f * (b - a) + a;
}

void ClearLot() { g_lot.clear(); }
void AddLot(std::int32_t id, std::int32_t weight) { g_lot.emplace_back(id, weight); }

std::int64_t TotalLot() {
  std::int64_t total = 0;
  for (const auto& [id, weight] : g_lot) total += weight;
  return total;
}

std::int32_t DrawLot() {
  const std::int64_t total = TotalLot();
  if (total <= 0) return -1;
  const std::int64_t r = static_cast<std::int64_t>(g_Random.Next() >> 1) % total;
  std::int64_t sum = 0;
  // Walks the running sum until it passes r. Weights 2, 0 and 3 total 5: r of 0-1 picks the first,
  // 2-4 the third.
  for (const auto& [id, weight] : g_lot) {
    if (weight == 0) continue;
    sum += weight;
    if (r < sum) return id;
  }
  return -1;
}
