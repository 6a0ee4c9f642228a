/*
 * Keeps the set-up and acquisition state that the SDL-backed devices share. Acquire needs a data
 * format first, and neither format nor cooperative level can change while acquired. CheckAcquired
 * then decides whether data may be delivered, and drops the acquisition itself when the device is
 * gone or a foreground device has lost the focus.
 */
#include "platform/input/sdl_device_base.h"

#include "platform/input/sdl_input_events.h"
#include "platform/result_codes.h"

namespace platform::input {

HRESULT SdlDeviceBase::SetDataFormat(DataFormat format) {
  if (acquired_) return DIERR_INVALIDPARAM;
  format_ = format;
  has_format_ = true;
  return DI_OK;
}

HRESULT SdlDeviceBase::SetCooperativeLevel(HWND window, DWORD flags) {
  if (acquired_) return DIERR_INVALIDPARAM;
  bool one_kind = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
  bool one_ground = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
  if (!one_kind || !one_ground) return DIERR_INVALIDPARAM;
  window_ = window;
  flags_ = flags;
  return DI_OK;
}

HRESULT SdlDeviceBase::Acquire() {
  if (!has_format_) return DIERR_INVALIDPARAM;
  if (!Attached()) return DIERR_UNPLUGGED;
  if ((flags_ & DISCL_FOREGROUND) && !IsWindowFocused(window_)) return DIERR_OTHERAPPHASPRIO;
  if (acquired_) return DI_NOEFFECT;
  acquired_ = true;
  focus_losses_ = FocusLossCount();
  return DI_OK;
}

HRESULT SdlDeviceBase::Unacquire() {
  if (!acquired_) return DI_NOEFFECT;
  acquired_ = false;
  return DI_OK;
}

HRESULT SdlDeviceBase::CheckAcquired() {
  if (!acquired_) return DIERR_NOTACQUIRED;
  if (!Attached()) {
    acquired_ = false;
    return DIERR_UNPLUGGED;
  }
  // Comparing counts catches a loss even if the focus has since come back: acquired at 3, a count
  // of 4 ends it.
  if ((flags_ & DISCL_FOREGROUND) && FocusLossCount() != focus_losses_) {
    acquired_ = false;
    return DIERR_INPUTLOST;
  }
  return DI_OK;
}

}  // namespace platform::input
