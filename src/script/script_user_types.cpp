#include "script/script_user_types.h"

#include <bit>

#include "script/script_api_families.h"

namespace {

constexpr const char* kIconInfo = "USERICONINF";

// The runtime's own getter takes any user data of the class as self, and its collector may be
// reached by indexing a box: self must be a box the engine made and Lua still owns, or another
// library's user data (an io file) or a freed object would be read as the icon's counts.
UserIconInfo* SelfOrRaise(lua_State* L, const char* message) {
  auto* self = static_cast<UserIconInfo*>(script_binding::OwnedBox(L, 1, kIconInfo));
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

// The runtime calls it when the box is collected; a script can call it too (it is a field of
// the class's metatable). The object is freed once, the first time, and the box is then dead.
int CollectIconInfo(lua_State* L) {
  auto* self = static_cast<UserIconInfo*>(script_binding::OwnedBox(L, 1, kIconInfo));
  if (self && script_binding::DisownBox(L, 1, kIconInfo)) delete self;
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
