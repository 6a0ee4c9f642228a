/*
 * Writes a Lua thread's call stack as text, innermost level first, with the place, name, upvalues
 * and locals of the levels it shows. DumpLuaCallStack walks the levels and hands the visible
 * variables to WriteVariable, which asks IsSecretName whether to write the value or a marker. The
 * walk ends at the outermost level, at a text budget or at a level limit, and the Lua stack is put
 * back to its starting top. RedactLoginText stands apart and works on plain text.
 */
#include "script/lua_call_stack.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "script/lua_value_writer.h"
#include "script/script_error.h"
#include "script/script_files.h"

namespace {

// Names that the scripts use for temporaries and internals are left out of the dump.
bool IsVisibleName(const char* name) {
  // Lua puts its own slots in parentheses, such as "(for index)" and "(*temporary)".
  return name && name[0] != '\0' && name[0] != '(' && name[0] != '_';
}


void WriteLocation(std::string& text, const lua_Debug& ar) {
  // A leading '@' marks a source that is a file name; others, such as a chunk loaded from a
  // string, are quoted.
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

// Levels from `from` (which exists) to the outermost: a loop of tail calls leaves tens of
// millions of lost ones, so they are counted by halving, not walked.
int CountLevelsFrom(lua_State* L, int from) {
  // Doubling steps find a missing level, then bisection closes in on the last present one. From 64
  // with 99 the outermost: 65, 67, 71, 79 and 95 exist, 127 does not; halving between 95 and 127
  // ends at 99, and 99 + 1 - 64 = 36.
  lua_Debug ar;
  long long present = from, step = 1;
  while (present + step <= INT_MAX && lua_getstack(L, static_cast<int>(present + step), &ar)) {
    present += step;
    step *= 2;
  }
  long long absent = std::min<long long>(present + step, static_cast<long long>(INT_MAX) + 1);
  while (absent - present > 1) {
    const long long middle = present + (absent - present) / 2;
    if (middle <= INT_MAX && lua_getstack(L, static_cast<int>(middle), &ar))
      present = middle;
    else
      absent = middle;
  }
  return static_cast<int>(present + 1 - from);
}

// The value must be on top of the stack; the callers drop it afterwards.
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
  // Whole credential names, or one word of a name ("user_password", "loginName"); a word
  // that merely contains one ("compass", "bypass", "tokens") is not a credential.
  static const char* const kNames[] = {"pass",       "passwd",      "password", "passphrase", "pwd",
                                       "login",      "account",     "secret",   "token",      "credential",
                                       "credentials", "username",   "user_name", "userid",    "user_id",
                                       "apikey",     "api_key"};
  if (!name) return false;
  auto listed = [](std::string_view word) {
    for (const char* n : kNames)
      if (word.size() == std::strlen(n) && strncasecmp(word.data(), n, word.size()) == 0) return true;
    return false;
  };
  const std::string_view whole(name);
  // The whole name goes first: split at its underscore, "user_id" would give "user" and "id",
  // neither of them listed.
  if (listed(whole)) return true;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= whole.size(); ++i) {
    // A word ends at the name's end, at an underscore, or before a capital that follows a small
    // letter: "loginName" gives "login" and "Name". The end is tested first, so whole[i] is not
    // read past the name.
    const bool end = i == whole.size() || whole[i] == '_' ||
                     (std::isupper(static_cast<unsigned char>(whole[i])) &&
                      std::islower(static_cast<unsigned char>(whole[i - 1])));
    if (!end) continue;
    if (i > start && listed(whole.substr(start, i - start))) return true;
    start = i < whole.size() && whole[i] == '_' ? i + 1 : i;
  }
  return false;
}

// Copies the text, putting the marker in place of what follows "password=" (in any case) up to the
// next '&', quote or white space: in "a=1&password=xyz&b=2" only "xyz" is replaced.
std::string RedactLoginText(std::string_view text) {
  static constexpr std::string_view kKey = "password=";
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if ((text[i] | 0x20) == 'p' && text.size() - i >= kKey.size() &&
        strncasecmp(text.data() + i, kKey.data(), kKey.size()) == 0) {
      out.append(text.substr(i, kKey.size()));
      i += kKey.size();
      while (i < text.size() && text[i] != '&' && text[i] != '"' && text[i] != '\'' &&
             !std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
      out += kRedactedValue;
      continue;
    }
    out += text[i++];
  }
  return out;
}

void DumpLuaCallStack(std::string& text, lua_State* L) {
  LuaValueWriter writer(text);
  const int top = lua_gettop(L);
  bool first = true;
  int written = 0;
  lua_Debug ar;
  int level = 0;
  for (; lua_getstack(L, level, &ar); ++level) {
    if (text.size() >= LuaValueWriter::kTextBudget) {
      text += "\r\n...";
      break;
    }
    // Two limits, because skipped levels raise `level` but not `written`: a long run of lost tail
    // calls would otherwise be walked to its end.
    if (written == kMaxDumpedLevels || level == kMaxWalkedLevels) {
      text += "\r\n... " + std::to_string(CountLevelsFrom(L, level)) + " more levels";
      break;
    }
    // The "f" option pushes the level's function, which stays at `fn` while its variables are read
    // above it.
    if (!lua_checkstack(L, 4) || !lua_getinfo(L, "Slunf", &ar)) break;
    const int fn = lua_gettop(L);
    const bool tail = std::strcmp(ar.what, "tail") == 0;
    // A lost tail call has no function or variables to show. C functions are passed over only
    // until the first level is written; those further out appear.
    if (tail || (first && std::strcmp(ar.what, "C") == 0)) {
      lua_settop(L, top);
      continue;
    }
    if (!first) text += "\r\n";
    first = false;
    ++written;
    WriteLocation(text, ar);
    if (ar.name) {
      text += ' ';
      text += ar.name;
      text += "()";
    }
    if (lua_isfunction(L, fn)) {
      for (int i = 1; i <= ar.nups; ++i) {
        // Lua gives a C function's upvalues empty names, which IsVisibleName turns away.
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
