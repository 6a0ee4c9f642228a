#include "script/engine_wait.h"

#include <iterator>
#include <map>
#include <utility>

#include "script/coroutine_resume.h"

namespace engine_wait {

struct Waiting {
  std::unique_ptr<EngineWait> wait;
  lua_CFunction fn;        // the function the coroutine waits in
  int ref;                 // keeps the coroutine alive (and its address unused) while it waits
  const void* registry;    // tells the coroutine's state: every thread of a state shares it
};

std::map<lua_State*, Waiting>& Waits() {
  static std::map<lua_State*, Waiting> waits;
  return waits;
}

// Drops the wait (its work is cancelled) and the reference; `L` is any thread of the state.
void Forget(lua_State* L, std::map<lua_State*, Waiting>::iterator at) {
  const int ref = at->second.ref;
  Waits().erase(at);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

// Whether the suspended coroutine stands in `fn` (and not somewhere else, after lua_yield
// raised its error and the script caught it).
bool SuspendedIn(lua_State* co, lua_CFunction fn) {
  if (lua_status(co) != LUA_YIELD) return false;
  lua_Debug ar;
  if (!lua_getstack(co, 0, &ar) || !lua_getinfo(co, "f", &ar)) return false;
  const bool in = lua_tocfunction(co, -1) == fn;
  lua_pop(co, 1);
  return in;
}

}  // namespace engine_wait

bool CanWaitForEngine(lua_State* L) {
  const bool main = lua_pushthread(L) == 1;
  lua_pop(L, 1);
  return !main;
}

int WaitForEngine(lua_State* L, lua_CFunction fn, std::unique_ptr<EngineWait> wait) {
  if (!CanWaitForEngine(L)) return luaL_error(L, "the engine's wait needs a scenario label (a coroutine)");
  lua_pushthread(L);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  auto& waits = engine_wait::Waits();
  const auto old = waits.find(L);
  if (old != waits.end()) engine_wait::Forget(L, old);
  waits[L] = {std::move(wait), fn, ref, lua_topointer(L, LUA_REGISTRYINDEX)};
  return lua_yield(L, 0);
}

EngineWaitState TakeEngineWait(lua_State* co, lua_State* to, int* count) {
  *count = 0;
  auto& waits = engine_wait::Waits();
  const auto at = waits.find(co);
  if (at == waits.end()) return EngineWaitState::kNone;
  if (!engine_wait::SuspendedIn(co, at->second.fn)) {
    engine_wait::Forget(co, at);
    return EngineWaitState::kNone;
  }
  if (!at->second.wait->Done()) return EngineWaitState::kWaiting;
  if (!lua_checkstack(to, 8)) return EngineWaitState::kWaiting;
  *count = at->second.wait->PushResults(to);
  engine_wait::Forget(co, at);
  return EngineWaitState::kDone;
}

void DropEngineWaits(lua_State* L) {
  auto& waits = engine_wait::Waits();
  const void* registry = lua_topointer(L, LUA_REGISTRYINDEX);
  for (auto at = waits.begin(); at != waits.end();) {
    auto next = std::next(at);
    if (at->second.registry == registry) engine_wait::Forget(L, at);
    at = next;
  }
}

void OpenEngineWaitResume(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "coroutine");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, LuaCoroutineResumePlain);
    lua_setfield(L, -2, "resume");
  }
  lua_pop(L, 1);
}
