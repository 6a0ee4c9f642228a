#include "script/script_user_types.h"

#include <bit>

#include "script/script_api_families.h"

namespace {

constexpr const char* kIconInfo = "USERICONINF";

// The runtime's own getter takes any user data as self; a "BOOL" box handed to it would be
// read past its four bytes, so self must carry the class's metatable.
UserIconInfo* SelfOrRaise(lua_State* L, const char* message) {
  tolua_Error e;
  if (!tolua_isusertype(L, 1, kIconInfo, 0, &e)) tolua_error(L, message, nullptr);
  auto* self = static_cast<UserIconInfo*>(tolua_tousertype(L, 1, nullptr));
  if (!self) tolua_error(L, message, nullptr);
  return self;
}

template <script_binding::FixedName Name>
using SelfError = script_binding::Joined<"invalid 'self' in accessing variable '", Name, "'">;

template <std::int32_t UserIconInfo::*Field, script_binding::FixedName Name>
int GetIconInfo(lua_State* L) {
  UserIconInfo* self = SelfOrRaise(L, SelfError<Name>::value.data());
  tolua_pushnumber(L, self->*Field);
  return 1;
}

template <std::int32_t UserIconInfo::*Field, script_binding::FixedName Name>
int SetIconInfo(lua_State* L) {
  UserIconInfo* self = SelfOrRaise(L, SelfError<Name>::value.data());
  tolua_Error e;
  if (!tolua_isnumber(L, 2, 0, &e)) tolua_error(L, "#vinvalid type in variable assignment.", &e);
  self->*Field = script_binding::TruncateToInt32(tolua_tonumber(L, 2, 0));
  return 0;
}

int CollectIconInfo(lua_State* L) {
  delete static_cast<UserIconInfo*>(tolua_tousertype(L, 1, nullptr));
  return 0;
}

int GetQuietNaN(lua_State* L) {
  tolua_pushnumber(L, ScriptQuietNaN());
  return 1;
}

constexpr ScriptApiEntry kIconInfoClass[] = {
    Class(kIconInfo, &CollectIconInfo),
    ClassVariable("div_x", &GetIconInfo<&UserIconInfo::div_x, "div_x">,
                  &SetIconInfo<&UserIconInfo::div_x, "div_x">),
    ClassVariable("div_y", &GetIconInfo<&UserIconInfo::div_y, "div_y">,
                  &SetIconInfo<&UserIconInfo::div_y, "div_y">),
    ClassVariable("size", &GetIconInfo<&UserIconInfo::size, "size">,
                  &SetIconInfo<&UserIconInfo::size, "size">),
    ClassEnd(),
};

constexpr ScriptApiEntry kQuietNaN[] = {ReadOnlyVariable("QuietNaN", &GetQuietNaN)};

}  // namespace

double ScriptQuietNaN() { return std::bit_cast<double>(std::uint64_t{0x7FF8000000000000}); }

ScriptApiList UserIconClassApi() { return kIconInfoClass; }
ScriptApiList QuietNaNApi() { return kQuietNaN; }
