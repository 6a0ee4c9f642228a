// The one form of the Lua methods of engine objects (full_userdata_t): the receiver is the
// first argument and must hold an object of the method's class (else "no obejct. type
// mismatch. EXPECTED != GOT"), the method's own arguments follow it and are read with the
// standard argument checks, the stack is emptied, the body runs on a shared pointer to the
// object, and its results are pushed; an exception from the body becomes the Lua error
// "exception. TEXT" ("exception." for one without a text).
//
//   Method<unit_data_t, &GetLevel>   with   std::int32_t GetLevel(unit_data_t& self, ...)
//   (a third argument names the class's own cast, cast_object<T> by default)
//
// Parameter kinds of a body after the receiver:
//   Integer            a number; truncated toward zero, saturated to 32 bits, NaN as 0
//   Number             a number (double); NaN as 0
//   OptInteger<D>      an integer that may be left out (D)
//   OptNumber<D>       a number that may be left out (D); NaN as 0
//   Flag<D>            any value read as a truth value; left out: D
//   FlagSet<D>         any number of integers OR-ed together; none: D
// Result kinds: void, std::int32_t, std::uint32_t, double, bool, std::vector of integers (a
// new array with keys 1, 2, ...), a shared pointer to an engine object (nil for none), a
// vector of such pointers (an array of objects), and Costs (two numbers, or no result).
//
// Lua errors unwind by longjmp: every check runs before anything that owns memory is made,
// and the receiver's shared pointer is let go before an exception is raised as a Lua error.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/lua_userdata.h"
#include "script/script_watchdog.h"

namespace velmora::lua {

// A Lua number as a 32-bit integer: truncated toward zero, held to the 32-bit range, NaN as 0.
std::int32_t saturate_to_int32(double value);
// A Lua number with NaN replaced by 0.
inline double number_or_zero(double value) { return value == value ? value : 0.0; }

struct Integer {
  std::int32_t value;
};
struct Number {
  double value;
};
template <std::int32_t Default>
struct OptInteger {
  std::int32_t value;
};
template <int Default>
struct OptNumber {
  double value;
};
template <bool Default>
struct Flag {
  bool value;
};
template <std::int32_t Default>
struct FlagSet {
  std::int32_t value;
};

// Two numbers, or no result at all when `present` is false.
struct Costs {
  bool present = false;
  double first = 0.0, second = 0.0;
};

namespace method_detail {

template <class P>
struct Arg;

template <>
struct Arg<Integer> {
  static Integer Read(lua_State* L, int& i) { return {saturate_to_int32(luaL_checknumber(L, i++))}; }
};
template <>
struct Arg<Number> {
  static Number Read(lua_State* L, int& i) { return {number_or_zero(luaL_checknumber(L, i++))}; }
};
template <std::int32_t D>
struct Arg<OptInteger<D>> {
  static OptInteger<D> Read(lua_State* L, int& i) {
    return {saturate_to_int32(luaL_optnumber(L, i++, static_cast<lua_Number>(D)))};
  }
};
template <int D>
struct Arg<OptNumber<D>> {
  static OptNumber<D> Read(lua_State* L, int& i) {
    return {number_or_zero(luaL_optnumber(L, i++, static_cast<lua_Number>(D)))};
  }
};
template <bool D>
struct Arg<Flag<D>> {
  static Flag<D> Read(lua_State* L, int& i) {
    const int at = i++;
    return {lua_isnone(L, at) ? D : lua_toboolean(L, at) != 0};
  }
};
template <std::int32_t D>
struct Arg<FlagSet<D>> {
  static FlagSet<D> Read(lua_State* L, int& i) {
    const int top = lua_gettop(L);
    if (i > top) return {D};
    std::int32_t flags = 0;
    for (; i <= top; ++i) flags |= saturate_to_int32(luaL_checknumber(L, i));
    return {flags};
  }
};

inline int Push(lua_State* L, std::int32_t v) { lua_pushinteger(L, v); return 1; }
inline int Push(lua_State* L, std::uint32_t v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); return 1; }
inline int Push(lua_State* L, double v) { lua_pushnumber(L, v); return 1; }
inline int Push(lua_State* L, bool v) { lua_pushboolean(L, v); return 1; }
inline int Push(lua_State* L, const Costs& v) {
  if (!v.present) return 0;
  lua_pushnumber(L, v.first);
  lua_pushnumber(L, v.second);
  return 2;
}
template <class T>
  requires std::is_integral_v<T>
int Push(lua_State* L, const std::vector<T>& values) {
  lua_createtable(L, static_cast<int>(values.size()), 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    lua_pushinteger(L, static_cast<lua_Integer>(values[i]));
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return 1;
}
template <class T>
  requires std::is_base_of_v<full_userdata_t, T>
int Push(lua_State* L, const std::shared_ptr<T>& object) {
  if (object) {
    object->push(L);
  } else {
    lua_pushnil(L);
  }
  return 1;
}
template <class T>
  requires std::is_base_of_v<full_userdata_t, T>
int Push(lua_State* L, const std::vector<std::shared_ptr<T>>& objects) {
  lua_createtable(L, static_cast<int>(objects.size()), 0);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    Push(L, objects[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return 1;
}

template <class F>
struct Body;
template <class R, class T, class... A>
struct Body<R (*)(T&, A...)> {
  using Result = R;
  using Self = T;
  using Args = std::tuple<A...>;
};

template <class Args, std::size_t... I>
Args ReadAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
  // L and at go unused for a method without arguments.
  [[maybe_unused]] int at = 2;  // the receiver stays at 1 while the arguments are checked
  // Braced initialisation reads the arguments left to right.
  return Args{Arg<std::tuple_element_t<I, Args>>::Read(L, at)...};
}

}  // namespace method_detail

// The receiver as an object of class T sharing ownership with `object`; empty for another class.
template <class T>
std::shared_ptr<T> cast_object(const std::shared_ptr<full_userdata_t>& object) {
  return std::dynamic_pointer_cast<T>(object);
}

template <class T, auto Fn, auto Cast = &cast_object<T>>
int Method(lua_State* L) {
  using B = method_detail::Body<decltype(Fn)>;
  using R = typename B::Result;
  using Args = typename B::Args;
  static_assert(std::is_same_v<typename B::Self, T>);
  static_assert(std::is_trivially_destructible_v<Args>);

  full_userdata_t* object = detail::checked_self(L);
  if (!dynamic_cast<T*>(object)) detail::raise_type_mismatch(L, typeid(T), typeid(*object));
  const Args args = method_detail::ReadAll<Args>(L, std::make_index_sequence<std::tuple_size_v<Args>>{});

  char failure[512];
  failure[0] = 0;
  int count = 0;
  // The watchdog counts only a small part of an engine call's time.
  ScriptEngineCallBegin(L);
  {
    std::shared_ptr<T> self = Cast(detail::held_self(L));
    lua_settop(L, 0);
    try {
      if constexpr (std::is_void_v<R>) {
        std::apply([&](auto... a) { Fn(*self, a...); }, args);
      } else {
        R result = std::apply([&](auto... a) { return Fn(*self, a...); }, args);
        self.reset();
        count = method_detail::Push(L, result);
      }
    } catch (const std::exception& e) {
      std::snprintf(failure, sizeof failure, "exception. %s", e.what());
    } catch (...) {
      std::snprintf(failure, sizeof failure, "exception.");
    }
  }
  ScriptEngineCallEnd();
  if (failure[0]) {
    lua_settop(L, 0);
    lua_pushstring(L, failure);
    lua_error(L);
  }
  return count;
}

// One entry of a class's method table.
struct method_entry_t {
  const char* name;
  lua_CFunction function;
};

// Sets the entries into the method table at `methods_index`, in order.
template <std::size_t N>
void register_method_table(lua_State* L, int methods_index, const method_entry_t (&entries)[N]) {
  for (const method_entry_t& entry : entries) {
    lua_pushcclosure(L, entry.function, 0);
    lua_setfield(L, methods_index, entry.name);
  }
}

}  // namespace velmora::lua
