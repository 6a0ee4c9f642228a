// The reader's input of this frame as the scenario reads it from the input object: keys,
// mouse buttons, pad buttons and the keys and buttons assigned to input functions. Every
// query answers false while no input object exists.
#pragma once

#include <cstdint>

bool KeyHeld(unsigned key);
bool KeyTriggered(unsigned key);
// Mouse button 0 left, 1 right: down now, up at the previous poll.
bool MouseTriggered(int button);
bool MouseHeld(int button);
bool PadButtonHeld(int button);
bool PadButtonTriggered(int button);
// The key assigned to input function `function` newly pressed; its pad button newly
// pressed or held.
bool FunctionKeyTriggered(int function);
bool FunctionPadTriggered(int function);
bool FunctionPadHeld(int function);
// The pad's stick beyond `percent` of its range (x or y; negative percent: the low side).
bool PadAxisBeyond(bool yAxis, int percent);
// Down arrow or numpad 2 newly pressed.
bool IsDownNewlyPressed();
// The input's first key-repeat delay and repeat interval (seconds).
double RepeatDelay();
double RepeatInterval();
// The wheel movement of this frame.
std::int32_t WheelMovement();
// Half a wheel notch (0 without a wheel) and the accumulator's reset value.
std::int32_t WheelThreshold();
std::int32_t WheelResidual();
