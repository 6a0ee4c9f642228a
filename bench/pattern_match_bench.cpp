// The watched pattern functions against Lua 5.1's own string library on the work scripts
// do: each case runs the same Lua code in a state with our functions and in a plain one.
// Ours count every byte a step scans (a bracket class per character tried, a needle per
// candidate) so that the watchdog sees long scans; these rows show what the counting costs
// on text of ordinary size.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <iterator>
#include <string>

#include "script/pattern_match.h"

namespace {

// The text the cases work on: 200 lines of words, numbers and punctuation (about 12 KB).
std::string PatternBenchText() {
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += "line " + std::to_string(i) + ": the quick brown fox = " + std::to_string(i * 37 % 1000) +
            ", jumps (over) the lazy dog; [tag_" + std::to_string(i % 17) + "]\n";
  return text;
}

struct PatternBenchCase {
  const char* name;
  const char* code;  // a function of the global `text`
};

const PatternBenchCase kPatternBenchCases[] = {
    {"gsub_words", "return function() return (text:gsub('%a+', string.upper)) end"},
    {"gmatch_pairs", "return function() local n = 0 for k, v in text:gmatch('(%w+)%s*=%s*(%d+)') do n = n + v end "
                     "return n end"},
    {"find_plain", "return function() return text:find('[tag_16]\\nline 199', 1, true) end"},
    {"match_class", "return function() local n = 0 for i = 1, 100 do n = n + #text:match('[%w_%s:=,;]*', i * 50) end "
                    "return n end"},
    {"gsub_set", "return function() return (text:gsub('[aeiou]', '%0%0')) end"},
    {"find_backref", "return function() return text:find('(%a)%1') end"},
};

void RunPatternBenchCase(benchmark::State& state, bool watched) {
  const PatternBenchCase& c = kPatternBenchCases[state.range(0)];
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (watched) OpenWatchedPatterns(L);
  const std::string text = PatternBenchText();
  lua_pushlstring(L, text.data(), text.size());
  lua_setglobal(L, "text");
  if (luaL_loadstring(L, c.code) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  state.SetLabel(c.name);
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    if (lua_pcall(L, 0, 1, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    lua_pop(L, 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  lua_close(L);
}

void BM_PatternWatched(benchmark::State& state) { RunPatternBenchCase(state, true); }
void BM_PatternLuaOwn(benchmark::State& state) { RunPatternBenchCase(state, false); }
BENCHMARK(BM_PatternWatched)->DenseRange(0, static_cast<int>(std::size(kPatternBenchCases)) - 1);
BENCHMARK(BM_PatternLuaOwn)->DenseRange(0, static_cast<int>(std::size(kPatternBenchCases)) - 1);

}  // namespace
