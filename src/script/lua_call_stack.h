// The call-stack dump of script error reports and the value formatter behind it. The dump
// is bounded: tables that contain themselves are written once, nesting and total length
// are capped, and values held under login or password names are never written.
#pragma once

#include <string>
#include <string_view>

#include <lua.hpp>

// A value on a Lua stack as the formatter sees it.
struct LuaValueRef {
  bool expand_nested = false;  // tables inside this value are expanded
  bool expand_this = false;    // this value itself is expanded
  int index = 0;               // may be relative
  lua_State* state = nullptr;
};

// Appends the value's form ("nil", "true", "1.5", "\"text\"", "{1,2, \"x\"=3}", "fun(…)" …).
void FormatLuaValue(std::string& text, const LuaValueRef& value);

// Appends one entry per call level, innermost Lua function first, each with its location,
// name, upvalues and locals; lost tail calls are left out. After kMaxDumpedLevels entries, or
// kMaxWalkedLevels levels of any kind, one line "... N more levels" ends the dump.
void DumpLuaCallStack(std::string& text, lua_State* state);

constexpr int kMaxDumpedLevels = 32;
constexpr int kMaxWalkedLevels = 256;

// Whether a variable or field name holds a login or password, whose value is not dumped:
// a credential name as a whole or as one word of the name (split at '_' and at a capital).
bool IsSecretName(const char* name);

// The text with the value of every "password=" (any letter case) up to '&', a quote or a
// blank replaced by kRedactedValue; error messages go through it before they are logged.
std::string RedactLoginText(std::string_view text);

// What the dump writes in place of a secret value.
constexpr const char* kRedactedValue = "<redacted>";
