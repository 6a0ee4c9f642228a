/*
 * Checks how C++ objects and calls cross into Lua. Objects owned by a shared_ptr are pushed as
 * userdata; Lua then holds a share of its own, which the metatable's release function gives up on
 * collection, and methods take their object back off the stack before they read their arguments.
 * The later tests push a global function and its arguments through call_t, run it, and read the
 * results from a holder that clears the stack when it goes. The two counters at the top are shared
 * by the userdata tests and start at zero in each of them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/battle_lua_binding.h"
#include "gamedata/user_data_store.h"
#include "script/lua_call.h"
#include "script/lua_state_helpers.h"
#include "script/lua_userdata.h"
#include "script/script_system.h"
#include "script_fixture.h"

namespace {

using velmora::lua::full_userdata_t;
using velmora::lua::stack_index_t;

int g_registrations = 0;
int g_destroyed = 0;

// An engine object with one method, "value", that answers its number.
class Counter : public full_userdata_t {
 public:
  explicit Counter(int n) : n_(n) {}
  ~Counter() override { ++g_destroyed; }
  // The methods table is already on the stack at methods_index. lua_setfield pops the closure, so
  // the stack is left as it was found.
  void register_methods(lua_State* L, const stack_index_t& methods, const stack_index_t&,
                        int methods_index) override {
    ++g_registrations;
    EXPECT_EQ(methods.index, methods_index);
    lua_pushcclosure(L, Value, 0);
    lua_setfield(L, methods_index, "value");
  }
  static int Value(lua_State* L) {
    // Taking the object off first shifts the arguments down, so lua_gettop below counts the
    // arguments alone: b:value(9, 9) with n_ = 2 answers 2 + 2 = 4.
    const int n = velmora::lua::pop_self_as<Counter>(L)->n_;
    lua_pushnumber(L, n + lua_gettop(L));  // the method's own arguments moved down
    return 1;
  }

 private:
  int n_;
};

class Other : public full_userdata_t {
 public:
  void register_methods(lua_State*, const stack_index_t&, const stack_index_t&, int) override {
    ++g_registrations;
  }
};

class LuaGlueTest : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    g_registrations = g_destroyed = 0;
  }
  // The object must already belong to a shared_ptr, or push leaves nil and the global ends up
  // unset.
  void SetGlobal(const char* name, full_userdata_t& object) {
    object.push(L);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
  }
  // Lua keeps a userdata through the cycle that runs its finalizer and frees the memory in a later
  // one, hence two full collections.
  void Collect() {
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
  }
  // The message is copied into a std::string before the stack is cleared, because Lua may free its
  // own string once nothing refers to it.
  std::string ErrorOf(const char* code) {
    luaL_loadstring(L, code);
    std::string message = lua_pcall(L, 0, 0, 0) ? lua_tostring(L, -1) : "(no error)";
    lua_settop(L, 0);
    return message;
  }
};

TEST_F(LuaGlueTest, EachClassRegistersItsMethodsOncePerState) {
  auto a = std::make_shared<Counter>(1), b = std::make_shared<Counter>(2);
  auto o = std::make_shared<Other>();
  SetGlobal("a", *a);
  SetGlobal("b", *b);
  SetGlobal("o", *o);
  // Three objects but two classes: b finds the metatable that a's push had set up.
  EXPECT_EQ(g_registrations, 2);
  ASSERT_TRUE(Run("assert(getmetatable(a) == getmetatable(b) and getmetatable(a) ~= getmetatable(o))\n"
                  "assert(a:value() == 1 and b:value(9, 9) == 4)"));
}

TEST_F(LuaGlueTest, ObjectsLiveAsLongAsTheirLastOwner) {
  auto kept = std::make_shared<Counter>(1);
  SetGlobal("kept", *kept);
  // The temporary shared_ptr dies at the end of this statement, which leaves Lua's share as the
  // sole one.
  SetGlobal("dropped", *std::make_shared<Counter>(2));  // Lua holds the last reference
  EXPECT_EQ(g_destroyed, 0);
  ASSERT_TRUE(Run("kept, dropped = nil, nil"));
  Collect();
  EXPECT_EQ(g_destroyed, 1);
  // A count of 1 shows that Lua gave up its share of the kept object without destroying it, since
  // C++ still owns it.
  EXPECT_EQ(kept.use_count(), 1);
  kept.reset();
  EXPECT_EQ(g_destroyed, 2);
}

TEST_F(LuaGlueTest, AnObjectWithoutAnOwnerIsPushedAsNil) {
  // An object on the C++ stack has no shared_ptr that Lua could take a share of, so a userdata for
  // it might outlive it.
  Counter unowned(1);
  unowned.push(L);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
}

TEST_F(LuaGlueTest, MethodsCheckTheirObject) {
  auto a = std::make_shared<Counter>(1);
  auto o = std::make_shared<Other>();
  SetGlobal("a", *a);
  SetGlobal("o", *o);
  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"a.value()", "no obejct. no augument."},
      {"a.value(5)", "no obejct. no shared_ptr"},
      {"a.value({})", "no obejct. no shared_ptr"},
      {"a.value('text')", "no obejct. no shared_ptr"},
      {"a.value(o)", "no obejct. no shared_ptr"},  // an object of another class
      {"a.value(_GetUserIconInfo())", "no obejct. no shared_ptr"},
      {"local mt = getmetatable(a); local f = mt.__gc; f(a); a:value()", "no obejct. no shared_ptr"},
  };
  // The whole text is compared, so these messages carry no "file:line:" prefix. The __gc case
  // releases the object by hand first; the method call after it must end in an error and not reach
  // the released object.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.code), c.message) << c.code;
  // The release function leaves other values alone.
  EXPECT_EQ(ErrorOf("getmetatable(o).__gc(_GetUserIconInfo()) getmetatable(o).__gc()"), "(no error)");
}

// A script cannot put a finalizer of its own in place of the release function (Lua would run it
// with the hooks off): the metatable a script sees, by getmetatable or by indexing, is a copy.
TEST_F(LuaGlueTest, NoScriptReplacesTheReleaseFunction) {
  SetGlobal("dropped", *std::make_shared<Counter>(1));  // Lua holds the last reference
  // Three ways to plant the finalizer are tried: a plain write to the metatable, a write through
  // __index and a rawset. Each one changes a copy, so the method still works and mark is not run
  // on collection.
  ASSERT_TRUE(Run("marks = 0 local function mark() marks = marks + 1 end\n"
                  "getmetatable(dropped).__gc = mark\n"
                  "dropped.__index.__gc = mark\n"
                  "rawset(getmetatable(dropped), '__gc', mark)\n"
                  "assert(dropped:value() == 1 and getmetatable(dropped).value == dropped.value)\n"
                  "dropped = nil"));
  Collect();
  EXPECT_EQ(g_destroyed, 1);
  lua_getfield(L, LUA_GLOBALSINDEX, "marks");
  EXPECT_EQ(lua_tonumber(L, -1), 0);
  lua_pop(L, 1);
}

TEST_F(LuaGlueTest, PopSelfRemovesTheObjectArgument) {
  auto a = std::make_shared<Counter>(7);
  a->push(L);
  lua_pushnumber(L, 3);
  // The stack goes from object, 3 to just 3, now at index 1. The returned pointer shares
  // ownership, so the object stays valid though its stack slot is gone.
  std::shared_ptr<full_userdata_t> self = velmora::lua::pop_self(L);
  EXPECT_EQ(self.get(), a.get());
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_tonumber(L, 1), 3);
  lua_settop(L, 0);
}

TEST(LuaStackIndex, RelativeIndicesBecomeAbsolute) {
  lua_State* L = luaL_newstate();
  for (int i = 0; i < 3; ++i) lua_pushnil(L);
  // With three values on the stack, -1 is slot 3 and -3 is slot 1. LUA_GLOBALSINDEX is negative
  // too, but as a pseudo-index it must pass through unchanged.
  EXPECT_EQ(velmora::lua::stack_index_t(L, -1).index, 3);
  EXPECT_EQ(velmora::lua::stack_index_t(L, -3).index, 1);
  EXPECT_EQ(velmora::lua::stack_index_t(L, 2).index, 2);
  EXPECT_EQ(velmora::lua::stack_index_t(L, LUA_GLOBALSINDEX).index, LUA_GLOBALSINDEX);
  lua_close(L);
}

// Hooks run through the script stack's state, so its handler builds the error text.
class LuaHookTest : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    ASSERT_TRUE(InitScript());
    // The state belongs to the script stack and is borrowed here, so it must not be used after
    // ReleaseScript.
    S = GetScriptStack()->lua.State();
    luaL_dostring(S, "function hook(a, b) return a + b, 'two' end\n"
                     "function broken() local secret_value = 1 error('hook failed') end");
  }
  void TearDown() override {
    ReleaseScript();
    LuaHostTest::TearDown();
  }
  lua_State* S = nullptr;
};

TEST_F(LuaHookTest, AHookReturnsAllItsResults) {
  // A value under the call shows that result positions are counted from the call's own base and
  // that cleanup stops there.
  lua_pushstring(S, "below");
  {
    velmora::lua::call_t call(S);
    call.push_global("hook");
    lua_pushnumber(S, 2);
    lua_pushnumber(S, 3);
    velmora::lua::call_result_t r = call.pcall();
    EXPECT_TRUE(r.success);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(lua_tonumber(S, r.index(0)), 5);
    EXPECT_STREQ(lua_tostring(S, r.index(1)), "two");
    // After pcall the call has given up its base; the slots are now the result holder's to clear.
    EXPECT_EQ(call.base, -1);
  }
  EXPECT_EQ(lua_gettop(S), 1);  // the results are dropped with their holder
  lua_settop(S, 0);
}

TEST_F(LuaHookTest, AFailedHookAnswersTheTracebackTextWithoutLogging) {
  ClearLog();
  ScriptErrorCount = 0;
  velmora::lua::call_t call(S);
  call.push_global("broken");
  velmora::lua::call_result_t r = call.pcall();
  EXPECT_FALSE(r.success);
  // A failure also yields one result, the error text with its traceback. Reporting it is left to
  // the caller, so neither the log nor the error count changes.
  ASSERT_EQ(r.count, 1);
  const std::string text = r.error_text();
  EXPECT_NE(text.find("hook failed"), std::string::npos);
  EXPECT_NE(text.find("Lua call stack"), std::string::npos);
  EXPECT_EQ(ScriptErrorCount, 0);
  EXPECT_EQ(LogText(), "");
}

TEST_F(LuaHookTest, AMissingHookIsOptionalOnlyThroughFinish) {
  {
    velmora::lua::call_t call(S);
    call.push_global("not_defined");
    // With true, a nil function counts as success with no results; with false the same nil is an
    // error with one result.
    velmora::lua::call_result_t r = call.finish(true);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.count, 0);
  }
  {
    velmora::lua::call_t call(S);
    call.push_global("not_defined");
    velmora::lua::call_result_t r = call.finish(false);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.count, 1);
  }
  {
    velmora::lua::call_t call(S);  // nothing pushed: calling nil fails
    velmora::lua::call_result_t r = call.pcall();
    EXPECT_FALSE(r.success);
  }
  // Each block's holders have put the stack back, on the failing paths too.
  EXPECT_EQ(lua_gettop(S), 0);
}

TEST_F(LuaHookTest, ALookupThatRaisesPushesNil) {
  luaL_dostring(S, "setmetatable(_G, {__index = function() error('no') end})");
  velmora::lua::call_t call(S);
  // The raising __index must be caught inside push_global: there is no protected call around this
  // line, and an uncaught Lua error ends the process. The nil it pushes then passes as a missing
  // optional hook.
  call.push_global("missing");
  EXPECT_TRUE(lua_isnil(S, -1));
  EXPECT_TRUE(call.finish(true).success);
}

TEST(PooledCStr, The33rdTextReusesTheFirstSlot) {
  const char* first = velmora::lua::pooled_c_str("text 0");
  const char* kept = first;
  // These 31 texts fill the rest of the 32 slots, so a returned pointer keeps its text for 31
  // further calls and is overwritten by the next.
  for (int i = 1; i < 32; ++i) velmora::lua::pooled_c_str("text " + std::to_string(i));
  EXPECT_STREQ(kept, "text 0");
  const char* again = velmora::lua::pooled_c_str("text 32");
  EXPECT_EQ(again, first);
  EXPECT_STREQ(first, "text 32");
  EXPECT_STREQ(velmora::lua::pooled_c_str(""), "");
}

int g_actions = 0;
void CountAction(lua_State* L) {
  ++g_actions;
  lua_pushnil(L);  // left on the stack on purpose: the helper restores the top
}

TEST(CallOncePerState, RunsOncePerStateAndRestoresTheTop) {
  g_actions = 0;
  velmora::lua::call_once_per_state(nullptr, "key", CountAction);
  lua_State* a = luaL_newstate();
  lua_State* b = luaL_newstate();
  velmora::lua::call_once_per_state(a, "key", CountAction);
  velmora::lua::call_once_per_state(a, "key", CountAction);
  velmora::lua::call_once_per_state(b, "key", CountAction);
  // One run for each of the two states; the null state and the repeat on a add nothing.
  EXPECT_EQ(g_actions, 2);
  EXPECT_EQ(lua_gettop(a), 0);
  // The marker is looked up as the global named by the key, so a script that overwrites this
  // global makes the action run again, the third time in all.
  luaL_dostring(a, "key = 1");  // a value other than the marker binds again
  velmora::lua::call_once_per_state(a, "key", CountAction);
  EXPECT_EQ(g_actions, 3);
  lua_close(a);
  lua_close(b);
}

TEST_F(LuaHookTest, TheBattleGlobalsAreBoundOnceWhenTheSystemIsSetUp) {
  // The script puts 5 in place of the bound function. A second binding that did not notice the
  // first would overwrite it.
  const std::string code = "assert(type(user_data()) == 'userdata') user_data = 5";
  ASSERT_TRUE(GetScriptStack()->lua.DoBuffer(code.data(), code.size(), "t"));
  lua_gc(S, LUA_GCCOLLECT, 0);
  velmora::reset_user_data();  // the party record the call made is not left to other tests
  _velmora::bind_to_global_for_lua(S);
  lua_getfield(S, LUA_GLOBALSINDEX, "user_data");
  EXPECT_EQ(lua_tonumber(S, -1), 5);  // not bound again
  lua_pop(S, 1);
}

}  // namespace
