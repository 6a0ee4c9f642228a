// The conventions every script API binding follows, as one template that turns an engine
// function into a Lua C function: arguments are checked in declaration order with the
// binding runtime's checks, a failed check raises the binding's own message, arguments
// are converted, the engine function runs, and its result is pushed.
//
//   Function<"GetVar", &GetVarBody>()         a binding of an engine function
//   Stub<"DUN_SetParam", void(int, int)>()    checks only; answers the result type's default
//   Overload<"X", &Second, previous>()        hands a call its check rejects to `previous`
//
// Parameter types of bound functions:
//   int          a number (or numeric string), truncated toward zero to 32 bits
//   SaturatedInt a number, truncated toward zero and held to the 32-bit range; NaN is 0
//   float/double a number (or numeric string)
//   bool         a boolean or nil (nil is false)
//   const char*  a string, a number or nil; never null: nil arrives as ""
//   NilableText  the same, keeping nil apart as a null pointer
//   std::optional<T>  a parameter declared with a default: it may be left out (nullopt)
// Result types: void, int, float, double, bool, const char* (null pushes nil), std::string,
// std::optional<T> (nullopt pushes nil) and the user types of script_user_types.h.
//
// Lua errors unwind by longjmp, so nothing with a destructor lives on the binding's frame
// while a check can raise; the engine function runs after every check has passed.
// Exceptions never cross into Lua: one that escapes the engine function is logged and the
// binding returns no results.
#pragma once

#include <tolua++.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "script/script_api_entry.h"
#include "script/script_watchdog.h"

namespace script_binding {

// A binding's Lua name as a template argument.
template <std::size_t N>
struct FixedName {
  char text[N]{};
  constexpr FixedName(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  static constexpr std::size_t size = N - 1;
};

// An integer argument that saturates: a number beyond the 32-bit range gives the nearest
// end of it, and NaN gives 0.
struct SaturatedInt {
  int value;
  operator int() const { return value; }
};

// A string argument that keeps nil apart from the empty string (text is null for nil).
struct NilableText {
  const char* text = nullptr;
  bool IsNil() const { return text == nullptr; }
};

// The number as the engine's integer: truncated toward zero; NaN and values outside the
// 32-bit range give INT32_MIN, the result x86's conversion gives (no undefined behaviour).
int TruncateToInt32(double value);
// Toward zero, held to the 32-bit range, NaN as 0.
int SaturateToInt32(double value);

// One log line for an exception that reached a binding.
void LogBindingException(const char* name, const char* what);

// Texts joined at compile time into one zero-terminated array.
template <FixedName... Parts>
struct Joined {
  static constexpr auto value = [] {
    std::array<char, (Parts.size + ... + 0) + 1> out{};
    std::size_t n = 0;
    ((std::copy_n(Parts.text, Parts.size, out.begin() + n), n += Parts.size), ...);
    return out;
  }();
};

// "#ferror in function 'NAME'.": the binding's own message for a failed argument check.
template <FixedName Name>
using ErrorText = Joined<"#ferror in function '", Name, "'.">;

// Raises the binding's message (its "#f" dropped) for the check `e` failed, followed by the
// argument in the words of Lua's own checks: "error in function '_wait'. bad argument #2
// (number expected, got nil)". An argument left out is "no value"; a surplus one expects
// "[no object]" (no argument there); a user type is named by its own name.
int RaiseArgumentError(lua_State* L, const char* message, const tolua_Error& e);

// ---- parameters -------------------------------------------------------------------------

template <class T>
struct Param;

template <>
struct Param<int> {
  static bool Check(lua_State* L, int i, int def, tolua_Error* e) { return tolua_isnumber(L, i, def, e); }
  static int Read(lua_State* L, int i) { return TruncateToInt32(tolua_tonumber(L, i, 0)); }
};

template <>
struct Param<SaturatedInt> {
  static bool Check(lua_State* L, int i, int def, tolua_Error* e) { return tolua_isnumber(L, i, def, e); }
  static SaturatedInt Read(lua_State* L, int i) { return {SaturateToInt32(tolua_tonumber(L, i, 0))}; }
};

template <>
struct Param<double> {
  static bool Check(lua_State* L, int i, int def, tolua_Error* e) { return tolua_isnumber(L, i, def, e); }
  static double Read(lua_State* L, int i) { return tolua_tonumber(L, i, 0); }
};

template <>
struct Param<float> {
  static bool Check(lua_State* L, int i, int def, tolua_Error* e) { return tolua_isnumber(L, i, def, e); }
  static float Read(lua_State* L, int i) { return static_cast<float>(tolua_tonumber(L, i, 0)); }
};

template <>
struct Param<bool> {
  static bool Check(lua_State* L, int i, int def, tolua_Error* e) { return tolua_isboolean(L, i, def, e); }
  static bool Read(lua_State* L, int i) { return tolua_toboolean(L, i, 0) != 0; }
};

template <>
struct Param<NilableText> {
  static bool Check(lua_State* L, int i, int def, tolua_Error* e) { return tolua_isstring(L, i, def, e); }
  static NilableText Read(lua_State* L, int i) { return {tolua_tostring(L, i, nullptr)}; }
};

template <>
struct Param<const char*> {
  static bool Check(lua_State* L, int i, int def, tolua_Error* e) { return tolua_isstring(L, i, def, e); }
  static const char* Read(lua_State* L, int i) {
    const char* s = tolua_tostring(L, i, nullptr);
    return s ? s : "";
  }
};

template <class T>
struct Param<std::optional<T>> {
  static bool Check(lua_State* L, int i, int, tolua_Error* e) { return Param<T>::Check(L, i, 1, e); }
  static std::optional<T> Read(lua_State* L, int i) {
    if (lua_gettop(L) < i) return std::nullopt;
    return Param<T>::Read(L, i);
  }
};

// ---- results ----------------------------------------------------------------------------

inline int Push(lua_State* L, int v) { tolua_pushnumber(L, v); return 1; }
inline int Push(lua_State* L, double v) { tolua_pushnumber(L, v); return 1; }
inline int Push(lua_State* L, float v) { tolua_pushnumber(L, v); return 1; }
inline int Push(lua_State* L, bool v) { tolua_pushboolean(L, v); return 1; }
inline int Push(lua_State* L, const char* v) { tolua_pushstring(L, v); return 1; }
inline int Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); return 1; }

// User types: a new heap object handed to Lua's collector. Traits<T> gives the type's name
// and allocates the copy in the way its collector frees it.
template <class T>
struct UserTypeTraits;

// The object of a box at `index` that the engine pushed as user type `type` and that Lua still
// owns: a full user data of a pointer's size whose metatable is the type's own and whose
// object the binding runtime holds for its collector under that type. Null for anything else:
// another library's user data (an io file), a box of another type, or one whose object was
// already freed (a script may call the type's collector through indexing the box).
void* OwnedBox(lua_State* state, int index, const char* type);
// Frees nothing: forgets the ownership of the object of an owned box, so that the collector
// does not run again for it and the box no longer passes OwnedBox. False when the box is not
// owned (the object is then not to be freed).
bool DisownBox(lua_State* state, int index, const char* type);

template <class T, class = decltype(UserTypeTraits<T>::name)>
int Push(lua_State* L, const T& v) {
  void* object = UserTypeTraits<T>::Allocate(v);
  if (!object) {
    lua_pushnil(L);
    return 1;
  }
  tolua_pushusertype(L, object, UserTypeTraits<T>::name);
  tolua_register_gc(L, lua_gettop(L));
  return 1;
}

template <class T>
int Push(lua_State* L, const std::optional<T>& v) {
  if (!v) {
    lua_pushnil(L);
    return 1;
  }
  return Push(L, *v);
}

// ---- the binding ------------------------------------------------------------------------

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<std::remove_cvref_t<A>...>;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};

template <class Args, std::size_t... I>
bool CheckArguments(lua_State* L, tolua_Error* e, std::index_sequence<I...>) {
  return (Param<std::tuple_element_t<I, Args>>::Check(L, static_cast<int>(I) + 1, 0, e) && ...) &&
         tolua_isnoobj(L, static_cast<int>(sizeof...(I)) + 1, e);
}

template <class Args, std::size_t... I>
Args ReadArguments([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
  return Args{Param<std::tuple_element_t<I, Args>>::Read(L, static_cast<int>(I) + 1)...};
}

template <auto Fn>
bool CheckFor(lua_State* L, tolua_Error* e) {
  using Args = typename Signature<decltype(Fn)>::Args;
  return CheckArguments<Args>(L, e, std::make_index_sequence<std::tuple_size_v<Args>>{});
}

// Converts, calls and pushes; only trivially destructible values live here, and the
// engine function's exceptions stop at this frame.
template <FixedName Name, auto Fn>
int CallAndPush(lua_State* L) {
  using S = Signature<decltype(Fn)>;
  using Args = typename S::Args;
  using R = typename S::Result;
  const Args args = ReadArguments<Args>(L, std::make_index_sequence<std::tuple_size_v<Args>>{});
  // The watchdog counts only a small part of an engine call's time (it may wait for a dialog).
  ScriptEngineCallBegin(L);
  if constexpr (std::is_void_v<R>) {
    try {
      std::apply(Fn, args);
    } catch (const std::exception& e) {
      LogBindingException(Name.text, e.what());
    } catch (...) {
      LogBindingException(Name.text, "unknown exception.");
    }
    ScriptEngineCallEnd();
    return 0;
  } else {
    std::optional<R> result;
    try {
      result.emplace(std::apply(Fn, args));
    } catch (const std::exception& e) {
      LogBindingException(Name.text, e.what());
    } catch (...) {
      LogBindingException(Name.text, "unknown exception.");
    }
    ScriptEngineCallEnd();
    return result ? Push(L, *result) : 0;
  }
}

template <FixedName Name, auto Fn>
int Binding(lua_State* L) {
  tolua_Error e;
  if (!CheckFor<Fn>(L, &e)) {
    return RaiseArgumentError(L, ErrorText<Name>::value.data(), e);
  }
  return CallAndPush<Name, Fn>(L);
}

// The later declaration of an overloaded name: a call its own check rejects goes to the
// earlier one, which raises the error when it rejects it too.
template <FixedName Name, auto Fn, lua_CFunction Previous>
int OverloadBinding(lua_State* L) {
  tolua_Error e;
  if (!CheckFor<Fn>(L, &e)) return Previous(L);
  return CallAndPush<Name, Fn>(L);
}

// The body of a binding whose engine side is not there yet: the result type's default
// (0, false, an empty string, nil for an optional).
template <class Sig>
struct Ignore;
template <class R, class... A>
struct Ignore<R(A...)> {
  static R Call(A...) {
    if constexpr (std::is_same_v<R, const char*>) {
      return "";
    } else if constexpr (!std::is_void_v<R>) {
      return R{};
    }
  }
};

}  // namespace script_binding

template <script_binding::FixedName Name, auto Fn>
constexpr ScriptApiEntry Function() {
  return ScriptApiEntry::MakeFunction(Name.text, &script_binding::Binding<Name, Fn>);
}

template <script_binding::FixedName Name, class Sig>
constexpr ScriptApiEntry Stub() {
  return Function<Name, &script_binding::Ignore<Sig>::Call>();
}

template <script_binding::FixedName Name, auto Fn, lua_CFunction Previous>
constexpr ScriptApiEntry Overload() {
  return ScriptApiEntry::MakeFunction(Name.text, &script_binding::OverloadBinding<Name, Fn, Previous>);
}
