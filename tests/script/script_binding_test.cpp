#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "script/script_binding.h"
#include "script/script_vars.h"
#include "script_fixture.h"

namespace {

using ScriptBindingTest = LuaHostTest;

TEST_F(ScriptBindingTest, ArgumentErrorTexts) {
  struct Case {
    const char* call;
    std::string message;
  };
  const Case cases[] = {
      {"GetVar()", ArgumentError("GetVar", 1, "no value", "string")},
      {"GetVar({})", ArgumentError("GetVar", 1, "table", "string")},
      {"GetVar('a', 2)", ArgumentError("GetVar", 2, "number", "[no object]")},
      {"GetVar(_GetUserIconInfo())", ArgumentError("GetVar", 1, "USERICONINF", "string")},
      {"HasVar(true)", ArgumentError("HasVar", 1, "boolean", "string")},
      {"SetVar('a', 'x')", ArgumentError("SetVar", 2, "string", "number")},
      {"SetVar('a', nil)", ArgumentError("SetVar", 2, "nil", "number")},
      {"SetVar('a')", ArgumentError("SetVar", 2, "no value", "number")},
      {"SetGlobalVar('a', 1, 2)", ArgumentError("SetGlobalVar", 3, "number", "[no object]")},
      {"InitGlobalVar(0)", ArgumentError("InitGlobalVar", 1, "number", "[no object]")},
      {"EFFTEST_SetEnable(1)", ArgumentError("EFFTEST_SetEnable", 1, "number", "boolean")},
      {"EFFTEST_SetEnable(true, 1)", ArgumentError("EFFTEST_SetEnable", 2, "number", "[no object]")},
      {"FLD_SetFogEnable()", ArgumentError("FLD_SetFogEnable", 1, "no value", "boolean")},
      {"FLD_SetWait(1, 2)", ArgumentError("FLD_SetWait", 2, "number", "[no object]")},
      {"GM_Quest('x')", ArgumentError("GM_Quest", 2, "no value", "number")},
      {"MENU_SetBalloon()", ArgumentError("MENU_SetBalloon", 1, "no value", "string")},
      {"btl_run_(print)", ArgumentError("btl_run_", 1, "function", "[no object]")},
      // The scenario's wait, as a script meets it: its time left nil, or left out.
      {"_wait('', nil, false)", ArgumentError("_wait", 2, "nil", "number")},
      {"_wait('')", ArgumentError("_wait", 2, "no value", "number")},
      {"_wait('', 1, false, 0)", ArgumentError("_wait", 4, "number", "[no object]")},
      // The later overload hands a call it rejects to the earlier one, which raises.
      {"BTL_GetHuntCount('x')", ArgumentError("BTL_GetHuntCount", 1, "string", "number")},
      {"BTL_GetBattleCount(1)", ArgumentError("BTL_GetBattleCount", 1, "number", "[no object]")},
      // Variables are reached through the runtime's metamethods: no position comes first.
      {"local i = _GetUserIconInfo(); i.div_x = 'x'",
       "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n"},
      {"local i = _GetUserIconInfo(); i.size = nil",
       "invalid type in variable assignment.\n     value is 'nil'; 'number' expected.\n"},
      {"return USERICONINF.div_y", "invalid 'self' in accessing variable 'div_y'"},
      // A "BOOL" box is no USERICONINF: its four bytes are never read as one.
      {"return USERICONINF['.get'].size(_LoadUserIcon('', 0, 0, 0))",
       "t:1: invalid 'self' in accessing variable 'size'"},
      {"USERICONINF['.set'].div_x(_LoadUserIcon('', 0, 0, 0), 1)",
       "t:1: invalid 'self' in accessing variable 'div_x'"},
      // Nor is another library's user data, nor a box whose object a script has freed.
      {"return USERICONINF['.get'].div_x(io.stdout)", "t:1: invalid 'self' in accessing variable 'div_x'"},
      {"local i = _GetUserIconInfo() i['.collector'](i) return i.div_x",
       "invalid 'self' in accessing variable 'div_x'"},
      {"local i = _GetUserIconInfo() i.__gc(i) i.size = 3", "invalid 'self' in accessing variable 'size'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(L, c.call), c.message) << c.call;
}

// The runtime's events read their first argument as its own box or table unchecked; a script
// reaches them by indexing a box, a class or getmetatable(_G) and may call them with anything.
TEST_F(ScriptBindingTest, TheRuntimesEventsTakeOnlyItsOwnBoxesAndTables) {
  const struct {
    const char* code;
    const char* error;  // null: runs through
  } cases[] = {
      {"getmetatable(_G).__index(1, 'x')", "an engine object's event called with number"},
      {"getmetatable(_G).__newindex(io.stdout, 'x', 1)", "an engine object's event called with userdata"},
      // An io file's environment is not a box's peer table.
      {"USERICONINF.__newindex(io.stdout, '__close', function() end)", "an engine object's event called with userdata"},
      {"return USERICONINF.__index(io.stdout, '__close')", "an engine object's event called with userdata"},
      {"_GetUserIconInfo().__gc(1)", "an engine object's event called with number"},
      {"USERICONINF.__gc({})", "an engine object's event called with table"},
      {"_LoadUserIcon('', 0, 0, 0).__gc(newproxy())", "an engine object's event called with userdata"},
      {"assert(type(USERICONINF.__index(_GetUserIconInfo(), 'div_x')) == 'number')", nullptr},
      {"assert(getmetatable(_G).__index(_G, 'QuietNaN') ~= 0)", nullptr},
      // Fewer or more arguments than Lua calls them with: each reads exactly its own, the
      // missing ones nil (the globals' and a class's events found their table below the call).
      {"assert(getmetatable(_G).__index({}) == nil)", nullptr},
      {"getmetatable(_G).__newindex({})", "an engine object's event called with a nil key"},
      {"assert(getmetatable(_GetUserIconInfo()).__index({}) == nil)", nullptr},
      {"getmetatable(_GetUserIconInfo()).__newindex({})", "an engine object's event called with a nil key"},
      {"USERICONINF.__newindex(_GetUserIconInfo())", "an engine object's event called with a nil key"},
      {"USERICONINF.__newindex({}, 0/0, 1)", "an engine object's event called with a NaN key"},
      {"assert(USERICONINF.__index(_GetUserIconInfo()) == nil)", nullptr},
      {"assert(USERICONINF.__index({}, 'a', 'b', 'c') == nil)", nullptr},
      {"local t = {} getmetatable(_G).__newindex(t, 'k', 1, 2) assert(rawget(t, 'k') == 1)", nullptr},
      {"local i = _GetUserIconInfo() USERICONINF.__newindex(i, 'div_x', 4, 'extra') assert(i.div_x == 4)", nullptr},
      // An operator walks its first operand's metatables; a third argument whose metatable is
      // its own was walked for ever.
      {"local m = {} setmetatable(m, m) USERICONINF.__add(_GetUserIconInfo(), 1, m)",
       "Attempt to perform operation on an invalid operand"},
      {"USERICONINF.__eq(_GetUserIconInfo())", nullptr},
      {"USERICONINF.__call({})", "Attempt to call a non-callable object."},
      {"USERICONINF.__call()", "an engine object's event called with no value"},
      {"USERICONINF.__lt()", "an engine object's event called with no value"},
      // The variables' own functions check their object, however they are called.
      {"USERICONINF['.get'].div_x()", "invalid 'self' in accessing variable 'div_x'"},
      {"USERICONINF['.set'].size()", "invalid 'self' in accessing variable 'size'"},
      {"USERICONINF['.collector']()", nullptr},
      {"assert(rawget(_G, '.get').QuietNaN(1, 2, 3) ~= 0)", nullptr},
  };
  for (const auto& c : cases) {
    const std::string error = ErrorOf(L, c.code);
    if (c.error)
      EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    else
      EXPECT_EQ(error, "(no error)") << c.code;
  }
  // The io file whose environment a script tried to change is collected as before.
  ASSERT_TRUE(Run("do local f = assert(io.tmpfile()) end collectgarbage()"));
}

// Every function a script reaches in the runtime's metatables and variable tables, called with
// every shape of arguments: each answers or raises a script error, and the state goes on.
TEST_F(ScriptBindingTest, EveryReachableEventTakesAnyArguments) {
  ASSERT_TRUE(Run(R"(
    local self_meta = {} setmetatable(self_meta, self_meta)
    local shapes = {
      function() return end,
      function() return {} end,
      function() return {}, 'k' end,
      function() return {}, nil, 1 end,
      function() return {}, 'k', 1, 2, 3 end,
      function() return _GetUserIconInfo() end,
      function() return _GetUserIconInfo(), 'div_x' end,
      function() return _GetUserIconInfo(), 'div_x', 3 end,
      function() return _GetUserIconInfo(), 1, self_meta, self_meta end,
      function() return _LoadUserIcon('', 0, 0, 0), 'x', 1 end,
      function() return USERICONINF, 'div_x' end,
      function() return io.stdout, '__close', print end,
      function() return 0/0, 0/0, 0/0 end,
    }
    local tables = {
      getmetatable(_G), USERICONINF, getmetatable(USERICONINF), getmetatable(_GetUserIconInfo()),
      getmetatable(_LoadUserIcon('', 0, 0, 0)), rawget(_G, '.get'), USERICONINF['.get'], USERICONINF['.set'],
    }
    calls = 0
    for _, t in ipairs(tables) do
      for _, f in pairs(t) do
        if type(f) == 'function' then
          for _, shape in ipairs(shapes) do
            pcall(f, shape())
            calls = calls + 1
          end
        end
      end
    end
    collectgarbage() collectgarbage()
  )"));
  lua_getglobal(L, "calls");
  EXPECT_GT(lua_tointeger(L, -1), 400);
  lua_pop(L, 1);
  EXPECT_EQ(ErrorOf(L, "assert(_GetUserIconInfo().div_x ~= nil and USERICONINF ~= nil)"), "(no error)");
}

TEST_F(ScriptBindingTest, AcceptedArgumentsAndTheirConversions) {
  ASSERT_TRUE(Run(R"(
    SetVar('1', 5); assert(GetVar(1) == 5)          -- a number passes as a string
    SetVar('a', '12'); assert(GetVar('a') == 12)    -- a numeric string passes as a number
    SetVar('a', 2.9); assert(GetVar('a') == 2)
    SetVar('a', -2.9); assert(GetVar('a') == -2)
    SetGlobalVar('g', 7.99); assert(GetGlobalVar('g') == 7)
    EFFTEST_SetEnable()                              -- a parameter with a default may be left out
    EFFTEST_SetEnable(nil)
    _SceneExec()
  )"));
  EXPECT_EQ(GetScriptVar("1"), 5);
}

TEST(TruncateToInt32, TowardZeroAndOutOfRangeAsX86) {
  using script_binding::TruncateToInt32;
  EXPECT_EQ(TruncateToInt32(2147483647.9), INT_MAX);
  EXPECT_EQ(TruncateToInt32(-2147483648.9), INT_MIN);
  EXPECT_EQ(TruncateToInt32(2147483648.0), INT_MIN);
  EXPECT_EQ(TruncateToInt32(-1e300), INT_MIN);
  EXPECT_EQ(TruncateToInt32(std::nan("")), INT_MIN);
  EXPECT_EQ(TruncateToInt32(-0.5), 0);
}

// Bindings made here show what each parameter type receives.
std::string g_seen;
void Probe(int i, float f, bool b, const char* s, script_binding::NilableText n, std::optional<double> o) {
  g_seen = std::to_string(i) + " " + std::to_string(f) + " " + (b ? "true" : "false") + " [" + s + "] " +
           (n.IsNil() ? "nil" : std::string("[") + n.text + "]") + " " + (o ? std::to_string(*o) : "none");
}
int Throws(int kind) {
  if (kind == 1) throw std::runtime_error("boom");
  throw kind;
}

TEST_F(ScriptBindingTest, ParameterTypesReceiveTheirConversions) {
  lua_register(L, "Probe", (Function<"Probe", &Probe>().function));
  struct Case {
    const char* call;
    const char* seen;
  };
  const Case cases[] = {
      {"Probe(-3.7, 0.1, nil, nil, nil)", "-3 0.100000 false [] nil none"},
      {"Probe('8', 2, true, 5, 'x', 1.5)", "8 2.000000 true [5] [x] 1.500000"},
      {"Probe(1, 1, false, 'a\\0b', '')", "1 1.000000 false [a] [] none"},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    EXPECT_EQ(ErrorOf(L, c.call), "(no error)") << c.call;
    EXPECT_EQ(g_seen, c.seen) << c.call;
  }
  EXPECT_EQ(ErrorOf(L, "Probe(1, 1, false, 'a', 'b', nil)"), ArgumentError("Probe", 6, "nil", "number"));
}

TEST_F(ScriptBindingTest, ExceptionsStopAtTheBindingWithALogLine) {
  lua_register(L, "Throws", (Function<"Throws", &Throws>().function));
  ASSERT_TRUE(Run("assert(select('#', Throws(1)) == 0) assert(select('#', Throws(2)) == 0)"));
  EXPECT_EQ(LogText(), "Throws: error: boom\r\nThrows: error: unknown exception.\r\n");
}

TEST_F(ScriptBindingTest, UserTypesAreOwnedAndCollectedByLua) {
  // Scripts have no debug library: the count of owned objects comes from the host.
  lua_register(L, "OwnedCount", [](lua_State* s) -> int {
    lua_getfield(s, LUA_REGISTRYINDEX, "tolua_gc");
    int n = 0;
    for (lua_pushnil(s); lua_next(s, -2) != 0; lua_pop(s, 1)) ++n;
    lua_pop(s, 1);
    lua_pushinteger(s, n);
    return 1;
  });
  // Nor the binding runtime's module: the type name comes from the host as well.
  lua_register(L, "TypeName", [](lua_State* s) -> int {
    tolua_typename(s, 1);
    return 1;
  });
  ASSERT_TRUE(Run(R"(
    _ReleaseUserIcon()
    local info = _GetUserIconInfo()                -- no sheet: the default 16 x 16 cells of 16
    assert(TypeName(info) == 'USERICONINF' and info.div_x == 16 and info.div_y == 16 and info.size == 16)
    info.div_x = 5.7; info.div_y = -2.5; info.size = '16'
    assert(info.div_x == 5 and info.div_y == -2 and info.size == 16)
    local box = _LoadUserIcon('', 0, 0, 0)
    assert(TypeName(box) == 'BOOL' and box)     -- a user data is true in a condition
    local function count() return OwnedCount() end
    assert(count() == 2)
    info, box = nil, nil
    collectgarbage(); collectgarbage()
    assert(count() == 0)
  )"));
  // The collectors are fields a script can index: an object is freed once, however often and
  // by whichever way they are called before the box is collected.
  ASSERT_TRUE(Run(R"(
    local info, box = _GetUserIconInfo(), _LoadUserIcon('', 0, 0, 0)
    info['.collector'](info); info['.collector'](info); info.__gc(info)
    box.__gc(box); box.__gc(box)
    assert(OwnedCount() == 0)
    info, box = nil, nil
    collectgarbage(); collectgarbage()
  )"));
}

}  // namespace
