// The two user types of the script API package and the package's read-only variable:
// "BOOL", a boxed 32-bit integer that Lua owns and frees without a collector of its own;
// "USERICONINF", the icon sheet's division counts and cell size with read-write variables,
// deleted by its class's collector; and "QuietNaN".
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

#include "script/script_binding.h"

struct ScriptBool {
  std::int32_t value = 0;
};

struct UserIconInfo {
  std::int32_t div_x = 0;
  std::int32_t div_y = 0;
  std::int32_t size = 0;
};

// The quiet NaN of "QuietNaN" and "NaN" (bits 0x7FF8000000000000).
double ScriptQuietNaN();

namespace script_binding {

// The runtime frees a type without a collector with free(), so the box comes from malloc.
template <>
struct UserTypeTraits<ScriptBool> {
  static constexpr const char* name = "BOOL";
  static void* Allocate(const ScriptBool& v) {
    void* p = std::malloc(sizeof(std::int32_t));
    if (p) *static_cast<std::int32_t*>(p) = v.value;
    return p;
  }
};

template <>
struct UserTypeTraits<UserIconInfo> {
  static constexpr const char* name = "USERICONINF";
  static void* Allocate(const UserIconInfo& v) { return new (std::nothrow) UserIconInfo(v); }
};

}  // namespace script_binding
