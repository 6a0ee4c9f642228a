// One plain value handed to or taken back from a Lua call: nil, a boolean, a number or a
// CP932 string. Tables, functions, user data and threads cross the boundary as nil.
#pragma once

#include <string>
#include <vector>

struct ScriptValue {
  // Lua's own type tags; every other tag counts as nil.
  enum Type : int { Nil = 0, Boolean = 1, Number = 3, String = 4 };

  ScriptValue() = default;
  // A C string gives a string value (a null pointer gives nil).
  ScriptValue(const char* text) {  // NOLINT: the call sites read better with plain texts
    if (text) {
      type = String;
      this->text = text;
    }
  }
  static ScriptValue FromBool(bool b) {
    ScriptValue v;
    v.type = Boolean;
    v.value.boolean = b;
    return v;
  }
  static ScriptValue FromNumber(double n) {
    ScriptValue v;
    v.type = Number;
    v.value.number = n;
    return v;
  }

  int type = Nil;
  // Only the member that matches the type is meaningful.
  union Storage {
    bool boolean;
    double number;
  } value{.number = 0.0};
  std::string text;
};

using ScriptValues = std::vector<ScriptValue>;
