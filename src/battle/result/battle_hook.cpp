/*
 * Calls a global Lua function with five battle figures and turns its first result into plain C++
 * values. A call goes from hook_state, which picks the state, through call_hook to
 * read_hook_answer, which must run while the call's result holder still lives.
 */
#include "battle/result/battle_hook.h"

#include <lua.hpp>

#include "battle/battle_helpers.h"
#include "core/log_stream.h"
#include "script/lua_call.h"
#include "script/script_stack.h"
#include "script/script_system.h"

namespace velmora::battle {

namespace {

void log_hook(int line, const char* name, const char* what) {
  get_logstream() << "battle\\btMain(" << line << "): warning: " << name << ": " << what << "\r" << std::endl;
}

}  // namespace

namespace {

lua::call_result_t call_hook(lua_State* state, const char* name, const hook_figures_t& f) {
  lua::call_t call(state);
  call.push_global(name);
  // The order of this list is the order of the script function's parameters.
  for (std::int32_t v : {f.group, f.party_level, f.enemy_level, f.party_count, f.enemy_count})
    lua_pushinteger(state, v);
  return call.pcall();
}

}  // namespace

lua::call_result_t call_btl_off_guard(lua_State* state, std::int32_t group, std::int32_t party_level,
                                      std::int32_t enemy_level, std::int32_t party_count, std::int32_t enemy_count) {
  return call_hook(state, "btl_off_guard", {group, party_level, enemy_level, party_count, enemy_count});
}

lua::call_result_t call_btl_lapis_spall(lua_State* state, std::int32_t group, std::int32_t party_level,
                                        std::int32_t enemy_level, std::int32_t party_count, std::int32_t enemy_count) {
  return call_hook(state, "btl_lapis_spall", {group, party_level, enemy_level, party_count, enemy_count});
}

lua_State* hook_state(lua_State* state) {
  if (state) return state;
  ScriptStack* stack = GetScriptStack();
  return stack ? stack->lua.State() : nullptr;
}

// On a failed or empty call the answer keeps its defaults, so callers must test `answered` to tell
// that from a hook that returned false or 0.
hook_answer_t read_hook_answer(const char* name, const lua::call_result_t& result, bool wanted) {
  hook_answer_t answer;
  if (!result.success) {
    const char* text = result.error_text();
    log_hook(__LINE__, name, text ? text : "error");
  } else if (result.count < 1) {
    if (wanted) log_hook(__LINE__, name, "no result");
  } else {
    lua_State* L = result.state;
    answer.answered = true;
    // In Lua just nil and false are untrue, so a returned 0 sets is_true as well.
    answer.is_true = lua_toboolean(L, result.index(0)) != 0;
    // Tests the type itself, since lua_tonumber would also convert a string such as "50".
    if (lua_type(L, result.index(0)) == LUA_TNUMBER) {
      answer.is_number = true;
      answer.number = lua_tonumber(L, result.index(0));
    }
  }
  return answer;
}

hook_answer_t call_battle_hook(const char* name, const hook_figures_t& figures, lua_State* state) {
  lua_State* L = hook_state(state);
  if (!L) {
    log_hook(__LINE__, name, "no script state");
    return {};
  }
  // The temporary result lives until this full expression ends, long enough for its values to be
  // copied out.
  return read_hook_answer(name, call_hook(L, name, figures));
}

// 25 over 2 is 12.5 and gives 12; 27 over 2 is 13.5 and gives 14.
std::int32_t mean_level(std::int64_t sum, std::int64_t count) {
  if (count <= 0) return 0;
  return round_half_even(static_cast<double>(sum) / static_cast<double>(count));
}

}  // namespace velmora::battle
