// The staff-roll, build, login, skip and server-query functions of the script API: the
// bodies that replace their stubs in the package.
#pragma once

#include "script/script_api_entry.h"

ScriptApiList SystemQueryBodies();
