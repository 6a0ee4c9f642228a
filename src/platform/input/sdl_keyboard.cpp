/*
 * Presents the SDL keyboard as a DirectInput-style device. It keeps no key state of its own: a
 * state read checks the format and the acquisition, then copies the key bytes from the event
 * tracking, so polling has nothing to fetch.
 */
#include <cstring>

#include "platform/input/sdl_devices.h"
#include "platform/input/sdl_input_events.h"
#include "platform/result_codes.h"

namespace platform::input {
namespace {

class SdlKeyboard final : public SdlDeviceBase {
 public:
  HRESULT GetCapabilities(DIDEVCAPS* caps) override {
    // The caller must fill in dwSize first; clearing the structure wipes it, hence it is set again
    // below.
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    *caps = DIDEVCAPS{};
    caps->dwSize = sizeof(DIDEVCAPS);
    caps->dwFlags = DIDC_ATTACHED;
    caps->dwDevType = DI8DEVTYPE_KEYBOARD | (4u << 8);
    caps->dwButtons = 128;
    return DI_OK;
  }
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) override {
    *info = DIDEVICEINSTANCEA{};
    info->guidInstance = GUID_SysKeyboard;
    info->guidProduct = GUID_SysKeyboard;
    info->dwDevType = DI8DEVTYPE_KEYBOARD | (4u << 8);
    std::strcpy(info->tszInstanceName, "Keyboard");
    std::strcpy(info->tszProductName, "Keyboard");
    return DI_OK;
  }
  HRESULT Poll() override {
    HRESULT hr = CheckAcquired();
    return FAILED(hr) ? hr : DI_NOEFFECT;
  }
  HRESULT GetDeviceState(DWORD size, void* data) override {
    if (!has_format_ || format_ != DataFormat::kKeyboard || size != 256 || !data) return DIERR_INVALIDPARAM;
    // Checked before the copy, because a copy uses up waiting key changes and a refused read must
    // not lose them.
    HRESULT hr = CheckAcquired();
    if (FAILED(hr)) return hr;
    CopyKeyState(static_cast<BYTE*>(data));
    return DI_OK;
  }
};

}  // namespace

std::unique_ptr<Device> MakeSdlKeyboard() { return std::make_unique<SdlKeyboard>(); }

}  // namespace platform::input
