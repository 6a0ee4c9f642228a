// The screen disguise: while one is active the game is paused behind it and it sees the
// main window's messages first. The notepad and task-tray disguises come with the front
// end (later); until then F1 toggles the plain black screen.
#pragma once

#include "core/screen_disguise.h"

// The active disguise (null when none) and the most recently created one.
extern TDISGUISE* g_activeDisguise;
extern TDISGUISE* g_lastDisguise;

// Removes the active disguise when it allows it, else creates one; true when a disguise
// is active afterwards.
bool ToggleDisguise();
