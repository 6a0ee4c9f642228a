/*
 * Carries out the script operations on a battle, each inside a protected call. No battle pointer
 * is kept between calls: each operation looks the process up again, so a battle that has ended is
 * simply not found. One of the two initialize functions builds the battle through create, port_run
 * then shows and activates it, and port_release hands it a result. port_result can still be asked
 * afterwards, since it falls back to g_lastBattleResult.
 */
#include "battle/battle_port.h"

#include <lua.hpp>

#include "battle/battle_log.h"
#include "battle/battle_system.h"
#include "battle/initialize.h"
#include "battle/protected_call.h"
#include "core/log_stream.h"
#include "core/window_host.h"
#include "gamedata/user_data_store.h"
#include "script/script_stack.h"
#include "script/script_system.h"

namespace velmora {

void log_protected_call_failure(int line, const char* text) {
  battle::log_error("vlib\\vdlProtectCall", line, text ? text : "unknown exception.");
}

}  // namespace velmora

namespace velmora::battle {

namespace {

lua_State* host_state() {
  ScriptStack* stack = GetScriptStack();
  return stack ? stack->lua.State() : nullptr;
}

// Runs a full collection cycle; without a script stack or state it does nothing.
void collect_garbage() {
  if (lua_State* L = host_state()) lua_gc(L, LUA_GCCOLLECT, 0);
}

// The running battle, or null after the not-started line naming the function.
system_t* battle_or_log(int line, const char* function) {
  system_t* battle = find_battle();
  if (!battle) {
    std::string message = "Battle is not started. ";
    message += function;
    log_error(kPortSource, line, message);
  }
  return battle;
}

// Builds and sets up a battle, and refuses when one is already running, so the lookup by process
// has a single battle to find. A battle that fails its set-up is terminated here and does not stay
// behind.
bool create(const velmora::battle::initialize_t& init) {
  if (find_battle()) {
    log_error(kPortSource, __LINE__, "Battle is already started. A second battle is refused.");
    return false;
  }
  auto* battle = new system_t(init);
  bool ready = false;
  try {
    ready = battle->setup(init);
  } catch (...) {
    // The half-built battle is ended first, then the exception goes on, so the protected call
    // around create still sees the failure.
    battle->terminate();
    throw;
  }
  if (!ready) {
    battle->terminate();
    return false;
  }
  collect_garbage();
  return true;
}

}  // namespace

// The order matters: the battle ends before the collection and the reset, so it is not running
// while the party record is replaced.
void release_running_battle() {
  protected_call_void([] {
    if (system_t* battle = find_battle()) battle->terminate();
  });
  collect_garbage();
  reset_user_data();
}

void takeover_user_data() {
  protected_call_void([] {
    if (system_t* battle = find_battle()) battle->terminate();
  });
  // The party record itself stays, unlike in release_running_battle, which resets it; here just
  // the presence of its members is cleared.
  clear_players_exist();
}

bool port_initialize(std::int32_t group, std::int32_t level_base) {
  return protected_call([&] {
    auto party = get_user_data();
    if (!party) return false;
    return create(normal_initialize_t(party, group, level_base));
  });
}

bool port_initialize_for_maptest(const char* name) {
  return protected_call([&] {
    auto party = get_user_data();
    if (!party) return false;
    // A null name becomes an empty string, since a string cannot be built from a null pointer.
    return create(maptest_initialize_t(party, basic_string_t<char>(name ? name : "")));
  });
}

bool port_is_visible() {
  return protected_call([] {
    system_t* battle = battle_or_log(__LINE__, "btl_is_visible");
    return battle && battle->visible;
  });
}

void port_set_visible(bool flag) {
  protected_call_void([&] {
    system_t* battle = battle_or_log(__LINE__, "btl_set_visible");
    if (!battle) return;
    battle->visible = flag;
    // The kRunning bit follows the visible flag, so hiding the battle also clears it and showing
    // it sets it again.
    if (flag)
      battle->state_word |= system_t::kRunning;
    else
      battle->state_word &= ~static_cast<std::uint32_t>(system_t::kRunning);
  });
}

bool port_is_active() {
  return protected_call([] {
    system_t* battle = battle_or_log(__LINE__, "btl_is_active");
    return battle && battle->active;
  });
}

void port_set_active(bool flag) {
  protected_call_void([&] {
    system_t* battle = battle_or_log(__LINE__, "btl_set_active");
    if (!battle) return;
    // Input is polled on a real change from inactive to active; setting the flag to the value it
    // already has does not poll.
    if (flag != battle->active) {
      battle->active = flag;
      if (flag) GetWindowHost().PollInput();
    }
    // Done on each call with false, even when the battle was inactive already, so the clock and
    // input bits are cleared either way.
    if (!flag)
      battle->context.flags &= static_cast<std::uint8_t>(~(advancer::advance_context_t::kClockRuns |
                                                           advancer::advance_context_t::kOwnsInput |
                                                           advancer::advance_context_t::kOverlayInput));
  });
}

bool port_run() {
  return protected_call([] {
    system_t* battle = battle_or_log(__LINE__, "btl_run_");
    if (!battle) return false;
    // Must come before active is set below, as it tests whether the battle was inactive until now.
    if (!battle->active) GetWindowHost().PollInput();
    battle->first_frame = 1;
    battle->active = true;
    battle->visible = true;
    battle->state_word |= system_t::kRunning;
    BringProcessToTop(battle);
    return true;
  });
}

std::int32_t port_result() {
  return protected_call([] {
    // Uses find_battle directly because asking for the result after the battle has ended is normal
    // and should not log an error.
    system_t* battle = find_battle();
    return battle ? battle->result : g_lastBattleResult;
  });
}

bool port_release(std::int32_t result) {
  return protected_call([&] {
    system_t* battle = battle_or_log(__LINE__, "btl_release_");
    if (!battle) return false;
    battle->release(result);
    return true;
  });
}

void port_terminate() {
  protected_call_void([] {
    if (system_t* battle = battle_or_log(__LINE__, "btl_terminate")) battle->terminate();
  });
}

bool port_capture(const char* name, std::int32_t layer, double scale) {
  return protected_call([&] {
    system_t* battle = battle_or_log(__LINE__, "btl_capture_");
    if (!battle) return false;
    // A release during the capture must not delete the battle under it.
    battle->AddRef();
    bool captured = false;
    try {
      captured = battle->capture_screen(name, static_cast<float>(scale), layer);
    } catch (...) {
      // Both ways out give back the reference taken above; without this one an exception would
      // leave the battle's count one too high.
      battle->Release();
      throw;
    }
    // This may drop the last reference, so the battle must not be touched after it; the result is
    // already in a local.
    battle->Release();
    return captured;
  });
}

bool port_look_to_pc(double rate) {
  return protected_call([&] {
    system_t* battle = battle_or_log(__LINE__, "btl_look_to_pc_");
    return battle && battle->look_to_pc(static_cast<float>(rate));
  });
}

}  // namespace velmora::battle
