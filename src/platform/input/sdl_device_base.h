// What every SDL-backed input device shares: the data format, the cooperative level
// and acquisition, which is refused while another window has the focus (foreground
// devices) and lost when the focus leaves. Internal to the SDL input backend.
#pragma once

#include "platform/input/input_system.h"
#include "platform/result_codes.h"

namespace platform::input {

class SdlDeviceBase : public Device {
 public:
  HRESULT SetDataFormat(DataFormat format) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT GetJoystickId(DWORD* id) override { return DIERR_INVALIDPARAM; }
  HRESULT EnumAxes(const std::function<BOOL(PadAxis)>& fn) override { return DI_OK; }
  HRESULT SetAxisRange(PadAxis axis, LONG minimum, LONG maximum) override { return DIERR_INVALIDPARAM; }

 protected:
  // DI_OK when the device may deliver data now; DIERR_INPUTLOST once after the focus
  // left (the device is then unacquired), DIERR_NOTACQUIRED while unacquired.
  HRESULT CheckAcquired();
  virtual bool Attached() { return true; }
  bool has_format_ = false;
  DataFormat format_ = DataFormat::kKeyboard;

 private:
  HWND window_ = nullptr;
  DWORD flags_ = 0;
  bool acquired_ = false;
  unsigned focus_losses_ = 0;
};

}  // namespace platform::input
