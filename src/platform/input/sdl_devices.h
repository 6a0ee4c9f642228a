// The SDL-backed keyboard and game pads, and the instance GUIDs that name the pads.
// Internal to the SDL input backend.
#pragma once

#include <memory>

#include "platform/input/sdl_device_base.h"

namespace platform::input {

std::unique_ptr<Device> MakeSdlKeyboard();
// The pad at SDL device index, or null when it cannot be opened.
std::unique_ptr<Device> MakeSdlPad(int device_index);

// The instance GUID of the joystick at device index: its SDL GUID, made distinct for
// identical pads by their order among each other.
GUID PadInstanceGuid(int device_index);
// The description the enumeration reports for the joystick at device index.
DIDEVICEINSTANCEA PadInstance(int device_index);

}  // namespace platform::input

namespace platform::input {

// A game controller's buttons in the order the pad reports them (A, B, X, Y, shoulders,
// back, start, stick presses, guide, misc, paddles, touchpad); its d-pad is POV 0 and
// its axes are X, Y (left stick), Z (left trigger up, right trigger down), Rx, Ry
// (right stick).
constexpr int kControllerButtonCount = 17;
// The SDL controller button of pad button b, or -1.
int ControllerButtonOfPadButton(int b);

}  // namespace platform::input
