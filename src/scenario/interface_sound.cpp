/*
 * Plays an interface sound and remembers its name until another replaces it or it is forgotten;
 * null is remembered as empty.
 */
#include "scenario/interface_sound.h"

#include "core/audio/sound_cache.h"

namespace {
std::string& Last() {
  static std::string name;
  return name;
}
}  // namespace

void PlayInterfaceSound(const char* name) {
  Last() = name ? name : "";
  velmora::sound::play(name, 1.0f, 0.0f);
}
const std::string& LastInterfaceSound() { return Last(); }
void ForgetInterfaceSound() { Last().clear(); }
