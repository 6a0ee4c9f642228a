#include "script/script_syntax.h"

#include <lua.hpp>

#include "script/script_error.h"
#include "script/script_files.h"
#include "script/source_chunks.h"

ScriptCheck CheckScriptFile(const char* path, std::string* error) {
  error->clear();
  std::string source;
  if (!path || !ReadScriptToLoad(path, &source)) return ScriptCheck::kMissing;
  // A state of its own, closed again: compiling runs none of the chunk, so it needs no library.
  lua_State* L = luaL_newstate();
  if (!L) return ScriptCheck::kCompiles;  // the load itself will say that no state can be made
  const int status = LoadSourceBuffer(L, source.data(), source.size(), ScriptChunkName(path).c_str());
  if (status != 0) {
    ReportScriptError(L, status, "loading buffer");
    *error = LastScriptError();
  }
  lua_close(L);
  return status == 0 ? ScriptCheck::kCompiles : ScriptCheck::kError;
}
