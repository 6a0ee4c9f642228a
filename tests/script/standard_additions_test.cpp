#include <gtest/gtest.h>

#include <string>

#include "script_fixture.h"

namespace {

using StandardAdditionsTest = LuaHostTest;

// Runs `return <expression>` in protected mode: the result as text, or "error: <message>".
std::string Eval(lua_State* L, const std::string& expression) {
  const std::string code = "return " + expression;
  if (luaL_loadbuffer(L, code.data(), code.size(), "=bit") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    std::string message = std::string("error: ") + lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }
  std::string text = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                          : luaL_optstring(L, -1, "nil");
  lua_pop(L, 1);
  return text;
}

TEST_F(StandardAdditionsTest, Bit32FollowsItsArgumentRulesAndMessages) {
  struct Case {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"bit32.band()", "error: bit:1: bit32.band: invalid arguments."},
      {"bit32.bnot(1, 2)", "error: bit:1: bit32.bnot: invalid arguments."},
      {"bit32.bor('x')", "error: bit:1: bit32.bor: invalid arguments."},
      {"bit32.band('3', 5)", "1"},
      {"bit32.bnot(0)", "-1"},
      {"bit32.bxor(0, 0xFFFFFFFF)", "4294967295"},
      {"bit32.band(-1)", "4294967295"},
      {"bit32.band(4294967296)", "0"},
      {"bit32.band(2^64)", "0"},
      {"bit32.band(-2^63)", "0"},
      {"bit32.band(-2^63 + 2^11)", "2048"},
      {"bit32.band(0/0)", "0"},
      {"bit32.bor(1.9, -1.9)", "4294967295"},
      {"bit32.btest(1, 2)", "false"},
      {"bit32.btest(3, 2)", "true"},
      {"bit32.btest()", "error: bit:1: bit32.btest: invalid arguments."},
      {"bit32.lrotate(0x80000001, 1)", "3"},
      {"bit32.lrotate(1, -1)", "2147483648"},
      {"bit32.lrotate(1, 33)", "2"},
      {"bit32.rrotate(1, 1)", "2147483648"},
      {"bit32.rrotate(1, 1, 1)", "error: bit:1: bit32.rrotate: invalid arguments."},
      {"bit32.lshift(1, 32)", "0"},
      {"bit32.lshift(1, -32)", "0"},
      {"bit32.lshift(1, 31)", "2147483648"},
      {"bit32.lshift(1, 1e12)", "0"},
      {"bit32.rshift(0x80000000, -1)", "0"},
      {"bit32.rshift(0x80000000, 31)", "1"},
      {"bit32.arshift(0x80000000, 40)", "4294967295"},
      {"bit32.arshift(0x40000000, 40)", "0"},
      {"bit32.arshift(0x80000000, -40)", "0"},
      {"bit32.arshift(0x80000000, 4)", "4160749568"},
      {"bit32.arshift(1, -4)", "16"},
      {"bit32.extract(0xF0, 4, 4)", "15"},
      {"bit32.extract(0xFFFFFFFF, 0, 32)", "-1"},
      {"bit32.extract(0x80000000, 31)", "1"},
      {"bit32.extract(5, 1, 0)", "0"},
      {"bit32.extract(1, 31, 2)", "error: bit:1: bit32.extract: out of range. (field + width) >= 32"},
      {"bit32.extract(1, 0, 0)", "error: bit:1: bit32.extract: out of range. (field + width) >= 32"},
      {"bit32.extract(1, 32)", "error: bit:1: bit32.extract: out of range. field >= 32"},
      {"bit32.extract(1)", "error: bit:1: bit32.extract: invalid arguments."},
      {"bit32.replace(0, 1, 31)", "-2147483648"},
      {"bit32.replace(0xFF, 0, 0, 4)", "240"},
      {"bit32.replace(0, 1, 32)", "error: bit:1: bit32.replace: out of range. field >= 32"},
      {"bit32.replace(0, 1, 30, 3)", "error: bit:1: bit32.replace: out of range. (field + width) >= 32"},
      {"bit32.replace(0, 1)", "error: bit:1: bit32.replace: invalid arguments."},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;
}

TEST_F(StandardAdditionsTest, Bit32IsFilledInItsOrder) {
  ASSERT_TRUE(Run("names = {} for k in pairs(bit32) do names[#names + 1] = k end table.sort(names) "
                  "joined = table.concat(names, ',')"));
  EXPECT_EQ(Eval(L, "joined"), "arshift,band,bnot,bor,btest,bxor,extract,lrotate,lshift,replace,rrotate,rshift");
}

TEST_F(StandardAdditionsTest, CoroutineResumeAnswersLikeResumeAndCarriesTheCallStackOut) {
  ASSERT_TRUE(Run("function gen(a) local b = coroutine.yield(a + 1) return b * 2, 'done' end\n"
                  "function fails(x)\n local depth = x\n error('co failed')\nend"));
  struct Case {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"(function() local co = coroutine.create(gen) local ok, v = coroutine_resume(co, 1) "
       "local ok2, w, d = coroutine_resume(co, 5) return tostring(ok) .. v .. tostring(ok2) .. w .. d end)()",
       "true2true10done"},
      {"(function() local co = coroutine.create(function() end) coroutine_resume(co) "
       "return select(2, coroutine_resume(co)) end)()",
       "cannot resume dead coroutine"},
      {"(function() local co co = coroutine.create(function() return select(2, coroutine_resume(co)) end) "
       "return select(2, coroutine_resume(co)) end)()",
       "cannot resume running coroutine"},
      {"(function() local outer outer = coroutine.create(function() local inner = coroutine.create("
       "function() return select(2, coroutine_resume(outer)) end) return select(2, coroutine_resume(inner)) end) "
       "return select(2, coroutine_resume(outer)) end)()",
       "cannot resume normal coroutine"},
      {"coroutine_resume(1)", "error: bit:1: bad argument #1 to 'coroutine_resume' (coroutine expected)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(L, c.expression), c.expected) << c.expression;

  ASSERT_TRUE(Run("ok, text = coroutine_resume(coroutine.create(fails), 3)"));
  EXPECT_EQ(Eval(L, "ok"), "false");
  EXPECT_EQ(Eval(L, "text"),
            "[string \"test\"]:4: co failed\r\nLua call stack\r\n\"[string \"test\"]\"(4): x=3 depth=3");
}

TEST_F(StandardAdditionsTest, CoroutineResumeMeetsTheCStackLimitAtTheSameDepthAsResume) {
  ASSERT_TRUE(Run("function depth(resume)\n"
                  " local n = 0\n"
                  " local function dive() n = n + 1 local ok, e = resume(coroutine.create(dive)) "
                  "if not ok then error(e, 0) end end\n"
                  " local ok, e = pcall(dive)\n"
                  " return n, e\n"
                  "end"));
  ScriptValues plain, host;
  ASSERT_TRUE(Run("function with_plain() return depth(coroutine.resume) end\n"
                  "function with_host() return depth(coroutine_resume) end"));
  ASSERT_TRUE(lua_.CallFunction("with_plain", &plain, 2, nullptr));
  ASSERT_TRUE(lua_.CallFunction("with_host", &host, 2, nullptr));
  EXPECT_GT(plain[0].value.number, 10);
  EXPECT_LT(plain[0].value.number, 250);
  EXPECT_EQ(host[0].value.number, plain[0].value.number);
  EXPECT_NE(plain[1].text.find("C stack overflow"), std::string::npos) << plain[1].text;
  EXPECT_EQ(host[1].text.rfind("C stack overflow", 0), 0u) << host[1].text.substr(0, 200);
}

}  // namespace
