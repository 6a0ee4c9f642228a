/*
 * Answers the scenario's input queries from the key, mouse and pad state held by the shared input
 * object. Queries about assigned functions look up a key or button number first and then go
 * through the plain key and pad queries. With no input object the answer is false or zero, or a
 * built-in time for the two repeat settings.
 */
#include "scenario/reader_keys.h"

#include "core/input/di_application.h"
#include "core/input_assignment.h"
#include "platform/input/key_codes.h"

namespace {

bool PadHeldIn(const DIPadState& state, int button) {
  return button >= 0 && button < 128 && (state.js.rgbButtons[button] & 0x80) != 0;
}

}  // namespace

bool KeyHeld(unsigned key) { return g_diApp && key < 256 && (g_diApp->keys[key] & 0x80) != 0; }
bool KeyTriggered(unsigned key) { return g_diApp && key < 256 && g_diApp->IsKeyTriggered(key); }

bool MouseHeld(int button) { return g_diApp && button >= 0 && button < 8 && g_diApp->mouse.buttons[button] != 0; }
// MouseHeld goes first because its null and range checks also cover the prevMouse index.
bool MouseTriggered(int button) {
  return MouseHeld(button) && g_diApp->prevMouse.buttons[button] == 0;
}

bool PadButtonHeld(int button) { return g_diApp && g_diApp->pad && PadHeldIn(g_diApp->padState, button); }
bool PadButtonTriggered(int button) {
  return g_diApp && button >= 0 && button < 128 && g_diApp->IsPadButtonTriggered(static_cast<unsigned>(button));
}

// An assignment of 0 or less counts as no key, whereas pad button 0 is accepted as a real button.
bool FunctionKeyTriggered(int function) {
  const std::int32_t key = GetKeyAssignment(function);
  return key > 0 && KeyTriggered(static_cast<unsigned>(key));
}
bool FunctionPadTriggered(int function) { return PadButtonTriggered(GetPadButtonAssignment(function)); }
bool FunctionPadHeld(int function) { return PadButtonHeld(GetPadButtonAssignment(function)); }

bool PadAxisBeyond(bool yAxis, int percent) {
  if (!g_diApp || !g_diApp->pad) return false;
  const long value = yAxis ? g_diApp->padState.js.lY : g_diApp->padState.js.lX;
  const long range = percent < 0 ? g_diApp->axisMinimum : g_diApp->axisMaximum;
  // With a minimum of -1000 and percent -50 the limit is -500 and the stick must be at or below
  // it; with a maximum of 1000 and percent 50 it must reach 500.
  const long limit = range * (percent < 0 ? -percent : percent) / 100;
  return percent < 0 ? value <= limit : value >= limit;
}

bool IsDownNewlyPressed() { return KeyTriggered(DIK_DOWN) || KeyTriggered(DIK_NUMPAD2); }

std::int32_t WheelMovement() { return g_diApp ? g_diApp->mouse.wheel : 0; }
std::int32_t WheelThreshold() { return g_diApp ? g_diApp->wheelThreshold : 0; }
std::int32_t WheelResidual() { return g_diApp ? g_diApp->wheelStep : 0; }

double RepeatDelay() { return g_diApp ? g_diApp->repeatDelay : 0.25; }
double RepeatInterval() { return g_diApp ? g_diApp->repeatInterval : 0.05; }
