// The effect numbers the spell library serves, entered in the dispatcher's table at start-up
// (and by the tests' effect harness). Each later family adds its entries here.
#pragma once

#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// Enters every creator of the library in the dispatcher's table (again: no change).
void RegisterSpellEffects();

// Creators by request, as the table calls them.
CEffect* CreatePopup11004(const EffectRequest& request);
CEffect* CreatePopup11005(const EffectRequest& request);
CEffect* CreatePopup11006(const EffectRequest& request);
CEffect* CreatePopup11007(const EffectRequest& request);
CEffect* CreateMagicSquare12000(const EffectRequest& request);
CEffect* CreateSmokePuffs13762(const EffectRequest& request);
CEffect* CreateSmoke13763(const EffectRequest& request);

}  // namespace efEffect
