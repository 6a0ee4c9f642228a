// The scenario script's say in a battle: a global Lua function called with the battle's five
// figures (group, mean party level, mean enemy level, party count, enemy count). A missing
// or failing hook gives no value, and the failure is written to the log.
#pragma once

#include <cstdint>

struct lua_State;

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

// Calls `name` on the script host's state (or on `state` when given); the stack is as it
// was afterwards.
hook_answer_t call_battle_hook(const char* name, const hook_figures_t& figures, lua_State* state = nullptr);

// The mean of `sum` over `count`, halves to the even neighbour; 0 for no count.
std::int32_t mean_level(std::int64_t sum, std::int64_t count);

}  // namespace velmora::battle
