// The effect numbers the skill and status library serves, entered in the dispatcher's table
// at start-up (and by the tests' effect harness), with the smoke marker as the dispatcher's
// fallback. Each family enters its own rows through its RegisterXxxEffects; this calls them.
#pragma once

namespace efEffect {

// Enters every family's creators (again: no change).
void RegisterSkillEffects();

}  // namespace efEffect
