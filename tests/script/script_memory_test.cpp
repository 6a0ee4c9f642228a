// A script that takes more memory than the cap fails with a script error; the state stays
// usable and gives the memory back.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "script/script_memory.h"
#include "script_fixture.h"

namespace {

class ScriptMemory : public LuaHostTest {
 protected:
  void SetUp() override {
    saved_ = ScriptMemoryLimit();
    SetScriptMemoryLimit(std::size_t{16} << 20);
    LuaHostTest::SetUp();
  }
  void TearDown() override {
    LuaHostTest::TearDown();
    SetScriptMemoryLimit(saved_);
  }
  std::size_t saved_ = 0;
};

TEST_F(ScriptMemory, AScriptPastTheCapFailsAndTheStateGoesOn) {
  ASSERT_TRUE(Run("function doubling() local s = 'x' for i = 1, 40 do s = s .. s end return #s end\n"
                  "function many() local t = {} for i = 1, 1e8 do t[i] = {i} end end\n"
                  "function caught() return pcall(doubling) end\n"
                  "function small() return #string.rep('y', 1000) end\n",
                  "memory.scb"));
  // The error names the script and the line where the memory ran out, as Lua's own messages do.
  for (const auto& [function, message] :
       {std::pair{"doubling", "SCRIPT MEMORY ERROR : [string \"memory.scb\"]:1: not enough memory"},
        std::pair{"many", "SCRIPT MEMORY ERROR : [string \"memory.scb\"]:2: not enough memory"}}) {
    ClearLog();
    EXPECT_FALSE(lua_.CallFunction(function, nullptr, 1, nullptr)) << function;
    const std::string log = LogText();
    EXPECT_NE(log.find(message), std::string::npos) << function << log;
    EXPECT_NE(log.find("script: memory: "), std::string::npos) << function << log;
    EXPECT_NE(log.find("16777216 allowed are held; the script's call fails"), std::string::npos) << log;
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_LT(ScriptMemoryUsed(L), std::size_t{4} << 20) << function;
  }
  // A script may catch the error itself; the state goes on either way.
  ScriptValues r;
  ASSERT_TRUE(lua_.CallFunction("caught", &r, 1, nullptr));
  EXPECT_EQ(r[0].type, ScriptValue::Boolean);
  EXPECT_FALSE(r[0].value.boolean);
  r.clear();
  lua_gc(L, LUA_GCCOLLECT, 0);
  ASSERT_TRUE(lua_.CallFunction("small", &r, 1, nullptr));
  EXPECT_EQ(r[0].value.number, 1000.0);
}

// string.rep's result counts once against the cap, and what only garbage holds is given back
// before a result is refused: forty results of 6 MB, each dropped, all answer under the 16 MB
// cap, and one of 12 MB answers alone; one that does not fit beside what the script keeps is
// refused, and the state goes on.
TEST_F(ScriptMemory, StringRepIsRefusedOnlyWhenWhatIsKeptHoldsTheMemory) {
  ASSERT_TRUE(Run("function dropped()\n"
                  "  local n = 0\n"
                  "  for i = 1, 40 do n = n + #string.rep('x', 6e6 + i) end\n"
                  "  return n\n"
                  "end\n"
                  "function alone() return #string.rep('ab', 6e6) end\n"
                  "function beside()\n"
                  "  local kept = string.rep('k', 10e6)\n"
                  "  local ok, message = pcall(string.rep, 'x', 8e6)\n"
                  "  return tostring(ok) .. ' ' .. message .. ' ' .. #kept\n"
                  "end\n",
                  "rep.scb"));
  const struct {
    const char* function;
    ScriptValue::Type type;
    double number;
    const char* text;
  } cases[] = {
      {"dropped", ScriptValue::Number, 40 * 6e6 + 820, ""},
      {"alone", ScriptValue::Number, 12e6, ""},
      {"beside", ScriptValue::String, 0, "false not enough memory 10000000"},
  };
  for (const auto& c : cases) {
    ScriptValues r;
    ASSERT_TRUE(lua_.CallFunction(c.function, &r, 1, nullptr)) << c.function << LogText();
    ASSERT_EQ(r[0].type, c.type) << c.function;
    if (c.type == ScriptValue::Number) {
      EXPECT_EQ(r[0].value.number, c.number) << c.function;
    } else {
      EXPECT_EQ(r[0].text, c.text) << c.function;
    }
  }
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_LT(ScriptMemoryUsed(L), std::size_t{4} << 20);
}

// A coroutine that runs out of memory answers the engine's resume (which traces the call
// stack with its variables) with a short error text: the values of its variables are cut, so the text neither copies the script's buffers (which
// would take as much memory again) nor fails to be made.
TEST_F(ScriptMemory, ACoroutinePastTheCapAnswersWithAShortError) {
  ASSERT_TRUE(Run("function hog()\n"
                  "  local co = coroutine.create(function()\n"
                  "    local s = string.rep('x', 3000000) local t = s .. s local u = t .. t local v = u .. u\n"
                  "  end)\n"
                  "  local ok, err = coroutine_resume(co)\n"
                  "  return ok, err\n"
                  "end\n",
                  "memory_co.scb"));
  ScriptValues r;
  ASSERT_TRUE(lua_.CallFunction("hog", &r, 2, nullptr)) << LogText();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].type, ScriptValue::Boolean);
  EXPECT_FALSE(r[0].value.boolean);
  ASSERT_EQ(r[1].type, ScriptValue::String);
  const std::string error = r[1].text;
  EXPECT_NE(error.find("not enough memory"), std::string::npos) << error.substr(0, 300);
  EXPECT_NE(error.find("...(3000000 bytes)"), std::string::npos) << error.substr(0, 300);
  EXPECT_LT(error.size(), std::size_t{256} << 10);
}

// A coroutine that fills the memory to the brim in small blocks: the engine's resume cannot
// even push the text of its failure, and the memory error is still placed at the coroutine's
// own line, not at the resume's.
TEST_F(ScriptMemory, ACoroutineThatFillsTheMemoryIsPlacedAtItsOwnLine) {
  ASSERT_TRUE(Run("function brim()\n"
                  "  local co = coroutine.create(function()\n"
                  "    local pad, l = string.rep('p', 20000), nil\n"
                  "    collectgarbage()\n"
                  "    while true do l = {l} end\n"
                  "  end)\n"
                  "  local ok, err = coroutine_resume(co)\n"
                  "  return ok, err\n"
                  "end\n",
                  "memory_brim.scb"));
  ClearLog();
  EXPECT_FALSE(lua_.CallFunction("brim", nullptr, 2, nullptr));
  const std::string log = LogText();
  EXPECT_NE(log.find("calling function<brim> : SCRIPT MEMORY ERROR : [string \"memory_brim.scb\"]:5: not enough memory"),
            std::string::npos)
      << log;
  // The state goes on once the coroutine is gone.
  lua_gc(L, LUA_GCCOLLECT, 0);
  ASSERT_TRUE(Run("function small() return #string.rep('y', 1000) end"));
  ScriptValues r;
  ASSERT_TRUE(lua_.CallFunction("small", &r, 1, nullptr));
  EXPECT_EQ(r[0].value.number, 1000.0);
}

}  // namespace
