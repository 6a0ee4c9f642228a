// The watched pattern functions give what Lua 5.1's own string library gives, case by case:
// each expression runs in a game script state and in a plain Lua state, and the results are
// compared as text. Patterns too deep for the stack fail instead of crashing.
#include <gtest/gtest.h>

#include <string>

#include "script/pattern_match.h"
#include "script_fixture.h"

namespace {

// The results of `expression` (or the error message, without its position) joined by '|'.
std::string Results(lua_State* L, const std::string& expression) {
  const std::string code =
      "local r = {pcall(function() return " + expression + " end)}\n"
      "if not r[1] then return 'error: ' .. tostring(r[2]):gsub('^[^:]*:%d+: ', '') end\n"
      "for i = 2, #r do r[i] = type(r[i]) == 'function' and 'function' or tostring(r[i]) end\n"
      "return table.concat(r, '|', 2)";
  if (luaL_loadbuffer(L, code.data(), code.size(), "=case") != 0) return "<load failed>";
  if (lua_pcall(L, 0, 1, 0) != 0) return std::string("<failed> ") + lua_tostring(L, -1);
  std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
  lua_settop(L, 0);
  return text;
}

class PatternMatch : public LuaHostTest {};

TEST_F(PatternMatch, GivesWhatLuasOwnLibraryGives) {
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  const char* cases[] = {
      // find: plain text, positions, anchors, init past either end
      "string.find('hello world', 'o w')", "string.find('hello', 'l', -2)", "string.find('hello', 'l', 10)",
      "string.find('hello', '', 10)", "string.find('hello', '', -10)", "string.find('a.b', '.', 1, true)",
      "string.find('aaa', '^a', 2)", "string.find('abc', 'c$')", "string.find('a$c', '$c')",
      "string.find('abc', '(b)(c)')", "string.find('abc', '()b()')",
      // classes, sets, ranges, complements, %z, %f, %b
      "string.match('x = 42;', '(%a+)%s*=%s*(%d+)')", "string.match('Key_9', '[%w_]+')",
      "string.match('abc-def', '[^%-]+$')", "string.match('a]b', '[]]')", "string.match('a]b', '[%]]')",
      "string.match('Tab\\tX', '%c')", "string.match('AbC', '%u%l%U')", "string.match('0x1F', '%x+', 3)",
      "string.match('a\\0b', '%z')", "string.match('a\\0b', 'a%zb')", "string.match('THE (quick) fox', '%f[%a]%a+', 2)",
      "string.match('f(a(b)c)d', '%b()')", "string.match('[[x]]', '%b[]')", "string.match('..!?', '%p+')",
      // repetitions: greedy, lazy, optional, back-references
      "string.match('<a><b>', '<(.*)>')", "string.match('<a><b>', '<(.-)>')", "string.match('color', 'colou?r')",
      "string.match('abab', '(ab)%1')", "string.match('x==y', '(=+)')", "string.match('', '.*')",
      "string.match('  trim  ', '^%s*(.-)%s*$')",
      // gmatch, empty matches, anchors in gmatch
      "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t+1] = k .. v end "
      "return table.concat(t, ',') end)()",
      "(function() local t = {} for w in string.gmatch('one two', '%a*') do t[#t+1] = '[' .. w .. ']' end "
      "return table.concat(t) end)()",
      "(function() local n = 0 for p in string.gmatch('abc', '()') do n = n + p end return n end)()",
      // gsub: strings with captures and %%, tables, functions, false answers, counts, anchors
      "string.gsub('hello world', '(%w+)', '<%1>')", "string.gsub('hello', '', '-')", "string.gsub('abc', '%w', '%0%0', 2)",
      "string.gsub('50%', '%%', '%%%%')", "string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7})",
      "string.gsub('a b c', '%w', function(c) if c == 'b' then return false end return c:upper() end)",
      "string.gsub('x x', 'x', 12)", "string.gsub('aaa', '^a', 'b')", "('abc'):gsub('.', {a = 1})",
      // long needles, classes and back-references, compared piece by piece: a difference at a
      // piece's edge, a needle found at the very end, one a byte longer than the text
      "string.find(string.rep('a', 4097) .. 'b' .. string.rep('a', 5000), string.rep('a', 4096) .. 'b', 1, true)",
      "string.find(string.rep('a', 9000) .. 'b', string.rep('a', 8193) .. 'b', 1, true)",
      "string.find(string.rep('a', 9000), string.rep('a', 8192) .. 'b', 1, true)",
      "string.find(string.rep('a', 5000), string.rep('a', 5001), 1, true)", "string.find('abc', 'c', 3, true)",
      "string.find(string.rep('xy', 3000) .. '!', string.rep('xy', 2500) .. '!')",
      "string.match(string.rep('xy', 5000), '^(.*)%1$')", "string.match(string.rep('xy', 5000) .. 'x', '^(.*)%1$')",
      "string.gsub(string.rep('abc', 2000), '[' .. string.rep('b', 5000) .. 'c]+', '-')",
      "string.gsub(string.rep('abc', 2000), '[^' .. string.rep('b', 5000) .. ']-c', '<%0>')",
      "string.match(string.rep('ab', 100) .. ' z', '%f[' .. string.rep('%s', 3000) .. ']%s*(.)')",
      "string.gsub(string.rep('ab', 100), 'a', string.rep('%0', 3000))",
      // errors
      "string.find('a', '[a')", "string.find('a', '%')", "string.gsub('a', '(a', 'x')", "string.gsub('a', 'a)', 'x')",
      "string.find('a', '%1')", "string.gsub('abc', '(a)', '%2')", "string.gsub('a', 'a', true)",
      "string.gsub('a', 'a', function() return {} end)", "string.find('a', '%f')", "string.match('a', '%b')",
  };
  for (const char* expression : cases) EXPECT_EQ(Results(L, expression), Results(plain, expression)) << expression;
  lua_close(plain);
}

TEST_F(PatternMatch, APatternTooDeepForTheStackFails) {
  EXPECT_EQ(Results(L, "string.find(string.rep('a', 1000), string.rep('a?', 5000))"), "error: pattern too complex");
  EXPECT_EQ(Results(L, "string.find(string.rep('(', 40) .. 'x', string.rep('%(', 40) .. 'x')"), "1|41");
}

}  // namespace
