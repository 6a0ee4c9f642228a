#include "framework/effect/effect_registry.h"

#include <algorithm>
#include <vector>

namespace {

// Kept sorted by number: the dispatcher looks a number up once per effect it makes.
std::vector<EffectRegistration>& Table() {
  static std::vector<EffectRegistration> table;
  return table;
}

}  // namespace

void RegisterEffectCreators(const EffectRegistration* entries, std::size_t count) {
  auto& table = Table();
  for (std::size_t i = 0; i < count; ++i) {
    const EffectRegistration& e = entries[i];
    if (e.number == 0 || !e.create) continue;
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
  return at != table.end() && at->number == number ? &*at : nullptr;
}

void ClearEffectCreators() { Table().clear(); }

std::size_t EffectCreatorCount() { return Table().size(); }
