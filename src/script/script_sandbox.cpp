#include "script/script_sandbox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/files/resource_path.h"
#include "core/main_window.h"
#include "platform/messages.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"
#include "platform/standard_stream.h"
#include "script/checked_rep.h"
#include "script/checked_table.h"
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
  kNoNames,    // no file-name arguments
};

// Runs the library's own function at `inner` on the arguments 1..top. A C function of the
// library without upvalues runs in this call's own frame: its argument errors then name the
// function as the script called it, at the script's line, as they do without the sandbox (one
// called from C would be '?', with no line). It reads its environment from the running closure,
// which has the library function's own (TakeEnvironment).
int CallLibrary(lua_State* L, int inner) {
  const lua_CFunction own = lua_tocfunction(L, inner);
  if (own && !lua_getupvalue(L, inner, 1)) return own(L);
  if (own) lua_pop(L, 1);  // the upvalue lua_getupvalue pushed
  lua_pushvalue(L, inner);
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Gives the closure on top of the stack the environment of the function at `inner` (an
// absolute index).
void TakeEnvironment(lua_State* L, int inner) {
  lua_getfenv(L, inner);
  lua_setfenv(L, -2);
}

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

// Maps and checks the file names among the arguments as `guard` says, then runs `inner`.
int RunGuarded(lua_State* L, int inner, Guard guard) {
  const int names = guard == kNoNames ? 0 : guard == kTwoNames ? 2 : 1;
  if (guard == kRaise && !lua_isstring(L, 1)) return luaL_error(L, "dofile needs a file name");
  for (int i = 1; i <= names; ++i) {
    // A number names a file as the library's own functions take it (4242 is "4242"): it is
    // mapped and checked as that string is.
    const int type = lua_type(L, i);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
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
  return CallLibrary(L, inner);
}

// Upvalue 1: the library's own function; upvalue 2: the Guard.
int Guarded(lua_State* L) {
  return RunGuarded(L, lua_upvalueindex(1), static_cast<Guard>(lua_tointeger(L, lua_upvalueindex(2))));
}

// Wraps table[name] (the table on top of the stack) in a Guarded closure.
void Wrap(lua_State* L, const char* name, Guard guard) {
  lua_getfield(L, -1, name);
  const int inner = lua_gettop(L);
  if (lua_isfunction(L, inner)) {
    lua_pushvalue(L, inner);
    lua_pushinteger(L, guard);
    lua_pushcclosure(L, Guarded, 2);
    TakeEnvironment(L, inner);
    lua_setfield(L, inner - 1, name);
  }
  lua_pop(L, 1);
}

// The program's standard input is not a script's: a read of it waits on the terminal, or on a
// pipe that stays open, where no hook runs and no frame comes. Such a read is refused; a read of
// any other file (io.input set to one) goes through.
enum StdinRead {
  kDefaultInput,  // io.read: the default input
  kLinesOfInput,  // io.lines: the default input when no file name is given
  kFileMethod,    // file:read, file:lines: the file it is called on
};

// Upvalues: 1 the library's own function; 2 io.stdin; 3 io.input (which answers the default
// input); 4 the StdinRead; 5 the name the refusal gives; 6 the Guard of its file names.
int StdinGuarded(lua_State* L) {
  const auto read = static_cast<StdinRead>(lua_tointeger(L, lua_upvalueindex(4)));
  bool of_stdin = false;
  if (read == kFileMethod) {
    of_stdin = lua_rawequal(L, 1, lua_upvalueindex(2)) != 0;
  } else if (read == kDefaultInput || lua_isnoneornil(L, 1)) {
    lua_pushvalue(L, lua_upvalueindex(3));
    lua_call(L, 0, 1);
    of_stdin = lua_rawequal(L, -1, lua_upvalueindex(2)) != 0;
    lua_pop(L, 1);
  }
  if (of_stdin)
    return luaL_error(L, "%s: a script does not read the program's standard input", lua_tostring(L, lua_upvalueindex(5)));
  return RunGuarded(L, lua_upvalueindex(1), static_cast<Guard>(lua_tointeger(L, lua_upvalueindex(6))));
}

// Wraps field `field` of the table at `table` in a StdinGuarded closure. A function that is
// Guarded already (io.lines) is replaced whole: the new closure checks its names itself, so the
// library's own function still runs in the script's call.
void GuardStdinRead(lua_State* L, int table, const char* field, StdinRead read, const char* name, int stdin_file,
                    int input) {
  lua_getfield(L, table, field);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_Integer guard = kNoNames;
  if (lua_tocfunction(L, -1) == Guarded) {
    lua_getupvalue(L, -1, 2);
    guard = lua_tointeger(L, -1);
    lua_pop(L, 1);
    lua_getupvalue(L, -1, 1);
    lua_replace(L, -2);
  }
  const int inner = lua_gettop(L);
  lua_pushvalue(L, inner);
  lua_pushvalue(L, stdin_file);
  lua_pushvalue(L, input);
  lua_pushinteger(L, read);
  lua_pushstring(L, name);
  lua_pushinteger(L, guard);
  lua_pushcclosure(L, StdinGuarded, 6);
  TakeEnvironment(L, inner);
  lua_setfield(L, table, field);
  lua_pop(L, 1);
}

// With the io table on top of the stack: every read of io.stdin is refused.
void GuardStdin(lua_State* L) {
  const int io = lua_gettop(L);
  lua_getfield(L, io, "stdin");
  const int stdin_file = lua_gettop(L);
  lua_getfield(L, io, "input");
  const int input = lua_gettop(L);
  luaL_getmetatable(L, LUA_FILEHANDLE);
  const int methods = lua_gettop(L);
  if (lua_isuserdata(L, stdin_file) && lua_isfunction(L, input)) {
    GuardStdinRead(L, io, "read", kDefaultInput, "io.read", stdin_file, input);
    GuardStdinRead(L, io, "lines", kLinesOfInput, "io.lines", stdin_file, input);
    if (lua_istable(L, methods)) {
      GuardStdinRead(L, methods, "read", kFileMethod, "io.stdin:read", stdin_file, input);
      GuardStdinRead(L, methods, "lines", kFileMethod, "io.stdin:lines", stdin_file, input);
    }
  }
  lua_settop(L, io);
}

// The program's standard output and error are written without waiting on them (a pipe that
// nobody reads would hold the frame for good): what does not fit is left out, and the write
// answers as a failed one does, nil, a message and the reason's number (EAGAIN for a full
// stream, EPIPE for a pipe whose reader has gone). Writes to any other file go through.
enum StandardWrite {
  kDefaultOutput,  // io.write: the default output
  kWriteMethod,    // file:write: the file it is called on
};

// 1 for io.stdout, 2 for io.stderr at `index`, else -1 (upvalues 2 and 3 hold them).
int StandardStreamAt(lua_State* L, int index) {
  if (lua_rawequal(L, index, lua_upvalueindex(2))) return 1;
  if (lua_rawequal(L, index, lua_upvalueindex(3))) return 2;
  return -1;
}

// Upvalues: 1 the library's own function; 2 io.stdout; 3 io.stderr; 4 io.output (which answers
// the default output); 5 the StandardWrite.
int StandardStreamWrite(lua_State* L) {
  const auto write = static_cast<StandardWrite>(lua_tointeger(L, lua_upvalueindex(5)));
  int fd = -1;
  int first = 1;
  if (write == kWriteMethod) {
    fd = StandardStreamAt(L, 1);
    first = 2;
  } else {
    lua_pushvalue(L, lua_upvalueindex(4));
    lua_call(L, 0, 1);
    fd = StandardStreamAt(L, -1);
    lua_pop(L, 1);
  }
  if (fd < 0) return CallLibrary(L, lua_upvalueindex(1));
  // As the library's own: every argument is checked, none is written after one that failed.
  int error = 0;
  for (int i = first, top = lua_gettop(L); i <= top; ++i) {
    if (lua_type(L, i) == LUA_TNUMBER) {
      char number[64];
      const int n = std::snprintf(number, sizeof number, LUA_NUMBER_FMT, lua_tonumber(L, i));
      if (error == 0) error = platform::WriteStandardStream(fd, number, static_cast<std::size_t>(std::max(n, 0)));
    } else {
      std::size_t size = 0;
      const char* text = luaL_checklstring(L, i, &size);
      if (error == 0) error = platform::WriteStandardStream(fd, text, size);
    }
  }
  if (error == 0) {
    lua_pushboolean(L, 1);
    return 1;
  }
  const char* stream = fd == 1 ? "io.stdout" : "io.stderr";
  lua_pushnil(L);
  if (error == EAGAIN)
    lua_pushfstring(L, "%s: the stream is full (nothing reads it); the text was left out", stream);
  else if (error == EPIPE)
    lua_pushfstring(L, "%s: the stream is closed (its reader has gone); the text was left out", stream);
  else
    lua_pushfstring(L, "%s: %s; the text was left out", stream, std::strerror(error));
  lua_pushinteger(L, error);
  return 3;
}

void GuardStandardWrite(lua_State* L, int table, StandardWrite write, int stdout_file, int stderr_file,
                        int output) {
  lua_getfield(L, table, "write");
  const int inner = lua_gettop(L);
  if (lua_isfunction(L, inner)) {
    lua_pushvalue(L, inner);
    lua_pushvalue(L, stdout_file);
    lua_pushvalue(L, stderr_file);
    lua_pushvalue(L, output);
    lua_pushinteger(L, write);
    lua_pushcclosure(L, StandardStreamWrite, 5);
    TakeEnvironment(L, inner);
    lua_setfield(L, table, "write");
  }
  lua_pop(L, 1);
}

// With the io table on top of the stack: writes to io.stdout and io.stderr never wait.
void GuardStandardWrites(lua_State* L) {
  const int io = lua_gettop(L);
  lua_getfield(L, io, "stdout");
  const int stdout_file = lua_gettop(L);
  lua_getfield(L, io, "stderr");
  const int stderr_file = lua_gettop(L);
  lua_getfield(L, io, "output");
  const int output = lua_gettop(L);
  luaL_getmetatable(L, LUA_FILEHANDLE);
  const int methods = lua_gettop(L);
  if (lua_isuserdata(L, stdout_file) && lua_isuserdata(L, stderr_file) && lua_isfunction(L, output)) {
    GuardStandardWrite(L, io, kDefaultOutput, stdout_file, stderr_file, output);
    if (lua_istable(L, methods)) GuardStandardWrite(L, methods, kWriteMethod, stdout_file, stderr_file, output);
  }
  lua_settop(L, io);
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
  ReplaceTableFunctions(L);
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
    GuardStdin(L);
    GuardStandardWrites(L);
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
