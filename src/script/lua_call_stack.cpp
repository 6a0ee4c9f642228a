#include "script/lua_call_stack.h"

#include <strings.h>

#include <cstring>

#include "script/lua_value_writer.h"
#include "script/script_error.h"
#include "script/script_files.h"

namespace {

// Names that the scripts use for temporaries and internals are left out of the dump.
bool IsVisibleName(const char* name) {
  return name && name[0] != '\0' && name[0] != '(' && name[0] != '_';
}

bool ContainsNoCase(const char* text, const char* part) {
  const std::size_t n = std::strlen(part);
  for (const char* p = text; *p; ++p)
    if (strncasecmp(p, part, n) == 0) return true;
  return false;
}

void WriteLocation(std::string& text, const lua_Debug& ar) {
  if (ar.source && ar.source[0] == '@') {
    std::string path = MakeSeparatorsUniform(ar.short_src);
    text += IsRelativeScriptPath(path) ? ScriptResourcePath(path.c_str()) : path;
  } else {
    text += '"';
    text += ar.short_src;
    text += '"';
  }
  if (ar.currentline != -1) {
    text += '(';
    text += std::to_string(ar.currentline);
    text += ')';
  }
  text += ':';
}

void WriteVariable(LuaValueWriter& writer, std::string& text, lua_State* L, const char* name) {
  text += ' ';
  text += name;
  text += '=';
  if (IsSecretName(name))
    writer.WriteRedacted();
  else
    writer.Write({true, true, -1, L});
}

}  // namespace

bool IsSecretName(const char* name) {
  static const char* const kParts[] = {"pass", "pwd", "login", "account", "secret", "token",
                                       "credential", "username", "user_name", "userid", "user_id"};
  if (!name) return false;
  for (const char* part : kParts)
    if (ContainsNoCase(name, part)) return true;
  return false;
}

void DumpLuaCallStack(std::string& text, lua_State* L) {
  LuaValueWriter writer(text);
  const int top = lua_gettop(L);
  bool first = true;
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar); ++level) {
    if (text.size() >= LuaValueWriter::kTextBudget) {
      text += "\r\n...";
      break;
    }
    if (!lua_checkstack(L, 4) || !lua_getinfo(L, "Slunf", &ar)) break;
    const int fn = lua_gettop(L);
    const bool tail = std::strcmp(ar.what, "tail") == 0;
    if (tail || (first && std::strcmp(ar.what, "C") == 0)) {
      lua_settop(L, top);
      continue;
    }
    if (!first) text += "\r\n";
    first = false;
    WriteLocation(text, ar);
    if (ar.name) {
      text += ' ';
      text += ar.name;
      text += "()";
    }
    if (lua_isfunction(L, fn)) {
      for (int i = 1; i <= ar.nups; ++i) {
        const char* name = lua_getupvalue(L, fn, i);
        if (!name) break;
        if (IsVisibleName(name)) WriteVariable(writer, text, L, name);
        lua_settop(L, fn);
      }
    }
    for (int i = 1;; ++i) {
      const char* name = lua_getlocal(L, &ar, i);
      if (!name) break;
      if (IsVisibleName(name)) WriteVariable(writer, text, L, name);
      lua_settop(L, fn);
    }
    lua_settop(L, top);
  }
  lua_settop(L, top);
}
