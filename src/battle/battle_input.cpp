/*
 * Reads the battle's decide and cancel keys from the keyboard state in g_diApp; without that
 * object no key counts as held.
 */
#include "battle/battle_input.h"

#include "core/input/di_application.h"
#include "platform/input/key_codes.h"

namespace velmora::battle {

namespace {

// DirectInput sets the high bit, 0x80, of a key's byte while the key is down.
bool held(int key) { return g_diApp && (g_diApp->keys[key] & 0x80) != 0; }

}  // namespace

bool is_decide_input() { return held(DIK_RETURN) || held(DIK_SPACE) || held(DIK_NUMPADENTER); }
bool is_cancel_input() { return held(DIK_ESCAPE) || held(DIK_BACK); }

}  // namespace velmora::battle
