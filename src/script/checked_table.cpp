#include "script/checked_table.h"

#include <cstdint>

#include "script/script_watchdog.h"

namespace {

// Moves or comparisons between two looks at the watchdog's clock: a few microseconds of work
// for plain values, and the clock costs little beside it.
constexpr unsigned kStepsPerLook = 1024;

class Steps {
 public:
  explicit Steps(lua_State* L) : L_(L) {}
  void Count() {
    if (++steps_ % kStepsPerLook == 0) CheckScriptTime(L_);
  }

 private:
  lua_State* L_;
  unsigned steps_ = 0;
};

// The table's length as the library reads it (an int, as Lua 5.1 keeps it).
std::int64_t Length(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  return static_cast<int>(lua_objlen(L, 1));
}

void RawGet(lua_State* L, std::int64_t i) { lua_rawgeti(L, 1, static_cast<int>(i)); }
void RawSet(lua_State* L, std::int64_t i) { lua_rawseti(L, 1, static_cast<int>(i)); }

// Lua 5.1's quicksort: the same pivots, comparisons and swaps, so that a comparator sees the
// same calls and an inconsistent one gets the same answer or error.
class Sorter {
 public:
  Sorter(lua_State* L, bool comparator) : L_(L), comparator_(comparator), steps_(L) {}

  void Sort(std::int64_t l, std::int64_t u) {
    lua_State* L = L_;
    while (l < u) {  // the larger part loops, the smaller one recurses
      // a[l], a[(l + u) / 2] and a[u] are put in order.
      RawGet(L, l);
      RawGet(L, u);
      if (Less(-1, -2))  // a[u] < a[l]?
        Set2(l, u);
      else
        lua_pop(L, 2);
      if (u - l == 1) break;
      std::int64_t i = (l + u) / 2;
      RawGet(L, i);
      RawGet(L, l);
      if (Less(-2, -1)) {  // a[i] < a[l]?
        Set2(i, l);
      } else {
        lua_pop(L, 1);
        RawGet(L, u);
        if (Less(-1, -2))  // a[u] < a[i]?
          Set2(i, u);
        else
          lua_pop(L, 2);
      }
      if (u - l == 2) break;
      RawGet(L, i);  // the pivot P, kept on the stack
      lua_pushvalue(L, -1);
      RawGet(L, u - 1);
      Set2(i, u - 1);
      // a[l] <= P == a[u - 1] <= a[u]: only l + 1 .. u - 2 is left to part.
      i = l;
      std::int64_t j = u - 1;
      for (;;) {
        while (RawGet(L, ++i), Less(-1, -2)) {  // until a[i] >= P
          if (i > u) luaL_error(L, "invalid order function for sorting");
          lua_pop(L, 1);
        }
        while (RawGet(L, --j), Less(-3, -1)) {  // until a[j] <= P
          if (j < l) luaL_error(L, "invalid order function for sorting");
          lua_pop(L, 1);
        }
        if (j < i) {
          lua_pop(L, 3);
          break;
        }
        Set2(i, j);
      }
      RawGet(L, u - 1);
      RawGet(L, i);
      Set2(u - 1, i);  // the pivot goes to a[i]
      if (i - l < u - i) {
        j = l;
        i = i - 1;
        l = i + 2;
      } else {
        j = i + 1;
        i = u;
        u = j - 2;
      }
      Sort(j, i);
    }
  }

 private:
  // Whether the value at `a` goes before the one at `b` (both relative to the top).
  bool Less(int a, int b) {
    steps_.Count();
    lua_State* L = L_;
    if (!comparator_) return lua_lessthan(L, a, b) != 0;
    lua_pushvalue(L, 2);
    lua_pushvalue(L, a - 1);
    lua_pushvalue(L, b - 2);
    lua_call(L, 2, 1);
    const bool less = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return less;
  }

  // t[i] = the top value, t[j] = the one below it; both are popped.
  void Set2(std::int64_t i, std::int64_t j) {
    RawSet(L_, i);
    RawSet(L_, j);
  }

  lua_State* L_;
  bool comparator_;
  Steps steps_;
};

}  // namespace

int CheckedInsert(lua_State* L) {
  std::int64_t end = Length(L) + 1;  // the first empty index
  std::int64_t pos = end;
  switch (lua_gettop(L)) {
    case 2: break;
    case 3: {
      pos = luaL_checkint(L, 2);
      // Past the end that index alone is set; below 1 every index from there up to the end
      // moves up by one (2^31 of them from -2^31), with looks at the watchdog on the way.
      if (pos > end) end = pos;
      Steps steps(L);
      for (std::int64_t i = end; i > pos; --i) {
        RawGet(L, i - 1);
        RawSet(L, i);
        steps.Count();
      }
      break;
    }
    default: return luaL_error(L, "wrong number of arguments to 'insert'");
  }
  RawSet(L, pos);
  return 0;
}

int CheckedRemove(lua_State* L) {
  const std::int64_t end = Length(L);
  std::int64_t pos = luaL_optint(L, 2, static_cast<int>(end));
  if (pos < 1 || pos > end) return 0;  // nothing there to remove
  RawGet(L, pos);
  Steps steps(L);
  for (; pos < end; ++pos) {
    RawGet(L, pos + 1);
    RawSet(L, pos);
    steps.Count();
  }
  lua_pushnil(L);
  RawSet(L, end);
  return 1;
}

int CheckedSort(lua_State* L) {
  const std::int64_t n = Length(L);
  luaL_checkstack(L, 40, "");
  const bool comparator = !lua_isnoneornil(L, 2);
  if (comparator) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  Sorter(L, comparator).Sort(1, n);
  return 0;
}

void ReplaceTableFunctions(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "table");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  const luaL_Reg functions[] = {{"insert", CheckedInsert}, {"remove", CheckedRemove}, {"sort", CheckedSort}};
  for (const luaL_Reg& f : functions) {
    lua_pushcfunction(L, f.func);
    lua_setfield(L, -2, f.name);
  }
  lua_pop(L, 1);
}
