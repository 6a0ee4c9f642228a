// A battle for phase tests: the battle-framework core with the phase machine's host, and
// frames driven straight through the advancables with a chosen clock.
#pragma once

#include <memory>

#include "battle/phase/phase_host.h"
#include "battle/unit/unit.h"
#include "core/process.h"
#include "framework/core.h"

namespace velmora::battle::testing {

class test_battle_t : public core_t, public phase_host_t {
 public:
  test_battle_t() : core_t(nullptr) {}
  core_t& core() override { return *this; }
};

// Owns a test battle with an extra reference (the one a frame update holds), so a machine
// that ends and drops the creation reference leaves it alive until the test is done.
class battle_holder_t {
 public:
  battle_holder_t() : battle(new test_battle_t) { battle->AddRef(); }
  ~battle_holder_t() {
    const std::int32_t last = g_lastBattleResult;
    // Jobs and paths go first: they refer to units the test still holds.
    battle->owned.clear();
    while (battle->Release() > 0) {
    }
    g_lastBattleResult = last;
  }
  battle_holder_t(const battle_holder_t&) = delete;
  battle_holder_t& operator=(const battle_holder_t&) = delete;

  void frame(double elapsed, bool clock = true) {
    battle->context.flags = clock ? advancer::advance_context_t::kClockRuns : 0;
    battle->context.elapsed = elapsed;
    battle->advancables.advance(battle->context);
  }
  std::shared_ptr<unit_t> make_unit(int side = 1) {
    auto unit = std::make_shared<unit_t>(battle);
    unit->side = side;
    return unit;
  }

  test_battle_t* battle;
};

}  // namespace velmora::battle::testing
