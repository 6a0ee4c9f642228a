// One entry of the script API package: a function, a constant, a read-only variable, or
// a class with its variables. The package is a list of such entries, registered in order,
// so that the order itself is data that can be listed and checked.
#pragma once

#include <lua.hpp>

#include <span>

struct ScriptApiEntry {
  enum Kind {
    kFunction,       // function: the binding
    kConstant,       // value
    kVariable,       // function: the getter, setter: null for read-only
    kClass,          // function: the collector; opens the class's module
    kClassVariable,  // function: the getter, setter: the setter
    kClassEnd,       // closes the class's module
  };

  Kind kind;
  const char* name;
  lua_CFunction function = nullptr;
  lua_CFunction setter = nullptr;
  double value = 0;

  static constexpr ScriptApiEntry MakeFunction(const char* name, lua_CFunction f) {
    return {kFunction, name, f, nullptr, 0};
  }
};

using ScriptApiList = std::span<const ScriptApiEntry>;

constexpr ScriptApiEntry Constant(const char* name, double value) {
  return {ScriptApiEntry::kConstant, name, nullptr, nullptr, value};
}

constexpr ScriptApiEntry ReadOnlyVariable(const char* name, lua_CFunction getter) {
  return {ScriptApiEntry::kVariable, name, getter, nullptr, 0};
}

constexpr ScriptApiEntry Class(const char* name, lua_CFunction collector) {
  return {ScriptApiEntry::kClass, name, collector, nullptr, 0};
}

constexpr ScriptApiEntry ClassVariable(const char* name, lua_CFunction getter, lua_CFunction setter) {
  return {ScriptApiEntry::kClassVariable, name, getter, setter, 0};
}

constexpr ScriptApiEntry ClassEnd() { return {ScriptApiEntry::kClassEnd, "", nullptr, nullptr, 0}; }
