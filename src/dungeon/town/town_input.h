// What the town menus read of this frame's input beside the text-list menus' own step: keys,
// mouse and pad buttons pressed this frame or firing by key repeat, the confirm input, and
// the rule that a click must lie in the active game window; and their interface sounds.
#pragma once

// DirectInput key codes the town menus test.
constexpr int kTownKeyEnter = 28, kTownKeyPadEnter = 156, kTownKeyTab = 15, kTownKeyLeftShift = 42,
              kTownKeyRightShift = 54, kTownKeyUp = 200, kTownKeyDown = 208;

bool TownKeyTriggered(int key);
bool TownKeyHeld(int key);
bool TownKeyFiring(int key);
bool TownMouseTriggered(int button);
bool TownMouseFiring(int button);
bool TownPadTriggered(int button);
bool TownPadFiring(int button);
bool TownShiftHeld();
// Left mouse button, Enter, keypad Enter, pad button 0 or 3 pressed this frame.
bool TownConfirmPressed();
// False when the left button went down this frame while the game window is not active or
// the pointer lies outside its client area: such a click answers nothing.
bool TownClickAllowed();
// The stick pushed up (dy < 0) or down this frame past the dead zone from inside it.
bool TownStickPushed(int dy);
// "se001", "se002" … once at the sound-effect volume.
void PlayTownSound(const char* name);
