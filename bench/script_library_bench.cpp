// The scripts' table.sort, table.insert and string.rep, which look at the watchdog as they
// work, beside Lua's own: a plain state with Lua's own functions ("Standard"), the same state
// with the scripts' ones ("Checked"), and the script state itself, whose hook watches every
// call ("Script"). Each call builds its table (the same in all) and then sorts, inserts or
// repeats.
#include <benchmark/benchmark.h>

#include <string>

#include <lua.hpp>

#include "core/log.h"
#include "platform/debug_output.h"
#include "script/checked_rep.h"
#include "script/checked_table.h"
#include "script/lua_script.h"

namespace {

// Five script functions are compiled once per Lua state, before timing starts, and then called by
// global name in each iteration, so a measured time covers building the data and collecting its
// garbage as well as the library call. PlainState drives the raw Lua API, with or without the
// replaced functions, while ScriptState goes through LuaScript. The wrappers below pair each
// function with the three set-ups. The keys are scrambled but repeatable: i = 1 gives 7919, and i
// = 13 gives 102947 % 100003 = 2944. As 100003 is prime, no key occurs twice.
constexpr const char* kCode =
    "function sort_numbers() local t = {} for i = 1, 100000 do t[i] = (i * 7919) % 100003 end "
    "table.sort(t) return t[1] end\n"
    "function sort_strings() local t = {} for i = 1, 20000 do t[i] = tostring((i * 7919) % 100003) end "
    "table.sort(t) return 0 end\n"
    "function sort_by() local t = {} for i = 1, 20000 do t[i] = (i * 7919) % 100003 end "
    "table.sort(t, function(a, b) return a > b end) return t[1] end\n"
    "function insert_front() local t = {} for i = 1, 2000 do table.insert(t, 1, i) end return #t end\n"
    "function repeat_text() return #string.rep('abc', 1000000) end\n";

void PlainState(benchmark::State& state, const char* function, bool checked) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // The replacements must follow luaL_openlibs, which would otherwise put the standard functions
  // back over them.
  if (checked) {
    ReplaceTableFunctions(L);
    ReplaceRep(L);
  }
  // After SkipWithError the loop below runs no iteration, so a failed load still reaches
  // lua_close.
  if (luaL_dostring(L, kCode) != 0) state.SkipWithError("the code does not load");
  for (auto _ : state) {
    lua_getfield(L, LUA_GLOBALSINDEX, function);
    if (lua_pcall(L, 0, 1, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    // Each successful call leaves one result; without this pop the Lua stack would grow with every
    // iteration.
    lua_pop(L, 1);
  }
  lua_close(L);
}

void ScriptState(benchmark::State& state, const char* function) {
  // Both switches are global to the process, so there is no early return: every failure falls
  // through to the lines that turn them on again.
  platform::SetDebugOutputEnabled(false);
  g_LogEnabled = 0;
  LuaScript lua;
  if (!lua.Create() || !lua.DoBuffer(kCode, std::char_traits<char>::length(kCode), "bench"))
    state.SkipWithError("the script state cannot be made");
  for (auto _ : state) {
    // Made anew for each call, so its construction and destruction are part of the time.
    ScriptValues r;
    if (!lua.CallFunction(function, &r, 1, nullptr)) {
      state.SkipWithError("the call failed");
      break;
    }
    benchmark::DoNotOptimize(r);
  }
  lua.Close();
  g_LogEnabled = 1;
  platform::SetDebugOutputEnabled(true);
}

void Standard_sort_numbers(benchmark::State& state) { PlainState(state, "sort_numbers", false); }
void Checked_sort_numbers(benchmark::State& state) { PlainState(state, "sort_numbers", true); }
void Script_sort_numbers(benchmark::State& state) { ScriptState(state, "sort_numbers"); }
// The function's name becomes the benchmark's name, so a filter such as "Checked_" picks one
// set-up.
BENCHMARK(Standard_sort_numbers)->Unit(benchmark::kMillisecond);
BENCHMARK(Checked_sort_numbers)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_sort_numbers)->Unit(benchmark::kMillisecond);
void Standard_sort_strings(benchmark::State& state) { PlainState(state, "sort_strings", false); }
void Checked_sort_strings(benchmark::State& state) { PlainState(state, "sort_strings", true); }
void Script_sort_strings(benchmark::State& state) { ScriptState(state, "sort_strings"); }
BENCHMARK(Standard_sort_strings)->Unit(benchmark::kMillisecond);
BENCHMARK(Checked_sort_strings)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_sort_strings)->Unit(benchmark::kMillisecond);
// Each comparison calls back into a Lua function, so this case adds call costs that the plain
// sorts lack.
void Standard_sort_by(benchmark::State& state) { PlainState(state, "sort_by", false); }
void Checked_sort_by(benchmark::State& state) { PlainState(state, "sort_by", true); }
void Script_sort_by(benchmark::State& state) { ScriptState(state, "sort_by"); }
BENCHMARK(Standard_sort_by)->Unit(benchmark::kMillisecond);
BENCHMARK(Checked_sort_by)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_sort_by)->Unit(benchmark::kMillisecond);
// Every insertion at the front shifts all earlier elements: 0 + 1 + ... + 1999 = 1,999,000 moves a
// call.
void Standard_insert_front(benchmark::State& state) { PlainState(state, "insert_front", false); }
void Checked_insert_front(benchmark::State& state) { PlainState(state, "insert_front", true); }
void Script_insert_front(benchmark::State& state) { ScriptState(state, "insert_front"); }
BENCHMARK(Standard_insert_front)->Unit(benchmark::kMillisecond);
BENCHMARK(Checked_insert_front)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_insert_front)->Unit(benchmark::kMillisecond);
// One call builds a string of 3,000,000 bytes.
void Standard_repeat_text(benchmark::State& state) { PlainState(state, "repeat_text", false); }
void Checked_repeat_text(benchmark::State& state) { PlainState(state, "repeat_text", true); }
void Script_repeat_text(benchmark::State& state) { ScriptState(state, "repeat_text"); }
BENCHMARK(Standard_repeat_text)->Unit(benchmark::kMillisecond);
BENCHMARK(Checked_repeat_text)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_repeat_text)->Unit(benchmark::kMillisecond);

}  // namespace
