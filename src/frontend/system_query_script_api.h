// The staff-roll, build and skip functions of the script API: the bodies that replace their
// stubs in the package (the login and server queries are the online functions').
#pragma once

#include "script/script_api_entry.h"

ScriptApiList SystemQueryBodies();
