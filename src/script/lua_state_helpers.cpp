/*
 * Copies text into a ring of reused strings, shared by the process under a mutex, and runs actions
 * once per Lua state, remembered by a marker in its globals.
 */
#include "script/lua_state_helpers.h"

#include <array>
#include <mutex>
#include <string>

namespace velmora::lua {

const char* pooled_c_str(std::string_view text) {
  static const char kEmpty[] = "";
  if (text.empty()) return kEmpty;
  static std::mutex lock;
  static std::array<std::string, 32> ring;
  static std::size_t next = 0;
  std::lock_guard<std::mutex> guard(lock);
  std::string& slot = ring[next];
  next = (next + 1) % ring.size();
  slot.assign(text);
  return slot.c_str();
}

void call_once_per_state(lua_State* L, const char* key, void (*action)(lua_State*)) {
  if (!L || !key) return;
  // Another value under the same key does not count as the marker.
  void* const marker = reinterpret_cast<void*>(&call_once_per_state);
  const int top = lua_gettop(L);
  lua_pushstring(L, key);
  lua_rawget(L, LUA_GLOBALSINDEX);
  const bool done = lua_type(L, -1) == LUA_TLIGHTUSERDATA && lua_touserdata(L, -1) == marker;
  lua_settop(L, top);
  if (done) return;
  lua_pushstring(L, key);
  lua_pushlightuserdata(L, marker);
  // Set before the action runs, so a nested call with this key returns at once.
  lua_rawset(L, LUA_GLOBALSINDEX);
  if (action) action(L);
  lua_settop(L, top);
}

}  // namespace velmora::lua
