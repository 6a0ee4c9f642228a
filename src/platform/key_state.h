// The keyboard state that window messages imply: a key counts as down from the moment
// its key-down message is taken from the queue until its key-up is taken, as the
// accelerator tables and the menu keys expect. Also tracks whether Alt was pressed and
// released with no other key in between (that alone opens the menu bar).
#pragma once

#include "platform/messages.h"
#include "platform/win_types.h"

// 0x8000 set while the virtual key is down.
SHORT GetKeyState(int virtual_key);
SHORT GetAsyncKeyState(int virtual_key);

namespace platform {
// Called for every key message taken from the queue.
void NoteKeyMessage(const MSG& msg);
// True once after an Alt release that followed an Alt press with no other key between.
bool TakeAltTappedAlone();
// The Alt press under way no longer counts as a tap (it closed a menu).
void ForgetAltTap();
// Every key up (tests, focus loss).
void ResetKeyState();
}  // namespace platform
