/*
 * Turns Lua values into text for error dumps, appending to one string. Write picks the form by
 * type and hands tables and user data to their own writers, which come back to Write for the
 * values inside. The tables being written at the moment are kept in open_tables_, which stops both
 * cycles and deep nesting. The budget is measured on the whole string, including text that was
 * there before.
 */
#include "script/lua_value_writer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/number_text.h"

namespace {

// A relative index would shift with each push, so it is fixed first: with 5 values on the stack,
// -1 becomes 5. Pseudo-indices pass unchanged.
int AbsoluteIndex(lua_State* L, int index) {
  return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

// The stored login text ("username=…&password=…") is secret under any name. A script's
// buffer may run to hundreds of megabytes: only a 'p' starts the slower comparison.
bool HoldsLoginText(const char* s) {
  // Setting bit 0x20 turns 'P' (0x50) into 'p' (0x70), so one test covers both cases. The search
  // ends at the first zero byte, where Write also cuts the string.
  for (const char* p = s; *p; ++p)
    if ((*p | 0x20) == 'p' && strncasecmp(p, "password=", 9) == 0) return true;
  return false;
}

// Whole numbers whole: item ids such as 0x05000001 and 0x05000002 must not both read
// "8.38861e+07".
void AppendNumber(std::string& text, lua_Number n) { text += NumberText(static_cast<double>(n)); }

}  // namespace

void LuaValueWriter::WriteAddress(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRIxPTR, reinterpret_cast<std::uintptr_t>(p));
  text_ += buf;
}

void LuaValueWriter::Write(const LuaValueRef& value) {
  lua_State* L = value.state;
  int index = AbsoluteIndex(L, value.index);
  switch (lua_type(L, index)) {
    case LUA_TNONE: text_ += "none"; break;
    case LUA_TNIL: text_ += "nil"; break;
    case LUA_TBOOLEAN: text_ += lua_toboolean(L, index) ? "true" : "false"; break;
    case LUA_TLIGHTUSERDATA:
      text_ += '<';
      WriteAddress(lua_touserdata(L, index));
      text_ += '>';
      break;
    case LUA_TNUMBER: AppendNumber(text_, lua_tonumber(L, index)); break;
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* s = lua_tolstring(L, index, &length);
      // Tested before the cut to the budget, and the value is replaced as a whole.
      if (s && HoldsLoginText(s)) {
        WriteRedacted();
        break;
      }
      text_ += '"';
      if (!s) {
        text_ += "(NULL)\"";
        break;
      }
      // A long string is cut to the budget: the text of an error must not copy a script's
      // whole buffer (it would take as much memory again, outside the script's cap).
      const char* end = std::find(s, s + std::min(length, kTextBudget), '\0');
      text_.append(s, end);
      text_ += '"';
      // A string of 20000 bytes without zeros shows its first 16384, then "...(20000 bytes)".
      if (length > kTextBudget) {
        char size[48];
        std::snprintf(size, sizeof size, "...(%zu bytes)", length);
        text_ += size;
      }
      break;
    }
    case LUA_TTABLE: WriteTable(value, index); break;
    case LUA_TFUNCTION:
      text_ += "fun(";
      WriteAddress(lua_topointer(L, index));
      text_ += ')';
      break;
    case LUA_TUSERDATA: WriteUserData(value, index); break;
    case LUA_TTHREAD:
      text_ += "co(";
      WriteAddress(lua_topointer(L, index));
      text_ += ')';
      break;
    default: text_ += "unknown"; break;
  }
}

void LuaValueWriter::WriteTable(const LuaValueRef& value, int index) {
  const void* table = lua_topointer(value.state, index);
  // Looks only at tables still open around this one: a table met twice side by side is expanded
  // both times. With eight open, a ninth is written as its address.
  bool open = std::find(open_tables_.begin(), open_tables_.end(), table) != open_tables_.end();
  if (!value.expand_this || open || open_tables_.size() >= kMaxDepth || OverBudget() ||
      !lua_checkstack(value.state, 4)) {
    text_ += '{';
    WriteAddress(table);
    text_ += '}';
    return;
  }
  open_tables_.push_back(table);
  text_ += '{';
  WriteTableItems(value, index);
  text_ += '}';
  open_tables_.pop_back();
}

void LuaValueWriter::WriteTableItems(const LuaValueRef& value, int index) {
  lua_State* L = value.state;
  const bool nested = value.expand_nested;
  const std::size_t n = lua_objlen(L, index);
  // The array items come first, without keys; the lua_next loop below then adds the remaining
  // pairs.
  for (std::size_t i = 1; i <= n; ++i) {
    if (i > 1) text_ += ',';
    if (OverBudget()) {
      text_ += "...";
      return;
    }
    lua_rawgeti(L, index, static_cast<int>(i));
    Write({nested, nested, -1, L});
    lua_pop(L, 1);
  }
  // Sets the pairs off from the array items: {10, 20, x=3} gives {10,20, "x"=3}, while a table
  // without array items starts with its first pair directly.
  const char* separator = n > 0 ? ", " : "";
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    if (lua_type(L, -2) == LUA_TNUMBER) {
      lua_Number k = lua_tonumber(L, -2);
      if (k >= 1 && k <= static_cast<lua_Number>(n)) {
        // Only the value goes; lua_next needs the key to find the next pair. The early return
        // below pops both.
        lua_pop(L, 1);
        continue;
      }
    }
    text_ += separator;
    separator = ",";
    if (OverBudget()) {
      text_ += "...";
      lua_pop(L, 2);
      return;
    }
    Write({nested, nested, -2, L});
    text_ += '=';
    // The type test comes first because lua_tostring would turn a number key into a string in
    // place and confuse lua_next.
    if (lua_type(L, -2) == LUA_TSTRING && IsSecretName(lua_tostring(L, -2)))
      WriteRedacted();
    else
      Write({nested, nested, -1, L});
    lua_pop(L, 1);
  }
}

void LuaValueWriter::WriteUserData(const LuaValueRef& value, int index) {
  lua_State* L = value.state;
  text_ += '<';
  WriteAddress(lua_touserdata(L, index));
  text_ += ',';
  text_ += std::to_string(lua_objlen(L, index));
  if (value.expand_this && lua_checkstack(L, 4) && lua_getmetatable(L, index)) {
    lua_getfield(L, -1, "__tostring");
    if (lua_isfunction(L, -1)) {
      lua_pushvalue(L, index);
      // Without a message handler, an error in __tostring is dropped and just the address and size
      // are shown.
      if (lua_pcall(L, 1, 1, 0) == 0) {
        text_ += ',';
        if (lua_isstring(L, -1))
          text_ += lua_tostring(L, -1);
        else
          Write({value.expand_nested, value.expand_nested, -1, L});
      }
    }
    lua_pop(L, 2);  // the result (or error, or non-function) and the metatable
  }
  text_ += '>';
}

// Each call starts with no open tables, so nesting is counted from this value.
void FormatLuaValue(std::string& text, const LuaValueRef& value) {
  LuaValueWriter writer(text);
  writer.Write(value);
}
