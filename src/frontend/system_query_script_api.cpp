#include "frontend/system_query_script_api.h"

#include <string>

#include "core/log.h"
#include "core/settings.h"
#include "frontend/title/staff_roll.h"
#include "platform/cp932.h"
#include "script/script_binding.h"
#include "script/script_vars.h"

namespace {

using S = const char*;

bool BeginStaffroll(S name, bool black) { return BeginStaffRoll(name, black); }

// This build's type is "release".
bool CheckTypeName(S text) { return Cp932CompareNoCase(text ? text : "", "release") == 0; }

bool IsSkipBattle() { return GetScriptVar("CompleteFlag") != 0 && g_Settings.SkipBtlTrain != 0; }
bool IsSkipTrain() { return GetScriptVar("CompleteFlag") != 0 && g_Settings.SkipBtlTrain == 2; }

constexpr ScriptApiEntry kBodies[] = {
    Function<"_BeginStaffroll", &BeginStaffroll>(),
    Function<"CheckTypeName", &CheckTypeName>(),
    Function<"IsSkipBattle", &IsSkipBattle>(),
    Function<"IsSkipTrain", &IsSkipTrain>(),
};

}  // namespace

ScriptApiList SystemQueryBodies() { return kBodies; }
