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

hook_answer_t call_battle_hook(const char* name, const hook_figures_t& figures, lua_State* state) {
  hook_answer_t answer;
  lua_State* L = state;
  if (!L) {
    ScriptStack* stack = GetScriptStack();
    L = stack ? stack->lua.State() : nullptr;
  }
  if (!L) {
    log_hook(__LINE__, name, "no script state");
    return answer;
  }
  const int top = lua_gettop(L);
  {
    lua::call_t call(L);
    call.push_global(name);
    if (!lua_isfunction(L, -1)) {
      lua_settop(L, top);
      log_hook(__LINE__, name, "no such function");
      return answer;
    }
    for (std::int32_t v : {figures.group, figures.party_level, figures.enemy_level, figures.party_count,
                           figures.enemy_count})
      lua_pushinteger(L, v);
    lua::call_result_t result = call.pcall();
    if (!result.success) {
      const char* text = result.error_text();
      log_hook(__LINE__, name, text ? text : "error");
    } else if (result.count < 1) {
      log_hook(__LINE__, name, "no result");
    } else {
      answer.answered = true;
      answer.is_true = lua_toboolean(L, result.index(0)) != 0;
      if (lua_type(L, result.index(0)) == LUA_TNUMBER) {
        answer.is_number = true;
        answer.number = lua_tonumber(L, result.index(0));
      }
    }
  }
  lua_settop(L, top);
  return answer;
}

std::int32_t mean_level(std::int64_t sum, std::int64_t count) {
  if (count <= 0) return 0;
  return round_half_even(static_cast<double>(sum) / static_cast<double>(count));
}

}  // namespace velmora::battle
