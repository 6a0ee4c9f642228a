/*
 * Gathers the skill and status families behind a single start-up call. The effect numbers and
 * creators stay in each family's own source, so this code knows only the registration functions. A
 * new family needs its header included and its call added to the list; until then its numbers are
 * not entered by this route.
 */
#include "effects/skill_registry.h"

#include "effects/condition_clouds.h"
#include "effects/cone_hits.h"
#include "effects/dark_magic.h"
#include "effects/drain.h"
#include "effects/element_hits.h"
#include "effects/explosion.h"
#include "effects/fire_storm.h"
#include "effects/flare_burst.h"
#include "effects/ground_effects.h"
#include "effects/ice_needle_line.h"
#include "effects/knife_skills.h"
#include "effects/lightning_skills.h"
#include "effects/markers.h"
#include "effects/molotov.h"
#include "effects/ring_aura.h"
#include "effects/status_changes.h"
#include "effects/sword_finishers.h"
#include "effects/thrust_hits.h"
#include "effects/upper_hits.h"
#include "effects/weapon_slash.h"
#include "effects/whirl_hits.h"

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
  RegisterConditionCloudEffects();
  RegisterFireStormEffects();
  RegisterExplosionEffects();
  RegisterIceNeedleLineEffects();
  RegisterDarkMagicEffects();
  RegisterSwordFinisherEffects();
  RegisterKnifeSkillEffects();
  RegisterDrainEffects();
  // Enters 2505, 20050 to 20052, 20140, 20141 and 20300, which share three builders and hand
  // nothing back.
  RegisterRingAuraEffects();
  RegisterStatusChangeEffects();
  RegisterGroundEffects();
}

}  // namespace efEffect
