// Scripted input: events made to look like the real devices' and sent the way theirs
// come (SDL's event queue for keyboard, mouse and focus; SDL's virtual game controller
// for the pad), so a scripted run goes through the same code as a person playing.
#pragma once

#include "platform/input/input_types.h"

namespace platform::input {

// Attaches the scripted pad (a virtual game controller); false when SDL has no
// joystick support. Attach before the input devices look for pads.
bool AttachScriptedPad();
void DetachScriptedPad();

void InjectKey(HWND window, int code, bool down);
void InjectMouseMove(HWND window, int dx, int dy);
// Button 0 left, 1 right, 2 middle, 3 and 4 the extra buttons.
void InjectMouseButton(HWND window, int button, bool down);
void InjectMouseWheel(HWND window, int notches);
void InjectFocus(HWND window, bool gained);
// Buttons in the pad's order (0 … kScriptedPadButtons - 1).
constexpr int kScriptedPadButtons = 17;
void InjectPadButton(int button, bool down);
// X, Y, Z, Rx or Ry in -1000 … 1000.
void InjectPadAxis(PadAxis axis, int value);
// Hundredths of a degree clockwise from up (rounded to the nearest eighth), or
// 0xFFFFFFFF for centred.
void InjectPadPov(DWORD pov);

}  // namespace platform::input
