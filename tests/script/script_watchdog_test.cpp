// A call that runs on without giving control back is stopped with a script error at its line,
// however the script tries to carry on; a quit request stops it at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "script/script_watchdog.h"
#include "script_fixture.h"

namespace {

class ScriptWatchdog : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    saved_limit_ = ScriptTimeLimit();
    SetScriptTimeLimit(0.2);
  }
  void TearDown() override {
    SetScriptTimeLimit(saved_limit_);
    RequestScriptStop(false);
    LuaHostTest::TearDown();
  }
  double saved_limit_ = 0.0;
};

TEST_F(ScriptWatchdog, ASpinningCallIsStoppedAtItsLine) {
  ASSERT_TRUE(Run("function spin()\n"
                  "  while true do end\n"
                  "end\n"
                  "function caught()\n"
                  "  while true do pcall(function() while true do end end) end\n"
                  "end\n"
                  "function inside()\n"
                  "  local co = coroutine.create(function() local n = 0 while true do n = n + 1 end end)\n"
                  "  while true do coroutine.resume(co) end\n"
                  "end\n"
                  "function fine() local n = 0 for i = 1, 100000 do n = n + i end return n end\n"
                  // Lua calls a message handler for a stop raised by the hook with the hooks off.
                  "function handler() xpcall(function() while true do end end, function() while true do end end) end\n"
                  "function handler_of_an_error() xpcall(error, function() while true do end end) end\n",
                  "spin.scb"));
  struct Case {
    const char* function;
    const char* where;
  } cases[] = {{"spin", "[string \"spin.scb\"]:2: "},
               {"caught", "[string \"spin.scb\"]:5: "},
               {"inside", "[string \"spin.scb\"]:"},
               {"handler", "[string \"spin.scb\"]:12: "},
               {"handler_of_an_error", "[string \"spin.scb\"]:13: "}};
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_FALSE(lua_.CallFunction(c.function, nullptr, 0, nullptr)) << c.function;
    const std::string log = LogText();
    EXPECT_NE(log.find(std::string("calling function<") + c.function + "> : SCRIPT RUNTIME ERROR : " + c.where),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("the script was stopped: it ran 0.2 seconds without waiting"), std::string::npos) << log;
  }
  // The next call has its own time.
  ScriptValues r;
  EXPECT_TRUE(lua_.CallFunction("fine", &r, 1, nullptr));
  EXPECT_EQ(r[0].value.number, 5000050000.0);
}

TEST_F(ScriptWatchdog, AQuitRequestStopsTheScriptAtOnce) {
  SetScriptTimeLimit(1e9);
  ASSERT_TRUE(Run("function spin() while true do end end", "spin.scb"));
  RequestScriptStop(true);
  ClearLog();
  EXPECT_FALSE(lua_.CallFunction("spin", nullptr, 0, nullptr));
  EXPECT_NE(LogText().find("the script was stopped: the program quits"), std::string::npos) << LogText();
  RequestScriptStop(false);
  ASSERT_TRUE(Run("function short() return 1 end"));
  EXPECT_TRUE(lua_.CallFunction("short", nullptr, 1, nullptr));
}

// Lua code the engine runs outside a watched call (a metamethod met while it registers its
// functions) has nothing of the engine to catch a stop: a quit leaves it to finish, and stops
// the next watched call.
TEST_F(ScriptWatchdog, AQuitRequestLeavesCodeOutsideAWatchedCallToFinish) {
  SetScriptTimeLimit(1e9);
  ASSERT_TRUE(Run("function spin() while true do end end", "spin.scb"));
  RequestScriptStop(true);
  lua_newtable(L);  // a table whose new fields a Lua metamethod doubles
  lua_newtable(L);
  ASSERT_EQ(luaL_loadstring(L, "local t, k, v = ... rawset(t, k, v * 2)"), 0);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_pushcfunction(L, [](lua_State* s) {
    lua_pushnumber(s, 21);
    lua_setfield(s, 1, "x");
    return 0;
  });
  lua_pushvalue(L, -2);
  ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
  lua_getfield(L, -1, "x");
  EXPECT_EQ(lua_tonumber(L, -1), 42.0);
  lua_settop(L, 0);
  ClearLog();
  EXPECT_FALSE(lua_.CallFunction("spin", nullptr, 0, nullptr));
  EXPECT_NE(LogText().find("the script was stopped: the program quits"), std::string::npos) << LogText();
}

// Lua runs no hook while it compiles, and a chain of "or"s compiles in time quadratic in its
// length. A compile a script asks for counts toward its call and stops with it (the script
// does not run on after the failed load); the engine's own compile of a script file stops at
// the limit by itself, and the log names the chunk.
TEST_F(ScriptWatchdog, ALongCompileIsStopped) {
  std::string chain = "return x ";
  for (int i = 0; i < 100000; ++i) chain += "or x ";  // many seconds to compile
  lua_pushlstring(L, chain.data(), chain.size());
  lua_setfield(L, LUA_GLOBALSINDEX, "chain");
  ASSERT_TRUE(Run("function by_loadstring()\n"
                  "  local f, e = loadstring(chain)\n"
                  "  after = true\n"
                  "end\n"
                  "function by_load()\n"
                  "  local given = false\n"
                  "  local f, e = load(function() if given then return nil end given = true return chain end)\n"
                  "  after = true\n"
                  "end\n"
                  "function caught()\n"
                  "  pcall(loadstring, chain)\n"
                  "  after = true\n"
                  "end\n",
                  "compile.scb"));
  struct Case {
    const char* function;
    const char* where;
  } cases[] = {{"by_loadstring", "[string \"compile.scb\"]:2: "},
               {"by_load", "[string \"compile.scb\"]:7: "},
               {"caught", "[string \"compile.scb\"]:11: "}};
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_FALSE(lua_.CallFunction(c.function, nullptr, 0, nullptr)) << c.function;
    EXPECT_NE(LogText().find(std::string("calling function<") + c.function + "> : SCRIPT RUNTIME ERROR : " + c.where +
                             "the script was stopped: it ran 0.2 seconds without waiting"),
              std::string::npos)
        << LogText();
    lua_getfield(L, LUA_GLOBALSINDEX, "after");
    EXPECT_TRUE(lua_isnil(L, -1)) << c.function;
    lua_pop(L, 1);
  }
  ClearLog();
  EXPECT_FALSE(Run(chain, "chain.scb"));
  EXPECT_EQ(LogText(), "script\\LuaScript : loading buffer : SCRIPT SYNTAX ERROR : [string \"chain.scb\"]: "
                       "the compile was stopped: it ran 0.2 seconds\r\n");
}

// The text reaches the compiler in pieces; a chunk of many pieces compiles as one, and a quit
// stops the engine's compile between two of them.
TEST_F(ScriptWatchdog, AChunkOfManyPiecesCompilesWholeAndAQuitStopsIt) {
  SetScriptTimeLimit(1e9);
  std::string code = "s = '" + std::string(5000, 'a') + "'\nname_" + std::string(3000, 'n') + " = 7\n" +
                           std::string(3000, ' ') + "t = {";
  for (int i = 0; i < 1000; ++i) code += "1, ";
  code += "}";
  RequestScriptStop(true);
  ClearLog();
  EXPECT_FALSE(Run(code, "@script\\long.scb"));
  EXPECT_NE(LogText().find("SCRIPT SYNTAX ERROR : script\\long.scb: the compile was stopped: the program quits"),
            std::string::npos)
      << LogText();
  RequestScriptStop(false);
  ASSERT_TRUE(Run(code));
  ASSERT_TRUE(Run("function check() return #s == 5000 and name_" + std::string(3000, 'n') + " == 7 and #t == 1000 end"));
  ScriptValues r;
  ASSERT_TRUE(lua_.CallFunction("check", &r, 1, nullptr));
  EXPECT_TRUE(r[0].value.boolean);
  // A script's own load of the same text, given in pieces of every size.
  lua_pushlstring(L, code.data(), code.size());
  lua_setfield(L, LUA_GLOBALSINDEX, "code");
  ASSERT_TRUE(Run("function pieces(size) local at = 1 return load(function() local p = code:sub(at, at + size - 1) "
                  "at = at + size return p ~= '' and p or nil end) end\n"
                  "function all() for _, size in ipairs({1, 7, 1023, 1024, 1025, 100000}) do s = nil "
                  "assert(pieces(size))() assert(#s == 5000) end return true end"));
  r.clear();
  ASSERT_TRUE(lua_.CallFunction("all", &r, 1, nullptr)) << LogText();
  EXPECT_TRUE(r[0].value.boolean);
}


// Time inside Lua's library counts in full: a backtracking pattern that would run for ages
// and a loop of slow library calls are stopped like a spinning loop, at the script's line.
// A script that waits in engine calls is not.
TEST_F(ScriptWatchdog, LibraryCallsThatRunOnAreStoppedAtTheLineThatCalledThem) {
  ASSERT_TRUE(Run("function backtrack()\n"
                  "  return string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')\n"
                  "end\n"
                  "function slow_calls()\n"
                  "  while true do local s = string.rep('x', 1000000) end\n"
                  "end\n"
                  "function slow_gsub()\n"
                  "  local s = string.rep('ab', 100000)\n"
                  "  while true do s:gsub('(a)(b)', '%2%1') end\n"
                  "end\n",
                  "slow.scb"));
  struct Case {
    const char* function;
    const char* where;
  } cases[] = {{"backtrack", "[string \"slow.scb\"]:2: "},
               {"slow_calls", "[string \"slow.scb\"]:5: "},
               {"slow_gsub", "[string \"slow.scb\"]:9: "}};
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_FALSE(lua_.CallFunction(c.function, nullptr, 0, nullptr)) << c.function;
    EXPECT_NE(LogText().find(std::string("SCRIPT RUNTIME ERROR : ") + c.where +
                             "the script was stopped: it ran 0.2 seconds without waiting"),
              std::string::npos)
        << LogText();
  }
}

void SetGlobalString(lua_State* L, const char* name, const std::string& value) {
  lua_pushlstring(L, value.data(), value.size());
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A match step costs what it scans: a long bracket class tried against each character, a
// plain find's long needle compared at each candidate, a long back-reference compared at each
// length. Each of the four functions is stopped within the limit (and the watchdog's 2 s of
// slack) at the line that called it, a gmatch loop of short calls too; unchecked, each of
// these runs for many seconds.
TEST_F(ScriptWatchdog, LongPatternScansAreStoppedWithinTheLimit) {
  SetGlobalString(L, "a100k", std::string(100000, 'a'));
  SetGlobalString(L, "class", "[" + std::string(100000, 'b') + "]");  // 10^10 bytes over a100k
  SetGlobalString(L, "a60k", std::string(60000, 'a'));
  SetGlobalString(L, "other", "[^" + std::string(30000, 'b') + "]");  // one short call per character
  SetGlobalString(L, "a8m", std::string(8 << 20, 'a'));
  SetGlobalString(L, "needle", std::string(4 << 20, 'a') + "b");
  // A capture of 4 MB compared at each of 4 million positions: 1.6 * 10^13 bytes.
  SetGlobalString(L, "backref", std::string(4 << 20, 'a') + "b" + std::string(8 << 20, 'a'));
  ASSERT_TRUE(Run("function class_find() return string.find(a100k, class) end\n"
                  "function class_match() return string.match(a100k, class) end\n"
                  "function class_gmatch() for w in string.gmatch(a100k, class) do end end\n"
                  "function class_gsub() return string.gsub(a100k, class, '') end\n"
                  "function gmatch_loop() while true do for w in string.gmatch(a60k, other) do end end end\n"
                  "function plain_find() return string.find(a8m, needle, 1, true) end\n"
                  "function backref_find() return string.find(backref, '^(a*)b.-%1c') end\n"
                  "function backref_match() return string.match(backref, '^(a*)b.-%1c') end\n"
                  "function backref_gmatch() for w in string.gmatch(backref, '(a*)b.-%1c') do end end\n"
                  "function backref_gsub() return string.gsub(backref, '^(a*)b.-%1c', '') end\n",
                  "scan.scb"));
  const char* functions[] = {"class_find", "class_match",  "class_gmatch",  "class_gsub",     "gmatch_loop",
                             "plain_find", "backref_find", "backref_match", "backref_gmatch", "backref_gsub"};
  int line = 0;
  for (const char* function : functions) {
    ++line;
    ClearLog();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(lua_.CallFunction(function, nullptr, 0, nullptr)) << function;
    EXPECT_LT(SecondsSince(start), ScriptTimeLimit() + 2.0) << function;
    EXPECT_NE(LogText().find("SCRIPT RUNTIME ERROR : [string \"scan.scb\"]:" + std::to_string(line) +
                             ": the script was stopped: it ran 0.2 seconds without waiting"),
              std::string::npos)
        << function << "\n"
        << LogText();
  }
}

// Lua's table library moves and compares in C, where no hook runs: a sort with Lua's own order
// over a big table, an insert or remove at the front of a table whose length border lies far
// out (a table of the keys 1, 2, 4 ... 2^26 has the length 2^26), and an insert far below 1
// (-2^31, or 2^31 read so, moves 2^31 indexes), are stopped at the line that called them.
TEST_F(ScriptWatchdog, TableCallsOfAnyLengthAreStoppedAtTheLineThatCalledThem) {
  SetScriptTimeLimit(1e9);
  ASSERT_TRUE(Run("function fill()\n"
                  "  numbers, strings = {}, {}\n"
                  "  for i = 1, 2000000 do numbers[i] = (i * 7919) % 1000003 end\n"
                  "  for i = 1, 300000 do strings[i] = tostring((i * 7919) % 1000003) end\n"
                  "  local keys = {} for k = 0, 26 do keys[#keys + 1] = '[' .. 2 ^ k .. ']=1' end\n"
                  "  far = loadstring('return {' .. table.concat(keys, ',') .. '}')\n"
                  "  return #far()\n"
                  "end\n"
                  "function sort_numbers()\n"
                  "  table.sort(numbers)\n"
                  "  after = true\n"
                  "end\n"
                  "function sort_strings() pcall(table.sort, strings) after = true end\n"
                  "function insert_front() table.insert(far(), 1, 'x') after = true end\n"
                  "function remove_front() table.remove(far(), 1) after = true end\n"
                  "function insert_below() table.insert({}, -2^31, 'x') after = true end\n"
                  "function insert_wrapped() table.insert({1, 2}, 2^31, 'x') after = true end\n",
                  "table.scb"));
  ScriptValues length;
  ASSERT_TRUE(lua_.CallFunction("fill", &length, 1, nullptr)) << LogText();
  ASSERT_EQ(length[0].value.number, 67108864.0);
  SetScriptTimeLimit(0.05);
  struct Case {
    const char* function;
    const char* where;
  } cases[] = {{"sort_numbers", "[string \"table.scb\"]:10: "},
               {"sort_strings", "[string \"table.scb\"]:13: "},
               {"insert_front", "[string \"table.scb\"]:14: "},
               {"remove_front", "[string \"table.scb\"]:15: "},
               {"insert_below", "[string \"table.scb\"]:16: "},
               {"insert_wrapped", "[string \"table.scb\"]:17: "}};
  for (const Case& c : cases) {
    ClearLog();
    EXPECT_FALSE(lua_.CallFunction(c.function, nullptr, 0, nullptr)) << c.function;
    EXPECT_NE(LogText().find(std::string("calling function<") + c.function + "> : SCRIPT RUNTIME ERROR : " + c.where +
                             "the script was stopped: it ran 0.05 seconds without waiting"),
              std::string::npos)
        << LogText();
    lua_getfield(L, LUA_GLOBALSINDEX, "after");
    EXPECT_TRUE(lua_isnil(L, -1)) << c.function;
    lua_pop(L, 1);
  }
}

// string.rep answers a count of any size without running on: an empty text (2^31 - 1 copies of
// nothing took Lua's own seconds) and a result past the memory cap (refused before any copy).
// The calls after them look at the clock, and would stop a script that had run on.
TEST_F(ScriptWatchdog, StringRepOfAnyCountAnswersAtOnce) {
  SetScriptTimeLimit(1.0);
  ASSERT_TRUE(Run("function repeats()\n"
                  "  local empty = string.rep('', 2^31 - 1)\n"
                  "  local ok, message = pcall(string.rep, 'x', 2^31 - 1)\n"
                  "  for i = 1, 100 do tostring(i) end\n"
                  "  return #empty .. ' ' .. tostring(ok) .. ' ' .. message\n"
                  "end\n",
                  "rep.scb"));
  ScriptValues r;
  ASSERT_TRUE(lua_.CallFunction("repeats", &r, 1, nullptr)) << LogText();
  EXPECT_EQ(r[0].text, "0 false not enough memory");
}

// A quit request reaches a pattern match that is under way: the match itself checks (the
// request comes from another thread, as the quit signal's watcher sends it).
TEST_F(ScriptWatchdog, AQuitRequestStopsAPatternMatchUnderWay) {
  SetScriptTimeLimit(1e9);
  ASSERT_TRUE(Run("function backtrack()\n"
                  "  return string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')\n"
                  "end\n",
                  "quit.scb"));
  std::thread quit([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RequestScriptStop(true);
  });
  ClearLog();
  EXPECT_FALSE(lua_.CallFunction("backtrack", nullptr, 0, nullptr));
  quit.join();
  EXPECT_NE(LogText().find("[string \"quit.scb\"]:2: the script was stopped: the program quits"), std::string::npos)
      << LogText();
  RequestScriptStop(false);
}

// An engine call that compiles script text (an included file, a script the call starts)
// counts the compile toward the script that made the call, from whatever coroutine: a loop of
// slow includes is stopped within the limit at the caller's line, in its first compile. The
// engine call's own time around the compile still counts only in part.
LuaScript* g_compilingHost = nullptr;
int g_compiles = 0;

TEST_F(ScriptWatchdog, AnEngineCallsCompileCountsTowardTheScriptThatMadeIt) {
  g_compilingHost = &lua_;
  g_compiles = 0;
  // include(text [, seconds]): waits the seconds, then compiles and runs the text as the
  // engine's _include does.
  lua_pushcfunction(L, [](lua_State* state) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const double wait = luaL_optnumber(state, 2, 0.0);
    ScriptEngineCallBegin(state);
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    ++g_compiles;
    const bool done = g_compilingHost->DoBuffer(text, size, "included.scb");
    ScriptEngineCallEnd();
    lua_pushboolean(state, done);
    return 1;
  });
  lua_setfield(L, LUA_GLOBALSINDEX, "include");
  std::string chain = "local y = x ";
  for (int i = 0; i < 100000; ++i) chain += "or x ";  // many seconds to compile
  SetGlobalString(L, "chain", chain);
  // More than one slice of text, so that its compile is looked at.
  SetGlobalString(L, "quick", "quick = 1 --" + std::string(5000, '-'));
  ASSERT_TRUE(Run("function loop() while true do include(chain) end end\n"
                  "function from_coroutine() local co = coroutine.create(function()\n"
                  "  while true do include(chain) end\n"
                  "end) local ok, e = coroutine.resume(co) error(e, 0) end\n"
                  "function waits() include(quick, 0.8) return quick end\n",
                  "include.scb"));
  struct Case {
    const char* function;
    int line;
  } cases[] = {{"loop", 1}, {"from_coroutine", 3}};
  for (const Case& c : cases) {
    ClearLog();
    g_compiles = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(lua_.CallFunction(c.function, nullptr, 0, nullptr)) << c.function;
    EXPECT_LT(SecondsSince(start), ScriptTimeLimit() + 2.0) << c.function;
    EXPECT_EQ(g_compiles, 1) << c.function;
    // The stopped compile's own report names the caller's line too, not the coroutine's resume.
    EXPECT_NE(LogText().find("loading buffer : SCRIPT RUNTIME ERROR : [string \"include.scb\"]:" +
                             std::to_string(c.line) + ": the script was stopped: it ran 0.2 seconds without waiting"),
              std::string::npos)
        << c.function << "\n"
        << LogText();
    EXPECT_NE(LogText().find(std::string("calling function<") + c.function +
                             "> : SCRIPT RUNTIME ERROR : [string \"include.scb\"]:" + std::to_string(c.line) +
                             ": the script was stopped: it ran 0.2 seconds without waiting"),
              std::string::npos)
        << c.function << "\n"
        << LogText();
  }
  // The wait before the compile is the engine's: of it only the allowance counts.
  SetScriptTimeLimit(0.5);
  ScriptValues r;
  EXPECT_TRUE(lua_.CallFunction("waits", &r, 1, nullptr)) << LogText();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value.number, 1.0);
  g_compilingHost = nullptr;
}

// Engine calls count only in small part: a script that waits in them (a dialog, a file load)
// for longer than the limit goes on.
TEST_F(ScriptWatchdog, TimeInEngineCallsCountsOnlyInPart) {
  SetScriptTimeLimit(1.0);
  lua_pushcfunction(L, [](lua_State* state) {
    ScriptEngineCallBegin(state);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ScriptEngineCallEnd();
    return 0;
  });
  lua_setfield(L, LUA_GLOBALSINDEX, "engine_wait");
  ASSERT_TRUE(Run("function waits() for i = 1, 4 do engine_wait() end return 1 end"));
  ScriptValues r;
  EXPECT_TRUE(lua_.CallFunction("waits", &r, 1, nullptr)) << LogText();
}

}  // namespace
