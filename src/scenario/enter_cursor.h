// The enter cursor: the small animated sprite "dibo" that marks a page waiting for the
// reader and shows, through its mode animations, whether auto or skip mode runs. Without
// the sprite a bobbing "▼" glyph stands in.
#pragma once

#include "platform/win_types.h"

// Sets the cursor flags to 3; creates the sprite at the current window's anchor 0 unless
// the cursor is disabled, goes without a sprite or the file is missing. False when the
// sprite could not be created.
bool CreateEnterCursor();
void DeleteEnterCursor();
// Creates the sprite when there is none and the cursor flags allow it, keeping the mark shown
// when it was.
void EnsureEnterCursor();
// Each frame from the draw: creates or deletes the sprite as the settings ask, places it,
// or draws the glyph.
void PlaceEnterCursor();
void SetEnterCursorVisible(bool visible);
// The mode animations (only while the sprite exists and is visible).
void ShowModeOn();
void ShowModeOff();
// Where the text of the page ends, for a cursor that follows the text.
POINT GetEnterCursorPosition();
// Forgets that "dibo" was looked up (tests that change the data folder).
void ForgetEnterCursorFile();
