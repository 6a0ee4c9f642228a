#include "effects/skill_registry.h"

#include "effects/cone_hits.h"
#include "effects/lightning_skills.h"
#include "effects/element_hits.h"
#include "effects/flare_burst.h"
#include "effects/ground_effects.h"
#include "effects/markers.h"
#include "effects/molotov.h"
#include "effects/thrust_hits.h"
#include "effects/upper_hits.h"
#include "effects/whirl_hits.h"
#include "effects/weapon_slash.h"

namespace efEffect {

void RegisterSkillEffects() {
  // One line per family.
  RegisterMarkerEffects();
  RegisterThrustHitEffects();
  RegisterUpperHitEffects();
  RegisterWhirlHitEffects();
  RegisterConeHitEffects();
  RegisterLightningSkillEffects();
  RegisterMolotovEffects();
  RegisterWeaponSlashEffects();
  RegisterFlareBurstEffects();
  RegisterElementHitEffects();
  RegisterGroundEffects();
}

}  // namespace efEffect
