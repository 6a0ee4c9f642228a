// Prepared calls of global Lua functions (the engine's hooks into scripts), run in
// protected mode with the host's traceback handler. Protocol:
//
//   velmora::lua::call_t call(L);          // base = the stack top now
//   call.push_global("show_result");       // the function
//   lua_pushnumber(L, 1);                  // its arguments
//   velmora::lua::call_result_t r = call.pcall();   // or call.finish(true)
//   ... read r.count results from r.index(0) on; r restores the top to base when it goes.
#pragma once

#include <lua.hpp>

namespace velmora::lua {

class call_result_t {
 public:
  call_result_t(lua_State* state, int base, int count, bool success)
      : state(state), base(base), count(count), success(success) {}
  // The results lie at base+1 .. base+count; the holder drops them when it goes.
  ~call_result_t() {
    if (state) lua_settop(state, base);
  }
  call_result_t(call_result_t&& other) noexcept
      : state(other.state), base(other.base), count(other.count), success(other.success) {
    other.state = nullptr;
  }
  call_result_t(const call_result_t&) = delete;
  call_result_t& operator=(const call_result_t&) = delete;
  call_result_t& operator=(call_result_t&&) = delete;

  // The stack index of result i (0-based).
  int index(int i) const { return base + 1 + i; }
  // On failure, the error text the traceback handler built (or Lua's message).
  const char* error_text() const { return count > 0 ? lua_tostring(state, index(0)) : nullptr; }

  lua_State* state;
  int base;
  int count;
  bool success;
};

class call_t {
 public:
  explicit call_t(lua_State* state) : state(state), base(lua_gettop(state)) {}

  // Pushes the global `name`, looked up in protected mode (a failing lookup pushes nil).
  void push_global(const char* name);
  // The same for a function fetched on another thread of the same state, moved over.
  void push_global_from(lua_State* thread, const char* name);

  // With `optional` set and the function nil (the scripts do not define the hook): the
  // stack goes back to base and the call succeeds with no results. Otherwise pcall.
  virtual call_result_t finish(bool optional);
  // Calls the function with everything pushed above it, all results kept. Nothing is
  // logged here and the script error count is not touched; a failure's one result is the
  // error text.
  virtual call_result_t pcall();

  lua_State* state;
  // The stack top before the function was pushed; -1 once the call has been made.
  int base;
};

}  // namespace velmora::lua
