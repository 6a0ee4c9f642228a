// Small helpers of the engine-to-Lua glue: strings that outlive the text they came from,
// and bindings made once per Lua state.
#pragma once

#include <lua.hpp>

#include <string_view>

namespace velmora::lua {

// Copies `text` into the next of 32 process-wide slots and returns that copy, valid until
// 32 further non-empty texts have passed through; an empty text gives a shared "".
const char* pooled_c_str(std::string_view text);

// Runs `action` once per state: the global `key` holds a marker once it has run. A null
// state does nothing; the stack top is restored in every case.
void call_once_per_state(lua_State* state, const char* key, void (*action)(lua_State*));

}  // namespace velmora::lua
