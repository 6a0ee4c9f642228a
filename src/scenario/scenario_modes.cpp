#include "scenario/scenario_modes.h"

#include "core/process.h"
#include "scenario/system_flags.h"

std::int32_t SkipModeFlag = 0;
std::int32_t AutoModeFlag = 0;
std::uint8_t SystemMenuAllowed = 1;

namespace {
// The scenario may take the player's mode commands only while its script runs alone.
bool ScenarioOnTop() { return IsTopProcess("Script") && !FindProcess("SystemMenu"); }
}  // namespace

void ToggleSkipMode() { SkipModeFlag = SkipModeFlag ? 0 : 1; }
void ToggleAutoMode() { AutoModeFlag = AutoModeFlag ? 0 : 1; }

// There is no backlog view yet.
bool OpenBacklog() { return false; }

bool CanToggleAutoMode() { return ScenarioOnTop() && !GetSystemFlag(kSystemFlagPlayerInputOff); }
bool CanToggleSkipMode() {
  return ScenarioOnTop() && !GetSystemFlag(kSystemFlagSkippingBlocked) && !GetSystemFlag(kSystemFlagPlayerInputOff);
}
bool CanOpenBacklog() { return ScenarioOnTop() && !GetSystemFlag(kSystemFlagBacklogBlocked); }
