// The notice shown at start-up when the previous run did not end normally.
#pragma once

#include "platform/win_types.h"

// Shows the notice (text of "emergency.txt"): 1 = start the game (the crash marker is
// cleared), 2 = return to the desktop (the marker stays).
int ShowCrashNotice();

// Opens the support mail with the log (owner may be null).
void SendSupportMail(HWND owner);
