/*
 * Converts Lua numbers for the method templates by forwarding to script_binding.
 */
#include "script/lua_method.h"

#include "script/script_binding.h"

namespace velmora::lua {

std::int32_t saturate_to_int32(double value) { return script_binding::SaturateToInt32(value); }

}  // namespace velmora::lua
