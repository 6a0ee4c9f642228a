// What the SDL input backend learns from the event stream: the key state by key code,
// the mouse buttons, which window has the focus, and the raw mouse packets waiting to
// be read through WM_INPUT. Real and scripted events take the same way, an SDL event
// watch, so both reach the devices alike. Internal to the SDL input backend.
#pragma once

#include <SDL2/SDL_joystick.h>

#include "platform/input/input_types.h"

namespace platform::input {

// Counted: the watch stays installed while any user needs it.
void StartEventTracking();
void StopEventTracking();

// The keyboard as the game should see it at this read: the key changes since the last read
// taken in the order they came, as many as one read can show (a tap within a frame is seen
// down once; a further change of the same key, or a press after that tap, waits for the
// following reads).
void CopyKeyState(BYTE keys[256]);
// Bit 15 set while the button (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1/2) is down.
SHORT MouseButtonState(int virtual_key);

// Whether the pad's button was pressed since the last call for it (the press is taken); a
// game controller's buttons are counted from kControllerButtonBase.
constexpr int kControllerButtonBase = 1000;
bool TakePadPress(SDL_JoystickID pad, int button);

// True until the first focus event; then true only for the focused window.
bool IsWindowFocused(HWND window);
// Grows each time the focus leaves the game's windows.
unsigned FocusLossCount();

// Raw mouse packets go to the window (null: none are made).
void SetRawMouseTarget(HWND window);
UINT ReadRawMousePacket(LPARAM handle, void* data, UINT* size);

}  // namespace platform::input
