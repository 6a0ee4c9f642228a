#include "effects/skill_registry.h"

#include "effects/markers.h"
#include "effects/thrust_hits.h"
#include "effects/upper_hits.h"
#include "effects/whirl_hits.h"

namespace efEffect {

void RegisterSkillEffects() {
  // One line per family.
  RegisterMarkerEffects();
  RegisterThrustHitEffects();
  RegisterUpperHitEffects();
  RegisterWhirlHitEffects();
}

}  // namespace efEffect
