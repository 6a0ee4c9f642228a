#include "script/script_error.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "script/lua_call_stack.h"
#include "script/lua_script.h"
#include "script/script_memory.h"
#include "platform/cp932.h"

const char* ScriptErrorKind(int status) {
  switch (status) {
    case LUA_ERRRUN: return "SCRIPT RUNTIME ERROR";
    case LUA_ERRSYNTAX: return "SCRIPT SYNTAX ERROR";
    case LUA_ERRMEM: return "SCRIPT MEMORY ERROR";
    case LUA_ERRERR + 1: return "SCRIPT FILE ERROR";
    default: return "";
  }
}

namespace {
std::string g_lastError;
}

const std::string& LastScriptError() { return g_lastError; }

void ReportScriptError(lua_State* state, int status, const char* context) {
  const char* message = state && lua_isstring(state, -1) ? lua_tostring(state, -1) : nullptr;
  char report[4096];
  std::string said = RedactLoginText(message ? message : "unknown error");
  // A memory error reaches here unplaced (no message handler runs for it): the place the
  // allocator saw names the script, as Lua's own messages do.
  const std::string place = state ? TakeScriptMemoryErrorPlace(state) : std::string();
  if (status == LUA_ERRMEM && !place.empty() && said.rfind(place, 0) != 0) said = place + said;
  std::snprintf(report, sizeof report, "%s : %s", ScriptErrorKind(status), said.c_str());
  LogPrint("%s : %s : %s", "script\\LuaScript", context, report);
  g_lastError = report;
  ++ScriptErrorCount;
}

std::string MakeSeparatorsUniform(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsCp932LeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
      out += c;
      out += text[++i];
    } else if (c == '/') {
      out += '\\';
      if (i + 1 < text.size() && text[i + 1] == '\\') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// "<chunk>:<line>: " of the innermost Lua function of `thread`, as Lua's own messages begin;
// empty when no Lua function runs there.
std::string ErrorPlace(lua_State* thread) {
  lua_Debug ar;
  for (int level = 0; level < kMaxWalkedLevels && lua_getstack(thread, level, &ar); ++level) {
    if (!lua_getinfo(thread, "Sl", &ar) || ar.what[0] == 'C' || std::strcmp(ar.what, "tail") == 0) continue;
    return ar.currentline > 0 ? std::string(ar.short_src) + ":" + std::to_string(ar.currentline) + ": "
                              : std::string(ar.short_src) + ": ";
  }
  return {};
}

}  // namespace

std::string BuildScriptErrorText(lua_State* state, lua_State* thread, int status) {
  // Lua places its messages itself ("file:line: message"), except a memory error and an error
  // value that is no text: those are placed here, so that every report names the script.
  lua_State* at = thread ? thread : state;
  std::string text;
  if (lua_type(state, -1) == LUA_TSTRING || lua_type(state, -1) == LUA_TNUMBER) {
    std::size_t n = 0;
    const char* s = lua_tolstring(state, -1, &n);
    if (status == LUA_ERRMEM) text = ErrorPlace(at);
    text += RedactLoginText(MakeSeparatorsUniform(std::string_view(s, n)));
    text += "\r\n";
  } else {
    text = ErrorPlace(at) + "unknown error\r\n";
  }
  text += "Lua call stack\r\n";
  DumpLuaCallStack(text, at);
  return text;
}

int LuaTraceback(lua_State* state) {
  // Pushing the text can raise (the script's memory is used up), leaving this frame without
  // unwinding it: the text lives outside the frame, and is emptied after.
  static thread_local std::string text;
  text = BuildScriptErrorText(state, nullptr);
  lua_settop(state, 0);
  lua_pushlstring(state, text.data(), text.size());
  text.clear();
  return 1;
}
