#include "script/checked_rep.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "script/script_memory.h"
#include "script/script_watchdog.h"

namespace {

constexpr const char* kScratchMetatable = "vostrel.rep.scratch";
// More than a string's own head in Lua's memory, beside its text.
constexpr std::size_t kStringHead = 64;

// The block the result is filled in before it becomes a string. It lies outside the script's
// memory, so that the result counts once against the cap (as the string); a box on the stack
// frees it when the call is cut short (the watchdog's stop, a refused string), the call
// itself otherwise.
struct Scratch {
  char* block;
};

int FreeScratch(lua_State* L) {
  auto* scratch = static_cast<Scratch*>(lua_touserdata(L, 1));
  if (scratch) {
    std::free(scratch->block);
    scratch->block = nullptr;
  }
  return 0;
}

Scratch* PushScratch(lua_State* L) {
  auto* scratch = static_cast<Scratch*>(lua_newuserdata(L, sizeof(Scratch)));
  scratch->block = nullptr;
  if (luaL_newmetatable(L, kScratchMetatable)) {
    lua_pushcfunction(L, FreeScratch);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  return scratch;
}

}  // namespace

int CheckedRep(lua_State* L) {
  std::size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  const int n = luaL_checkint(L, 2);
  if (n <= 0 || length == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  const auto count = static_cast<std::size_t>(n);
  if (length > SIZE_MAX / count) return luaL_error(L, "not enough memory");
  const std::size_t total = length * count;
  // What only garbage holds is given back before the result is refused; a result that still
  // does not fit is refused as any block past the cap is (the script's memory error, placed at
  // its line), before any copy.
  const std::size_t needed = total > SIZE_MAX - kStringHead ? SIZE_MAX : total + kStringHead;
  if (ScriptMemoryRoom(L) < needed) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    if (ScriptMemoryRoom(L) < needed) {
      lua_newuserdata(L, needed);  // past the cap: raises the memory error
      return luaL_error(L, "not enough memory");
    }
  }
  Scratch* scratch = PushScratch(L);
  scratch->block = static_cast<char*>(std::malloc(total));
  if (!scratch->block) return luaL_error(L, "not enough memory");
  char* out = scratch->block;
  std::memcpy(out, text, length);  // the text stays alive at 1
  for (std::size_t filled = length; filled < total;) {
    const std::size_t piece = std::min(filled, total - filled);
    std::memcpy(out + filled, out, piece);
    filled += piece;
    CheckScriptTime(L);
  }
  lua_pushlstring(L, out, total);
  std::free(scratch->block);
  scratch->block = nullptr;
  return 1;
}

void ReplaceRep(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "string");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, CheckedRep);
    lua_setfield(L, -2, "rep");
  }
  lua_pop(L, 1);
}
