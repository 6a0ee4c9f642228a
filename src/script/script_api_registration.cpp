#include "script/script_api_registration.h"

// The binding package is opened here once it exists; until then a state carries only the
// standard libraries and the host's own additions.
void RegisterScriptApi(lua_State* state) {}
