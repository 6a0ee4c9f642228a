#include "script/coroutine_resume.h"

#include <cstring>
#include <string>

#include "script/engine_wait.h"
#include "script/script_error.h"
#include "script/script_memory.h"

const char* CoroutineStatusName(lua_State* caller, lua_State* co) {
  if (caller == co) return "running";
  switch (lua_status(co)) {
    case LUA_YIELD: return "suspended";
    case 0: {
      lua_Debug ar;
      if (lua_getstack(co, 0, &ar) > 0) return "normal";
      return lua_gettop(co) == 0 ? "dead" : "suspended";
    }
    default: return "dead";
  }
}

namespace {

// Moves the coroutine's error value over and answers false with the error text.
int PushFailure(lua_State* L, lua_State* co, int status) {
  // The coroutine that ran out of memory leaves it used up: making and pushing its text may be
  // refused too, and that refusal is reported at the coroutine's line, not at the resume's.
  if (status == LUA_ERRMEM) PlaceNextScriptMemoryRefusal(L, co);
  lua_xmove(co, L, 1);
  // Pushing the text can raise a script error (the script's memory is used up) that leaves
  // this frame without unwinding it: the text lives outside the frame, and is emptied after.
  static thread_local std::string text;
  text = BuildScriptErrorText(L, co, status);
  lua_pop(L, 1);
  lua_pushboolean(L, 0);
  lua_pushlstring(L, text.data(), text.size());
  text.clear();
  if (status == LUA_ERRMEM) PlaceNextScriptMemoryRefusal(L, nullptr);
  return 2;
}

// Resumes the coroutine at argument 1 with the other arguments; a failure answers false with
// the error text (`traced`) or with the error value itself.
int ResumeCoroutine(lua_State* L, bool traced) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  int nargs = lua_gettop(L) - 1;
  const char* status = CoroutineStatusName(L, co);
  if (std::strcmp(status, "suspended") != 0) {
    lua_pushboolean(L, 0);
    lua_pushfstring(L, "cannot resume %s coroutine", status);
    return 2;
  }
  // A coroutine waiting in an engine call stays suspended until the engine is done, and
  // then goes on with the call's results.
  int results = 0;
  switch (TakeEngineWait(co, L, &results)) {
    case EngineWaitState::kWaiting:
      lua_pushboolean(L, 1);
      return 1;
    case EngineWaitState::kDone:
      for (int i = 0; i < nargs; ++i) lua_remove(L, 2);
      nargs = results;
      break;
    case EngineWaitState::kNone:
      break;
  }
  if (!lua_checkstack(co, nargs)) return luaL_error(L, "too many arguments to resume");
  lua_xmove(L, co, nargs);
  // The coroutine counts toward the caller's nesting of C calls, as coroutine.resume does,
  // so that coroutines nested inside coroutines meet the same C-stack limit.
  lua_setlevel(L, co);
  lua_State* const outer = SetRunningScriptCoroutine(co);
  const int result = lua_resume(co, nargs);
  SetRunningScriptCoroutine(outer);
  if (result != 0 && result != LUA_YIELD) {
    if (traced) return PushFailure(L, co, result);
    lua_xmove(co, L, 1);  // the error value
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  const int nres = lua_gettop(co);
  if (!lua_checkstack(L, nres + 1)) return luaL_error(L, "too many results to resume");
  lua_pushboolean(L, 1);
  lua_xmove(co, L, nres);
  return nres + 1;
}

}  // namespace

int LuaCoroutineResume(lua_State* L) { return ResumeCoroutine(L, true); }

int LuaCoroutineResumePlain(lua_State* L) { return ResumeCoroutine(L, false); }
