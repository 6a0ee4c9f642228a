#include "script/script_sandbox.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/files/resource_path.h"
#include "core/main_window.h"
#include "platform/messages.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"
#include "script/checked_rep.h"
#include "script/checked_unpack.h"
#include "script/metatable_lock.h"
#include "script/script_files.h"
#include "script/source_chunks.h"

namespace {

namespace fs = std::filesystem;

constexpr resource_kind kProgramFolder = 0;
constexpr resource_kind kUserFolder = 5;

// The folder's real path (links resolved), or empty when it cannot be told.
fs::path RealFolder(resource_kind kind) {
  const char* folder = GetResourcePath(kind, "");
  if (!folder || !*folder) return {};
  const std::optional<std::string> native = platform::EngineToNative(folder);
  if (!native) return {};
  std::error_code error;
  fs::path real = fs::weakly_canonical(fs::path(*native).lexically_normal(), error);
  return error ? fs::path() : real;
}

bool IsInside(const fs::path& path, const fs::path& folder) {
  if (folder.empty()) return false;
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing separator of a folder
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// How a wrapped function treats its file-name arguments.
enum Guard {
  kOpen,       // io.open, loadfile: a refused name answers nil and a message
  kRaise,      // dofile: a refused or missing name raises
  kOptional,   // io.lines, io.input, io.output: no name (or a file) passes, a refused name raises
  kTwoNames,   // os.rename: both names checked; refused answers nil and a message
  kRemove,     // os.remove: as kOpen
};

int Refuse(lua_State* L, Guard guard, const char* name) {
  if (guard == kRaise || guard == kOptional)
    return luaL_error(L, "%s: outside the game's folders", name);
  lua_pushnil(L);
  lua_pushfstring(L, "%s: outside the game's folders", name);
  return 2;
}

int RefuseKind(lua_State* L, Guard guard, const char* name) {
  if (guard == kRaise || guard == kOptional) return luaL_error(L, "%s: not a regular file", name);
  lua_pushnil(L);
  lua_pushfstring(L, "%s: not a regular file", name);
  return 2;
}

// Pushes the disk path of `name` when a script may reach it. Nothing that raises runs while
// this function's strings are alive.
bool PushReachable(lua_State* L, const char* name) {
  const std::optional<std::string> path = ScriptReachablePath(name);
  if (path) lua_pushlstring(L, path->data(), path->size());
  return path.has_value();
}

// Upvalue 1: the library's own function; upvalue 2: the Guard.
int Guarded(lua_State* L) {
  const Guard guard = static_cast<Guard>(lua_tointeger(L, lua_upvalueindex(2)));
  const int names = guard == kTwoNames ? 2 : 1;
  if (guard == kRaise && !lua_isstring(L, 1)) return luaL_error(L, "dofile needs a file name");
  for (int i = 1; i <= names; ++i) {
    if (lua_type(L, i) != LUA_TSTRING) {
      if (guard == kOptional) continue;
      return luaL_typerror(L, i, "string");
    }
    const char* name = lua_tostring(L, i);
    if (!PushReachable(L, name)) return Refuse(L, guard, name);
    // The library's own open waits on a FIFO for good: such a name is refused first.
    if (guard != kTwoNames && guard != kRemove && platform::IsAnotherKindOfFile(lua_tostring(L, -1))) {
      lua_pop(L, 1);
      return RefuseKind(L, guard, name);
    }
    lua_replace(L, i);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Wraps table[name] (the table on top of the stack) in a Guarded closure.
void Wrap(lua_State* L, const char* name, Guard guard) {
  lua_getfield(L, -1, name);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushinteger(L, guard);
  lua_pushcclosure(L, Guarded, 2);
  lua_setfield(L, -2, name);
}

// os.exit: the program is never ended from inside a script call (its threads, saves and
// settings would be cut off). The game is asked to close after the frame, as _QuitGame(true)
// does, and the script stops here with an error that says so.
int ScriptExit(lua_State* L) {
  if (g_mainWindow) PostMessageA(g_mainWindow, WM_APP_CLOSE_NOW, 0, 0);
  return luaL_error(L, "os.exit: the game closes after this frame; a script does not end the program itself");
}

// os.setlocale: the process keeps the "C" locale, whose decimal point Lua's own tonumber and
// tostring and the engine's number readers and writers rely on. A script may ask which locale
// is set; any other locale is refused as one that does not exist would be.
int ScriptSetLocale(lua_State* L) {
  static const char* const kCategories[] = {"all", "collate", "ctype", "monetary", "numeric", "time", nullptr};
  const char* locale = luaL_optstring(L, 1, nullptr);
  luaL_checkoption(L, 2, "all", kCategories);
  if (!locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)
    lua_pushliteral(L, "C");
  else
    lua_pushnil(L);
  return 1;
}

void Remove(lua_State* L, const char* table, const char* name) {
  lua_getfield(L, LUA_GLOBALSINDEX, table);
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  lua_pop(L, 1);
}

// Loads the module's file as a chunk on top of the stack (true), or pushes the searcher's
// "not found" text (false); a syntax error leaves its message and answers true with a
// non-zero *status.
bool LoadModule(lua_State* L, const char* module, int* status) {
  std::string name = module;
  for (char& c : name)
    if (c == '.') c = '\\';
  if (!IsSafeResourceName(name) || name.find('/') != std::string::npos) {
    lua_pushfstring(L, "\n\tno module name \"%s\" inside the script folder", module);
    return false;
  }
  const std::string path = GetResourcePath(13, name.c_str());
  std::string source;
  if (path.empty() || !ReadScriptFile(path.c_str(), &source)) {
    lua_pushfstring(L, "\n\tno file \"%s\"", path.empty() ? module : path.c_str());
    return false;
  }
  *status = LoadSourceBuffer(L, source.data(), source.size(), ("@" + path).c_str());
  return true;
}

// package.loaders[2]: a Lua module "a.b" is the script file "script\a\b.lua" (archives
// included); native modules are never searched.
int ScriptModuleLoader(lua_State* L) {
  const char* module = luaL_checkstring(L, 1);
  int status = 0;
  if (LoadModule(L, module, &status) && status != 0)
    return luaL_error(L, "error loading module \"%s\":\n\t%s", module, lua_tostring(L, -1));
  return 1;
}

void LimitPackage(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "package");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushnil(L);
  lua_setfield(L, -2, "loadlib");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  lua_getfield(L, -1, "loaders");
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, 1);  // the preload searcher stays first
    lua_newtable(L);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, ScriptModuleLoader);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -3, "loaders");
  }
  lua_pop(L, 1);
  // The debug library is gone from require's cache too.
  lua_getfield(L, -1, "loaded");
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, "debug");
  }
  lua_pop(L, 2);
}

}  // namespace

std::optional<std::string> ScriptReachablePath(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos)
    return std::nullopt;
  const std::optional<std::string> native = platform::DiskPathFor(name);
  if (!native) return std::nullopt;
  std::error_code error;
  const fs::path real = fs::weakly_canonical(fs::path(*native).lexically_normal(), error);
  if (error) return std::nullopt;
  if (!IsInside(real, RealFolder(kProgramFolder)) && !IsInside(real, RealFolder(kUserFolder))) return std::nullopt;
  return real.string();
}

void SandboxScriptState(lua_State* L) {
  lua_pushnil(L);
  lua_setfield(L, LUA_GLOBALSINDEX, "debug");
  Remove(L, "os", "execute");
  Remove(L, "os", "tmpname");  // makes a file in the system's temporary folder
  Remove(L, "io", "popen");
  LimitPackage(L);
  RefuseBinaryChunks(L);
  GuardNewproxy(L);
  ReplaceUnpack(L);
  ReplaceRep(L);

  lua_pushvalue(L, LUA_GLOBALSINDEX);
  Wrap(L, "dofile", kRaise);
  Wrap(L, "loadfile", kOpen);
  lua_pop(L, 1);
  lua_getfield(L, LUA_GLOBALSINDEX, "io");
  if (lua_istable(L, -1)) {
    Wrap(L, "open", kOpen);
    Wrap(L, "lines", kOptional);
    Wrap(L, "input", kOptional);
    Wrap(L, "output", kOptional);
  }
  lua_pop(L, 1);
  lua_getfield(L, LUA_GLOBALSINDEX, "os");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, ScriptExit);
    lua_setfield(L, -2, "exit");
    lua_pushcfunction(L, ScriptSetLocale);
    lua_setfield(L, -2, "setlocale");
    Wrap(L, "remove", kRemove);
    Wrap(L, "rename", kTwoNames);
  }
  lua_pop(L, 1);
}
