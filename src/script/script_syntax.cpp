#include "script/script_syntax.h"

#include <lua.hpp>

#include "script/lua_call_stack.h"
#include "script/script_error.h"
#include "script/script_files.h"
#include "script/source_chunks.h"

std::string ScriptSyntaxError(const char* path) {
  std::string source;
  if (!path || !ReadScriptFile(path, &source)) return "";
  // A state of its own, closed again: compiling runs none of the chunk, so it needs no library.
  lua_State* L = luaL_newstate();
  if (!L) return "";
  const int status = LoadSourceBuffer(L, source.data(), source.size(), ScriptChunkName(path).c_str());
  std::string error;
  if (status != 0) {
    const char* message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "unknown error";
    error = std::string(ScriptErrorKind(status)) + " : " + RedactLoginText(message);
  }
  lua_close(L);
  return error;
}
