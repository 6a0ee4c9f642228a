#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>

#include "script/lua_call_stack.h"
#include "script/lua_value_writer.h"
#include "script/script_error.h"
#include "script/script_memory.h"
#include "script_fixture.h"

namespace {

using TracebackTest = LuaHostTest;


TEST_F(TracebackTest, ReportsHoldTheMessageAndTheCallStack) {
  const std::string head = "script\\LuaScript : calling function<f> : SCRIPT RUNTIME ERROR : ";
  struct Case {
    const char* name;
    const char* code;
    std::string expected;
  } cases[] = {
      {"innermost Lua function first, then its caller; the error function is left out",
       "function inner(a)\n error('boom')\nend\nfunction f() inner(5) end",
       head + "[string \"t\"]:2: boom\r\nLua call stack\r\n"
              "\"[string \"t\"]\"(2): inner() a=5\r\n\"[string \"t\"]\"(4):\r\n"},
      {"underscore names and loop temporaries are hidden; upvalues are shown",
       "local up, _up = 7, 8\nfunction f()\n local _hidden, x = 1, up + _up\n"
       " for i = 1, 1 do error('e', 0) end\nend",
       head + "e\r\nLua call stack\r\n\"[string \"t\"]\"(4): up=7 x=15 i=1\r\n"},
      {"slashes become backslashes, existing backslashes stay",
       "function f() error('a/b/\\\\c\\\\d', 0) end",
       head + "a\\b\\c\\d\r\nLua call stack\r\n\"[string \"t\"]\"(1):\r\n"},
      {"a number error is its text, other values are unknown",
       "function f() error(42, 0) end", head + "42\r\nLua call stack\r\n\"[string \"t\"]\"(1):\r\n"},
      {"an error value that is no text is placed as Lua places its messages", "function f() error(true) end",
       head + "[string \"t\"]:1: unknown error\r\nLua call stack\r\n\"[string \"t\"]\"(1):\r\n"},
      {"values of every plain kind and nested tables",
       "function f()\n local b, n, s, t, e = false, 0.1, 'q', {{1}, k = {2}}, {}\n error('x', 0)\nend",
       head + "x\r\nLua call stack\r\n\"[string \"t\"]\"(3): b=false n=0.1 s=\"q\" t={{1}, \"k\"={2}} e={}\r\n"},
      {"tail calls are skipped", "function g() error('t', 0) end\nfunction f() return g() end",
       head + "t\r\nLua call stack\r\n\"[string \"t\"]\"(1):\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(lua_.Create());
    L = lua_.State();
    ASSERT_TRUE(lua_.DoBuffer(c.code, std::strlen(c.code), "t"));
    ClearLog();
    EXPECT_FALSE(lua_.CallFunction("f", nullptr, 0, nullptr));
    EXPECT_EQ(LogText(), c.expected);
  }
}

// The form of the value that `expression` gives, formatted with the given flags.
std::string Format(lua_State* L, const char* expression, bool nested, bool self) {
  const std::string code = std::string("return ") + expression;
  EXPECT_EQ(luaL_loadstring(L, code.c_str()), 0);
  EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0);
  std::string text;
  const int top = lua_gettop(L);
  FormatLuaValue(text, {nested, self, -1, L});
  EXPECT_EQ(lua_gettop(L), top);
  lua_pop(L, 1);
  return text;
}

TEST_F(TracebackTest, ValuesAreFormattedByType) {
  struct Case {
    const char* expression;
    bool nested, self;
    const char* pattern;  // a regular expression over the whole form
  } cases[] = {
      {"nil", true, true, "nil"},
      {"true", true, true, "true"},
      // Whole numbers print whole (item ids such as 0x05000001 and 0x05000002 must not read alike);
      // others with six significant digits.
      {"1e6", true, true, "1000000"},
      {"0x05000001", true, true, "83886081"},
      {"-0x05000002", true, true, "-83886082"},
      {"1e20", true, true, "1e\\+20"},
      {"2.5", true, true, "2\\.5"},
      {"1/3", true, true, "0\\.333333"},
      {"-0.5", true, true, "-0\\.5"},
      {"'text'", true, true, "\"text\""},
      {"{1, 2, x = 3}", true, true, "\\{1,2, \"x\"=3\\}"},
      {"{x = 3}", true, true, "\\{\"x\"=3\\}"},
      {"{}", false, false, "\\{[0-9a-f]+\\}"},
      {"{{1}}", false, true, "\\{\\{[0-9a-f]+\\}\\}"},
      {"print", true, true, "fun\\([0-9a-f]+\\)"},
      {"coroutine.create(function() end)", true, true, "co\\([0-9a-f]+\\)"},
      {"newproxy(false)", true, true, "<[0-9a-f]+,0>"},
      {"(function() local u = newproxy(true) getmetatable(u).__tostring = function() return 'U' end "
       "return u end)()", true, true, "<[0-9a-f]+,0,U>"},
      {"(function() local u = newproxy(true) getmetatable(u).__tostring = function() return {7} end "
       "return u end)()", true, true, "<[0-9a-f]+,0,\\{7\\}>"},
      {"(function() local u = newproxy(true) getmetatable(u).__tostring = function() error('no') end "
       "return u end)()", true, true, "<[0-9a-f]+,0>"},
      {"(function() local u = newproxy(true) getmetatable(u).__tostring = function() return 'U' end "
       "return u end)()", true, false, "<[0-9a-f]+,0>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_THAT(Format(L, c.expression, c.nested, c.self), ::testing::MatchesRegex(c.pattern));
  }
}

TEST_F(TracebackTest, SelfReferencingTablesEnd) {
  const std::string text = Format(L, "(function() local t = {} t[1] = t t.me = {t} return t end)()", true, true);
  // The table is written once; inside itself it appears by its address.
  EXPECT_THAT(text, ::testing::MatchesRegex("\\{\\{[0-9a-f]+\\}, \"me\"=\\{\\{[0-9a-f]+\\}\\}\\}"));
}

TEST_F(TracebackTest, NestingIsCappedInDepth) {
  const std::string text =
      Format(L, "(function() local t = {} for i = 1, 50 do t = {t} end return t end)()", true, true);
  const auto open = std::count(text.begin(), text.end(), '{');
  EXPECT_EQ(open, LuaValueWriter::kMaxDepth + 1) << text;
}

TEST_F(TracebackTest, LargeTablesAndDeepStacksAreCutToTheBudget) {
  std::string text = Format(L, "(function() local t = {} for i = 1, 100000 do t[i] = i end return t end)()", true, true);
  EXPECT_LT(text.size(), LuaValueWriter::kTextBudget + 100);
  EXPECT_EQ(text.substr(text.size() - 4), "...}");

  ASSERT_TRUE(Run("local big = string.rep('x', 1000)\n"
                  "function deep(n) local s = big if n == 0 then error('bottom', 0) end deep(n - 1) end"));
  const ScriptValues args{ScriptValue::FromNumber(5000)};
  ClearLog();
  EXPECT_FALSE(lua_.CallFunction("deep", nullptr, 0, &args));
  const std::string log = LogText();
  EXPECT_EQ(log.rfind("script\\LuaScript : calling function<deep> : SCRIPT RUNTIME ERROR : bottom\r\n", 0), 0u);
  EXPECT_EQ(log.size(), 4093u);  // one line, cut by the log
}

// A failed label (a coroutine) whose error Lua does not place itself, an error value that is no
// text or a memory error, is reported with the script and line where it struck.
TEST_F(TracebackTest, ErrorsLuaDoesNotPlaceNameTheirScript) {
  const std::size_t limit = ScriptMemoryLimit();
  SetScriptMemoryLimit(ScriptMemoryUsed(L) + (8 << 20));
  ASSERT_TRUE(Run("function resume(body) return select(2, coroutine_resume(coroutine.create(body))) end\n"
                  "function table_error() return resume(function()\n error({}) end) end\n"
                  "function memory_error() return resume(function() local s = 'x'\n for i = 1, 40 do s = s .. s end end) end",
                  "@script\\label.scb"));
  for (const auto& [function, first] : {std::pair{"table_error", "script\\label.scb:3: unknown error\r\n"},
                                        std::pair{"memory_error", "script\\label.scb:5: not enough memory\r\n"}}) {
    ScriptValues text;
    ASSERT_TRUE(lua_.CallFunction(function, &text, 1, nullptr));
    EXPECT_EQ(text[0].text.substr(0, std::strlen(first)), first) << text[0].text;
  }
  SetScriptMemoryLimit(limit);
}

// A dump names a bounded number of levels, then how many more there are: a loop of tail calls
// leaves millions of lost ones, which are counted without being walked.
TEST_F(TracebackTest, TheDumpIsBoundedInLevels) {
  struct Case {
    const char* name;
    const char* code;
    double depth;
    int written;        // entries written
    std::string more;   // the closing line
  } cases[] = {
      {"a million lost tail calls",
       "function g(n) if n == 0 then error('deep', 0) end return g(n - 1) end\nfunction f(n) g(n) end", 1e6, 1,
       "\r\n... 999748 more levels"},  // error, g with its lost tail calls, f: 256 levels walked
      {"a deep recursion", "function f(n) if n == 0 then error('deep', 0) end f(n - 1) end", 99, 32,
       "\r\n... 68 more levels"},  // error and 100 calls of f: 101 levels, 33 walked
      {"a shallow one", "function f(n) if n == 0 then error('deep', 0) end f(n - 1) end", 30, 31, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Run(c.code));
    const ScriptValues args{ScriptValue::FromNumber(c.depth)};
    ClearLog();
    EXPECT_FALSE(lua_.CallFunction("f", nullptr, 0, &args));
    const std::string log = LogText();
    const std::string dump = log.substr(log.find("Lua call stack\r\n"));
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n') - 1, c.written + (c.more.empty() ? 0 : 1)) << dump;
    EXPECT_EQ(dump.substr(dump.size() - c.more.size() - 2), c.more + "\r\n") << dump;
  }
}

TEST_F(TracebackTest, LoginsAndPasswordsAreRedacted) {
  ASSERT_TRUE(Run("local account = 'acc-secret'\n"
                  "function f(password)\n"
                  " local loginName, user_id, t = 'login-secret', 'id-secret', {Password = 'p-secret', ok = 1}\n"
                  " local text = 'username=u&password=text-secret'\n"
                  " local n = #account\n"
                  " error('failed', 0)\n"
                  "end"));
  const ScriptValues args{"pw-secret"};
  ClearLog();
  EXPECT_FALSE(lua_.CallFunction("f", nullptr, 0, &args));
  const std::string log = LogText();
  EXPECT_EQ(log.find("secret"), std::string::npos) << log;
  EXPECT_NE(log.find("account=<redacted> password=<redacted> loginName=<redacted> user_id=<redacted> "
                     "t={\"Password\"=<redacted>,\"ok\"=1}"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("text=<redacted> n=10"), std::string::npos) << log;
}

TEST(SecretNames, WholeCredentialNamesAndWordsOnly) {
  struct Case {
    const char* name;
    bool secret;
  } cases[] = {{"password", true},   {"Password", true},  {"pass", true},       {"user_password", true},
               {"loginName", true},  {"user_id", true},   {"accessToken", true}, {"api_key", true},
               {"compass", false},   {"bypass", false},   {"tokens", false},    {"passage", false},
               {"accountant", false}, {"x", false},       {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsSecretName(c.name), c.secret) << c.name;
  EXPECT_FALSE(IsSecretName(nullptr));
}

TEST(SecretNames, PasswordFormIsRedactedInsideText) {
  EXPECT_EQ(RedactLoginText("bad login username=u&password=hunter2&x=1"),
            "bad login username=u&password=<redacted>&x=1");
  EXPECT_EQ(RedactLoginText("PASSWORD=abc def"), "PASSWORD=<redacted> def");
  EXPECT_EQ(RedactLoginText("a compass, no form"), "a compass, no form");
}

TEST_F(TracebackTest, ErrorMessagesHideThePasswordForm) {
  ASSERT_TRUE(Run("function g()\n"
                  " local compass, bypass, tokens = 1, 2, 3\n"
                  " error('cannot log in with username=u&password=pw-secret', 0)\n"
                  "end"));
  ClearLog();
  EXPECT_FALSE(lua_.CallFunction("g", nullptr, 0, nullptr));
  const std::string log = LogText();
  EXPECT_EQ(log.find("pw-secret"), std::string::npos) << log;
  EXPECT_NE(log.find("username=u&password=<redacted>"), std::string::npos) << log;
  EXPECT_NE(log.find("compass=1 bypass=2 tokens=3"), std::string::npos) << log;
}

}  // namespace
