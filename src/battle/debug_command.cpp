/*
 * Polls the keyboard once per advance and turns a typed word, or Escape where it is allowed, into
 * a change of the battle. It acts only while the overlay input flag is set. Ending the battle
 * clears that flag, releases the system with a result and then removes this object.
 */
#include "battle/debug_command.h"

#include "battle/battle_system.h"
#include "core/audio/sound_cache.h"
#include "core/input/di_application.h"
#include "core/window_procedure.h"
#include "framework/debug.h"
#include "platform/input/key_codes.h"

namespace velmora::battle {

bool g_omni = false;

namespace {

// DirectInput sets the high bit of a key's byte while the key is down.
bool held(int key) { return g_diApp && (g_diApp->keys[key] & 0x80) != 0; }
bool held_before(int key) { return g_diApp && (g_diApp->prevKeys[key] & 0x80) != 0; }

}  // namespace

void debug_command_t::advance(const advancer::advance_context_t& context_in) {
  auto& context = const_cast<advancer::advance_context_t&>(context_in);
  if (!(context.flags & advancer::advance_context_t::kOverlayInput)) return;
  std::int32_t result = -3;
  if (debug_t::unlock_allowed() && held(DIK_APPS)) {
    if (CheckTypedText("omni")) {
      // Clearing the flag marks the input as used for whoever reads this context next; the
      // const_cast above is what allows it.
      context.flags &= static_cast<std::uint8_t>(~advancer::advance_context_t::kOverlayInput);
      g_omni = !g_omni;
      sound::play(g_omni ? "se001" : "se002", 1.0f, 0.0f);
      return;
    }
    if (CheckTypedText("dear")) {
      // The gauge only: the party's best dear power is a saved record and stays as it is.
      system.dear_value = 100;
      system.update_dear_drawer(100);
      sound::play("ef802", 1.0f, 0.0f);
    }
    if (CheckTypedText("win")) {
      system.units()->defeat_enemies();
      result = 1;
    } else if (CheckTypedText("lose")) {
      result = -1;
    } else if (CheckTypedText("esc")) {
      result = 0;
    } else {
      return;
    }
  } else {
    // Only the first frame of a press counts, so a held Escape does not fire again.
    if (!escape || !held(DIK_ESCAPE) || held_before(DIK_ESCAPE)) return;
    result = 0;
  }
  context.flags &= static_cast<std::uint8_t>(~advancer::advance_context_t::kOverlayInput);
  sound::play("se001", 1.0f, 0.0f);
  system.release(result);
  suicide();
}

}  // namespace velmora::battle
