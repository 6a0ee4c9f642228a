// The scenario script's say in a battle: a global Lua function called with the battle's five
// figures (group, mean party level, mean enemy level, party count, enemy count). A missing
// or failing hook gives no value, and the failure is written to the log.
#pragma once

#include <cstdint>

#include "script/lua_call.h"

namespace velmora::battle {

struct hook_figures_t {
  std::int32_t group = 0;
  std::int32_t party_level = 0;
  std::int32_t enemy_level = 0;
  std::int32_t party_count = 0;
  std::int32_t enemy_count = 0;
};

struct hook_answer_t {
  bool answered = false;  // the call succeeded and returned at least one value
  bool is_number = false;
  bool is_true = false;   // the first value read as a Lua boolean
  double number = 0;
};

// The hooks called at the battle's start and in its reward settlement: the global function
// with the five figures, in protected mode (a missing function fails the call as an error
// does). The results lie on the stack until the returned holder goes, which restores the
// stack.
lua::call_result_t call_btl_off_guard(lua_State* state, std::int32_t group, std::int32_t party_level,
                                      std::int32_t enemy_level, std::int32_t party_count, std::int32_t enemy_count);
lua::call_result_t call_btl_lapis_spall(lua_State* state, std::int32_t group, std::int32_t party_level,
                                        std::int32_t enemy_level, std::int32_t party_count, std::int32_t enemy_count);

// The given state, else the script host's (null without one).
lua_State* hook_state(lua_State* state);
// The first result of a hook call; a failed call is written to the log, and so is a call
// without results when `wanted`.
hook_answer_t read_hook_answer(const char* name, const lua::call_result_t& result, bool wanted = true);

// Calls `name` on the script host's state (or on `state` when given); the stack is as it
// was afterwards.
hook_answer_t call_battle_hook(const char* name, const hook_figures_t& figures, lua_State* state = nullptr);

// The mean of `sum` over `count`, halves to the even neighbour; 0 for no count.
std::int32_t mean_level(std::int64_t sum, std::int64_t count);

}  // namespace velmora::battle
