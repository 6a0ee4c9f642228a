/*
 * Drives the script host from C++: running buffers, calling global functions with converted
 * arguments and results, and reading what reaches the log when something fails. A failing call or
 * buffer answers false and leaves its trace in two shared places, the log text and
 * ScriptErrorCount, so the tests clear the log before they compare it. The count also links nested
 * calls: an entry made from inside a script can fail the one around it. The last tests cover the
 * host's own print and the handler for errors raised outside a protected call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "script/script_error.h"
#include "script_fixture.h"

namespace {

using LuaScriptTest = LuaHostTest;

TEST_F(LuaScriptTest, ResultsAreAdjustedToTheCountAndConvertedByType) {
  ASSERT_TRUE(Run("function one() return 'x' end\n"
                  "function mixed() return true, 2.5, 'a\\0b', {}, print, nil end"));
  ScriptValues r;
  // Three results are asked for and one is returned, so the missing two arrive as nil.
  ASSERT_TRUE(lua_.CallFunction("one", &r, 3, nullptr));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].type, ScriptValue::String);
  EXPECT_EQ(r[0].text, "x");
  EXPECT_EQ(r[1].type, ScriptValue::Nil);
  EXPECT_EQ(r[2].type, ScriptValue::Nil);

  r.clear();
  ASSERT_TRUE(lua_.CallFunction("mixed", &r, 6, nullptr));
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].type, ScriptValue::Boolean);
  EXPECT_TRUE(r[0].value.boolean);
  EXPECT_EQ(r[1].type, ScriptValue::Number);
  EXPECT_EQ(r[1].value.number, 2.5);
  EXPECT_EQ(r[2].text, "a");  // strings cross up to their first zero byte
  EXPECT_EQ(r[3].type, ScriptValue::Nil);  // table
  EXPECT_EQ(r[4].type, ScriptValue::Nil);  // function
  EXPECT_EQ(r[5].type, ScriptValue::Nil);
}

TEST_F(LuaScriptTest, ArgumentsArePushedByType) {
  // select(i, ...) returns all arguments from i on; the inner parentheses cut that to one, so each
  // entry describes a single argument.
  ASSERT_TRUE(Run("function show(...) local t = {} for i = 1, select('#', ...) do "
                  "t[i] = type((select(i, ...))) .. '=' .. tostring((select(i, ...))) end "
                  "return table.concat(t, ' ') end"));
  ScriptValue odd;
  odd.type = 7;  // any other tag goes as nil
  const ScriptValues args{ScriptValue::FromBool(false), ScriptValue::FromNumber(3), "t", ScriptValue(), odd};
  ScriptValues r;
  ASSERT_TRUE(lua_.CallFunction("show", &r, 1, &args));
  EXPECT_EQ(r[0].text, "boolean=false number=3 string=t nil=nil nil=nil");
}

TEST_F(LuaScriptTest, MissingFunctionIsLoggedAndLeavesTheStackAsItWas) {
  ASSERT_TRUE(Run("not_a_function = {}"));
  for (const char* name : {"not_a_function", "no_such_global"}) {
    ClearLog();
    const int top = lua_gettop(L);
    EXPECT_FALSE(lua_.CallFunction(name, nullptr, 1, nullptr));
    // The failed lookup must remove whatever it pushed, or repeated calls would fill the Lua
    // stack.
    EXPECT_EQ(lua_gettop(L), top);
    // The count is 1 in both rounds though the test does not set it back, because entering
    // CallFunction starts it afresh.
    EXPECT_EQ(ScriptErrorCount, 1);
    EXPECT_EQ(LogText(), std::string("script\\LuaScript : calling function<") + name +
                             "> : the function not found.\r\n");
  }
}

TEST_F(LuaScriptTest, AFailingGlobalLookupIsReportedNotFatal) {
  ASSERT_TRUE(Run("setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})"));
  // The __index handler raises during the lookup, before there is a function to call, so the
  // lookup itself has to run protected.
  EXPECT_FALSE(lua_.CallFunction("missing", nullptr, 0, nullptr));
  EXPECT_NE(LogText().find("calling function<missing> : SCRIPT RUNTIME ERROR : "), std::string::npos);
  EXPECT_NE(LogText().find("no global missing"), std::string::npos);
}

TEST_F(LuaScriptTest, CallsWithoutAStateFailWithoutTouchingLua) {
  // Create was not called on this object, so it has no state.
  LuaScript closed;
  EXPECT_FALSE(closed.CallFunction("f", nullptr, 0, nullptr));
  EXPECT_FALSE(closed.DoBuffer("x = 1", 5, "chunk"));
  EXPECT_EQ(ScriptErrorCount, 1);
}

// The host's own entry point called from inside a script, as engine functions do.
LuaScript* g_host = nullptr;
// The result of the inner call is dropped on purpose: the script gets no sign of the failure, and
// the shared error count alone carries it to the outer call.
int NestedCall(lua_State* L) {
  g_host->CallFunction(lua_tostring(L, 1), nullptr, 0, nullptr);
  return 0;
}

TEST_F(LuaScriptTest, AnErrorReportedByANestedCallFailsTheOuterCall) {
  g_host = &lua_;
  lua_register(L, "nested", NestedCall);
  ASSERT_TRUE(Run("function bad() error('inner') end\n"
                  "function good() end\n"
                  "function outer_bad() nested('bad') end\n"
                  "function outer_bad_then_good() nested('bad') nested('good') end\n"
                  "function outer_missing() nested('nothing') end"));
  struct Case {
    const char* outer;
    bool ok;
    int count;
  } cases[] = {
      {"outer_bad", false, 1},
      // A later nested entry resets the counter, so the earlier report no longer counts.
      {"outer_bad_then_good", true, 0},
      {"outer_missing", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outer);
    // In "outer_bad" the outer function itself runs to its end. The inner report has left the
    // count at 1, and the outer call fails because it finds the count above zero.
    EXPECT_EQ(lua_.CallFunction(c.outer, nullptr, 0, nullptr), c.ok);
    EXPECT_EQ(ScriptErrorCount, c.count);
  }
}

TEST_F(LuaScriptTest, ErrorsOfEachKindAreLoggedWithTheirContext) {
  struct Case {
    const char* code;
    const char* expected;   // the start of the log line
    bool call_stack;
  } cases[] = {
      {"x = = 1", "script\\LuaScript : loading buffer : SCRIPT SYNTAX ERROR : [string \"test\"]:1: "
                  "unexpected symbol near '='\r\n", false},
      {"local t = nil\nreturn t.x", "script\\LuaScript : executing buffer : SCRIPT RUNTIME ERROR : "
                                    "[string \"test\"]:2: attempt to index local 't' (a nil value)\r\n",
       true},
      // An error value that is no text is placed as Lua places its own messages.
      {"error({})", "script\\LuaScript : executing buffer : SCRIPT RUNTIME ERROR : [string \"test\"]:1: unknown error\r\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ClearLog();
    EXPECT_FALSE(Run(c.code));
    EXPECT_EQ(ScriptErrorCount, 1);
    const std::string log = LogText();
    // rfind with position 0 can match at the very start alone, so this tests for a prefix; a
    // traceback may follow it.
    EXPECT_EQ(log.rfind(c.expected, 0), 0u) << log;
    // A chunk with a syntax error has not started to run, so there is no call stack to show.
    EXPECT_EQ(log.find("Lua call stack") != std::string::npos, c.call_stack) << log;
  }
}

// An allocator that refuses to grow once the limit is reached.
struct Budget {
  lua_Alloc base;
  void* base_ud;
  // Bytes in use, kept up to date by the allocator at each request.
  std::size_t used;
  std::size_t limit;
};
void* LimitedAlloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* b = static_cast<Budget*>(ud);
  // Growth alone may be refused, since Lua relies on freeing and shrinking to succeed. Testing
  // nsize > osize first also keeps the unsigned subtraction from wrapping. Growing a block from 40
  // to 100 bytes, for example, needs 60 more within the limit.
  if (nsize > osize && b->used + (nsize - osize) > b->limit) return nullptr;
  b->used = b->used + nsize - (ptr ? osize : 0);
  return b->base(b->base_ud, ptr, osize, nsize);
}

TEST_F(LuaScriptTest, OutOfMemoryIsAMemoryError) {
  Budget budget{};
  budget.base = lua_getallocf(L, &budget.base_ud);
  // LUA_GCCOUNT answers in whole kilobytes, so this starting figure can be up to 1023 bytes too
  // low, which is small against the 256 KB of headroom.
  budget.used = static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024;
  budget.limit = budget.used + 256 * 1024;
  lua_setallocf(L, LimitedAlloc, &budget);
  EXPECT_FALSE(Run("local t = {} for i = 1, 1e7 do t[i] = i end"));
  // The budget is a local variable while the state lives on in the fixture, so the old allocator
  // must be back before this test returns.
  lua_setallocf(L, budget.base, budget.base_ud);
  // Lua does not run the error handler when memory runs out, so the line ends without a traceback.
  EXPECT_EQ(LogText(), "script\\LuaScript : executing buffer : SCRIPT MEMORY ERROR : not enough memory\r\n");
  EXPECT_EQ(ScriptErrorCount, 1);
}

TEST_F(LuaScriptTest, ReportNamesTheKindByStatus) {
  const char* kinds[] = {"", "", "SCRIPT RUNTIME ERROR", "SCRIPT SYNTAX ERROR", "SCRIPT MEMORY ERROR",
                         "", "SCRIPT FILE ERROR", ""};
  // The array is indexed by Lua's status code: 2 runtime, 3 syntax, 4 memory, 6 file. Codes
  // without a name are still logged and counted, with an empty kind.
  for (int status = 0; status < 8; ++status) {
    ClearLog();
    ScriptErrorCount = 0;
    lua_pushstring(L, "message");
    ReportScriptError(L, status, "ctx");
    // ReportScriptError reads the message and leaves it on the stack; removing it is up to the
    // caller.
    lua_pop(L, 1);
    EXPECT_EQ(LogText(), std::string("script\\LuaScript : ctx : ") + kinds[status] + " : message\r\n");
    EXPECT_EQ(ScriptErrorCount, 1);
  }
}

TEST_F(LuaScriptTest, LongReportsAreCutNotOverflowed) {
  const std::string name(1000, 'n');
  EXPECT_FALSE(lua_.CallFunction(name.c_str(), nullptr, 0, nullptr));
  // The context holds at most 299 bytes of "calling function<...>".
  EXPECT_NE(LogText().find("calling function<" + std::string(282, 'n') + " : the function"), std::string::npos);
  ClearLog();
  const std::string message(10000, 'm');
  // Level 0 keeps Lua from putting a position in front of the message.
  EXPECT_FALSE(Run("error(string.rep('m', 10000), 0)"));
  const std::string log = LogText();
  // The text is cut to 4091 bytes and the two bytes of the line end come after the cut, so even a
  // shortened report ends its line.
  EXPECT_EQ(log.size(), 4091u + 2u);
  EXPECT_EQ(log.substr(log.size() - 12), "mmmmmmmmmm\r\n");
}

TEST_F(LuaScriptTest, StateHasTheHostsAdditions) {
  ScriptValues r;
  ASSERT_TRUE(Run("function kinds() return type(bit32), type(coroutine_resume), type(coroutine.resume) end"));
  ASSERT_TRUE(lua_.CallFunction("kinds", &r, 3, nullptr));
  EXPECT_EQ(r[0].text, "table");
  EXPECT_EQ(r[1].text, "function");
  EXPECT_EQ(r[2].text, "function");
}

TEST_F(LuaScriptTest, PrintWritesTabSeparatedTextToTheLogEvenWhenLoggingIsOff) {
  // The __tostring here returns a table, which is no text; print writes nothing for it but still
  // adds the tab before 'z'.
  ASSERT_TRUE(Run("print('a', 1, nil) print() print(setmetatable({}, {__tostring = function() return {} end}), 'z')"));
  EXPECT_EQ(LogText(), "a\t1\tnil\r\n\r\n\tz\r\n");
  ClearLog();
  g_LogEnabled = 0;
  ASSERT_TRUE(Run("print('still')"));
  // The switch is global, so it goes back on before anything else is checked.
  g_LogEnabled = 1;
  EXPECT_EQ(LogText(), "still\r\n");
  // A zero byte does not end the line early: the line is written whole and ends with its own
  // line end, apart from the next one.
  ClearLog();
  ASSERT_TRUE(Run("print('a\\0b', '\\0') print('c')"));
  // A zero byte is written as two visible characters, a backslash and a 0.
  EXPECT_EQ(LogText(), "a\\0b\t\\0\r\nc\r\n");
}

// print takes the thread's global tostring: a script that replaced its globals, or tostring,
// gets an error at its own line; a callable table still serves.
TEST_F(LuaScriptTest, PrintWithoutAGlobalTostringFailsAtTheScriptsLine) {
  struct Case {
    const char* code;
    const char* logged;
  } cases[] = {
      {"setfenv(0, {})\nprint('x')",
       "SCRIPT RUNTIME ERROR : [string \"test\"]:2: print: the global 'tostring' is nil, not a function\r\n"},
      {"tostring = 5 print('x')",
       "SCRIPT RUNTIME ERROR : [string \"test\"]:1: print: the global 'tostring' is number, not a function\r\n"},
      {"tostring = setmetatable({}, {__call = function(_, v) return 'called' end}) print('x')", "called\r\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(lua_.Create());
    // Create gives each case fresh globals, and the fixture's pointer has to follow to the new
    // state.
    L = lua_.State();
    ClearLog();
    Run(c.code);
    const std::string log = LogText();
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.code << "\n" << log;
  }
}

TEST_F(LuaScriptTest, AnUnprotectedErrorIsLoggedBeforeLuaEndsTheProcess) {
  // In this style the child process runs the test anew from its start, up to the statement that is
  // expected to exit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        lua_pushstring(L, "unprotected failure");
        lua_error(L);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "");
  // The child process wrote this line; the parent, which did not run the block, reads it from the
  // log they share.
  EXPECT_EQ(LogText(), "unprotected failure\r\n");
  // A tostring that fails while the panic is written does not start another round.
  ASSERT_TRUE(Run("tostring = function() error('again') end"));
  // Reaching the failure exit code shows that the raising tostring did not keep the process from
  // ending.
  EXPECT_EXIT(
      {
        lua_pushstring(L, "second");
        lua_error(L);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

}  // namespace
