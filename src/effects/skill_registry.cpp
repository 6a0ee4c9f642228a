#include "effects/skill_registry.h"

#include "effects/markers.h"

namespace efEffect {

void RegisterSkillEffects() {
  // One line per family.
  RegisterMarkerEffects();
}

}  // namespace efEffect
