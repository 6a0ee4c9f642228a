// Between SDL scancodes (key positions) and the key codes of the input object's key
// state. Internal to the SDL input backend.
#pragma once

namespace platform::input {

// The key code of an SDL scancode, 0 for keys without one.
int KeyCodeOfScancode(int scancode);
// The SDL scancode of a key code, 0 (unknown) for codes without one.
int ScancodeOfKeyCode(int code);

}  // namespace platform::input
