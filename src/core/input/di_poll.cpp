// The poll: the devices' state becomes this poll's snapshot, the previous one is kept,
// the POV is folded into the stick, the second stick becomes virtual buttons, and the
// repeat timers advance.
#include <cmath>
#include <cstring>

#include "core/input/di_application.h"
#include "core/log.h"
#include "core/result_names.h"
#include "platform/result_codes.h"

namespace {

bool Tolerated(HRESULT hr) { return hr == DIERR_OTHERAPPHASPRIO || hr == DIERR_UNPLUGGED; }

// Up → 0; just pressed → first_fire; held → the next fire time, and once the clock has
// reached it, next_fire. Negative values mark the poll in which the input fires.
void StepTimer(double& timer, bool down, bool was_down, double clock, double first_fire, double next_fire) {
  if (!down) {
    timer = 0.0;
  } else if (!was_down) {
    timer = first_fire;
  } else {
    timer = std::fabs(timer);
    if (timer > 0.0 && clock >= timer) timer = next_fire;
  }
}

}  // namespace

HRESULT DIApplication::PollKeyboard() {
  std::memcpy(prevKeys, keys, sizeof keys);
  if (!keyboard) return S_OK;
  HRESULT hr = keyboard->Poll();
  if (FAILED(hr)) hr = keyboard->Acquire();
  if (SUCCEEDED(hr)) hr = keyboard->GetDeviceState(sizeof keys, keys);
  if (FAILED(hr)) std::memset(keys, 0, sizeof keys);
  return hr;
}

HRESULT DIApplication::PollPad() {
  prevPadState = padState;
  if (!pad) return S_OK;
  HRESULT hr = pad->Poll();
  if (FAILED(hr)) hr = pad->Acquire();
  if (SUCCEEDED(hr)) hr = pad->GetDeviceState(sizeof(DIJOYSTATE2), &padState.js);
  if (FAILED(hr)) {
    padState = DIPadState{};
    for (DWORD& pov : padState.js.rgdwPOV) pov = 0xFFFFFFFFu;
    return hr;
  }
  CombinePov();
  SetVirtualButtons();
  return S_OK;
}

void DIApplication::CombinePov() {
  const DIJOYSTATE2& js = padState.js;
  if (padCaps.dwPOVs == 0 || (js.rgdwPOV[0] & 0xFFFF) == 0xFFFF) {
    padState.povX = padState.povY = 0;
    padState.stickX = js.lX;
    padState.stickY = js.lY;
    return;
  }
  // Single precision, as the stored behaviour expects: a POV of 9000 gives exactly the
  // axis maximum.
  float angle = ((static_cast<float>(js.rgdwPOV[0]) / 100.0f + 270.0f) / 360.0f) * 2.0f * 3.1415927f;
  float c = std::cos(angle), s = std::sin(angle);
  auto radius = [&](float f) { return static_cast<float>(f < 0.0f ? -axisMinimum : axisMaximum); };
  padState.povX = static_cast<LONG>(radius(c) * c);
  padState.povY = static_cast<LONG>(radius(s) * s);
  LONG lo = axisMinimum * 33 / 100, hi = axisMaximum * 33 / 100;
  auto outside = [&](LONG v) { return v < lo || v > hi; };
  auto combine = [&](LONG axis, LONG pov) {
    if (!outside(axis)) return pov;
    return outside(pov) ? (axis + pov) / 2 : axis;
  };
  padState.stickX = combine(js.lX, padState.povX);
  padState.stickY = combine(js.lY, padState.povY);
}

void DIApplication::SetVirtualButtons() {
  BYTE* buttons = padState.js.rgbButtons;
  LONG raised = static_cast<LONG>(padCaps.dwButtons);
  for (LONG b = padRealButtons; b < raised && b < 128; ++b) buttons[b] = 0;
  if (raised <= padRealButtons) return;
  const DIJOYSTATE2& js = padState.js;
  const LONG axes[4] = {js.lZ, js.lRx, js.lRy, js.lRz};
  auto set = [&](LONG b) {
    if (b >= 0 && b < 128) buttons[b] = 0x80;
  };
  for (int i = 0; i < 4; ++i) {
    if (axes[i] < axisMinimum / 2) set(padRealButtons + 2 * i);
    if (axes[i] > axisMaximum / 2) set(padRealButtons + 2 * i + 1);
  }
}

void DIApplication::UpdateRepeatTimers() {
  const double first = -(repeatDelay + clock), next = -(repeatInterval + clock);
  auto step = [&](int index, bool down, bool was_down) {
    StepTimer(repeatTimers[index], down, was_down, clock, first, next);
  };
  for (int k = 0; k < 256; ++k) step(kRepeatKeyFirst + k, keys[k] & 0x80, prevKeys[k] & 0x80);
  for (int b = 0; b < 8; ++b) step(kRepeatMouseFirst + b, mouse.buttons[b] & 0x80, prevMouse.buttons[b] & 0x80);
  for (int b = 0; b < 128; ++b)
    step(kRepeatPadFirst + b, padState.js.rgbButtons[b] & 0x80, prevPadState.js.rgbButtons[b] & 0x80);
  // A direction counts as just pressed only when the stick came from inside the
  // threshold, so a swing from one side to the other does not fire.
  const LONG t = axisThreshold;
  auto outside = [&](LONG v) { return v <= -t || v >= t; };
  step(kRepeatStickLeft, padState.stickX <= -t, outside(prevPadState.stickX));
  step(kRepeatStickRight, padState.stickX >= t, outside(prevPadState.stickX));
  step(kRepeatStickUp, padState.stickY <= -t, outside(prevPadState.stickY));
  step(kRepeatStickDown, padState.stickY >= t, outside(prevPadState.stickY));
}

HRESULT DIApplication::Poll() {
  std::lock_guard lock(InputLock());
  HRESULT result = S_OK;
  if (window && directInput && !directInput->IsActiveWindow(window)) {
    // Input belongs to the active window: everything reads as up and is forgotten.
    std::memcpy(prevKeys, keys, sizeof keys);
    prevMouse = mouse;
    prevPadState = padState;
    std::memset(keys, 0, sizeof keys);
    mouse = DIMouseState{};
    std::memset(static_cast<void*>(&padState), 0, sizeof padState);
    if (mouseAccumulator) *mouseAccumulator = DIMouseState{};
    mousePressesUnpolled = mouseReleasesLate = 0;
  } else {
    HRESULT hr = PollKeyboard();
    if (FAILED(hr)) {
      if (!Tolerated(hr)) {
        LogPrint("%s: %s", "DIApplication::Poll", ResultName(hr));
        return hr;
      }
      result = hr;
    }

    prevMouse = mouse;
    if (mouseAccumulator) {
      mouse = *mouseAccumulator;
      mouseAccumulator->x = mouseAccumulator->y = mouseAccumulator->wheel = 0;
      // The clicks this poll shows are released for the next.
      for (int i = 0; i < 8; ++i)
        if (mouseReleasesLate & (1u << i)) mouseAccumulator->buttons[i] = 0;
    }
    mousePressesUnpolled = mouseReleasesLate = 0;
    if (buttonsSwapped) std::swap(mouse.buttons[0], mouse.buttons[1]);

    hr = PollPad();
    if (FAILED(hr)) {
      HRESULT reported = FAILED(result) ? result : hr;
      if (!Tolerated(reported)) {
        LogPrint("%s: %s", "DIApplication::Poll", ResultName(reported));
        return reported;
      }
      result = reported;
    }
  }
  UpdateRepeatTimers();
  return result;
}
