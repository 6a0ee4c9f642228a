/*
 * Lists the program's files or folders that match a pattern as a Lua array numbered from 1, empty
 * when nothing matches.
 */
#include "script/find_files.h"

#include "script/script_files.h"

namespace {

int FindFiles(lua_State* L, bool folders) {
  const int top = lua_gettop(L);
  const char* pattern = top > 0 ? luaL_checkstring(L, top) : "";
  const std::vector<std::string> names = ListProgramFolder(pattern, folders);
  // The pattern points into a string on this stack, so the stack is cleared only after the
  // listing.
  lua_settop(L, 0);
  lua_newtable(L);
  int key = 1;
  for (const std::string& name : names) {
    lua_pushstring(L, name.c_str());
    lua_rawseti(L, -2, key++);
  }
  return 1;
}

int FindFile(lua_State* L) { return FindFiles(L, false); }
int FindDir(lua_State* L) { return FindFiles(L, true); }

}  // namespace

void RegisterFindFunctions(lua_State* L) {
  lua_pushcfunction(L, FindFile);
  lua_setfield(L, LUA_GLOBALSINDEX, "_find_file");
  lua_pushcfunction(L, FindDir);
  lua_setfield(L, LUA_GLOBALSINDEX, "_find_dir");
}
