/*
 * Keeps the sorted table from effect numbers to creators, the replaceable maker of smoke markers
 * and the set of unknown numbers already logged. Registration and lookup use the same binary
 * search, so the table must stay sorted with one entry per number. All of this state is global to
 * the program and has no locking.
 */
#include "framework/effect/effect_registry.h"

#include <algorithm>
#include <new>
#include <set>
#include <vector>

#include "core/log.h"

namespace {

// Kept sorted by number: the dispatcher looks a number up once per effect it makes.
std::vector<EffectRegistration>& Table() {
  // Built on first use, so registration works even from another file's static initialisation.
  static std::vector<EffectRegistration> table;
  return table;
}

}  // namespace

void RegisterEffectCreators(const EffectRegistration* entries, std::size_t count) {
  auto& table = Table();
  for (std::size_t i = 0; i < count; ++i) {
    const EffectRegistration& e = entries[i];
    if (e.number == 0 || !e.create) continue;
    // Finds the first entry whose number is not below the new one, which is both the place of a
    // duplicate and the insertion point that keeps the order.
    auto at = std::lower_bound(table.begin(), table.end(), e.number,
                               [](const EffectRegistration& r, int n) { return r.number < n; });
    if (at != table.end() && at->number == e.number) *at = e;
    else table.insert(at, e);
  }
}

const EffectRegistration* FindEffectCreator(int number) {
  const auto& table = Table();
  auto at = std::lower_bound(table.begin(), table.end(), number,
                             [](const EffectRegistration& r, int n) { return r.number < n; });
  // The pointer refers into the vector, so a later registration or clearing can invalidate it.
  return at != table.end() && at->number == number ? &*at : nullptr;
}

void ClearEffectCreators() { Table().clear(); }

std::size_t EffectCreatorCount() { return Table().size(); }

namespace {

SmokeMarkerMaker g_smokeMarkerMaker = nullptr;

std::set<int>& NotedNumbers() {
  static std::set<int> noted;
  return noted;
}

}  // namespace

void SetSmokeMarkerMaker(SmokeMarkerMaker maker) { g_smokeMarkerMaker = maker; }

CEffect* MakeSmokeMarker(const D3DXVECTOR3& position, float scale, float rate) {
  if (g_smokeMarkerMaker) return g_smokeMarkerMaker(position, scale, rate);
  // Without an installed maker the rate is ignored; the result is null when memory runs out.
  return new (std::nothrow) CStandInMarker(position, scale, 1.0f);
}

bool NoteUnknownEffectNumber(int number) {
  // Insertion succeeds only the first time, so each number is logged once until the set is
  // emptied.
  if (!NotedNumbers().insert(number).second) return false;
  LogPrint("effect: no effect has the number %d; the smoke marker stands in", number);
  return true;
}

void ForgetUnknownEffectNumbers() { NotedNumbers().clear(); }
