// The records and constants of the input devices, laid out as the input object keeps
// them (device capabilities, the joystick state block, device descriptions), and the
// result codes the devices answer with.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

using SHORT = std::int16_t;
using USHORT = std::uint16_t;

// Device capabilities (44 bytes).
struct DIDEVCAPS {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwDevType = 0;
  DWORD dwAxes = 0;
  DWORD dwButtons = 0;
  DWORD dwPOVs = 0;
  DWORD dwFFSamplePeriod = 0;
  DWORD dwFFMinTimeResolution = 0;
  DWORD dwFirmwareRevision = 0;
  DWORD dwHardwareRevision = 0;
  DWORD dwFFDriverVersion = 0;
};
static_assert(sizeof(DIDEVCAPS) == 44);

// The joystick state block (272 bytes): axes in the range set on the device, POVs in
// hundredths of a degree clockwise from up (low word 0xFFFF when centred), buttons
// with bit 7 set while down, then velocity, acceleration and force blocks.
struct DIJOYSTATE2 {
  LONG lX = 0, lY = 0, lZ = 0;
  LONG lRx = 0, lRy = 0, lRz = 0;
  LONG rglSlider[2] = {};
  DWORD rgdwPOV[4] = {};
  BYTE rgbButtons[128] = {};
  LONG lVX = 0, lVY = 0, lVZ = 0, lVRx = 0, lVRy = 0, lVRz = 0;
  LONG rglVSlider[2] = {};
  LONG lAX = 0, lAY = 0, lAZ = 0, lARx = 0, lARy = 0, lARz = 0;
  LONG rglASlider[2] = {};
  LONG lFX = 0, lFY = 0, lFZ = 0, lFRx = 0, lFRy = 0, lFRz = 0;
  LONG rglFSlider[2] = {};
};
static_assert(sizeof(DIJOYSTATE2) == 272);

// What the device enumeration and GetDeviceInfo report (names are CP932).
struct DIDEVICEINSTANCEA {
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType = 0;
  char tszInstanceName[260] = {};
  char tszProductName[260] = {};
};

// The raw-input packet of the mouse: a header (type 0 = mouse, packet size) and the
// movement, button transitions and wheel delta of one report.
struct RAWINPUTHEADER {
  DWORD dwType = 0;
  DWORD dwSize = 0;
  std::uint64_t hDevice = 0;
  std::uint64_t wParam = 0;
};
struct RAWMOUSE {
  USHORT usFlags = 0;
  USHORT usButtonFlags = 0;
  USHORT usButtonData = 0;
  USHORT usReserved = 0;
  ULONG ulRawButtons = 0;
  LONG lLastX = 0;
  LONG lLastY = 0;
  ULONG ulExtraInformation = 0;
};
struct RAWINPUT {
  RAWINPUTHEADER header;
  RAWMOUSE mouse;
};
static_assert(sizeof(RAWINPUT) >= 40);

constexpr DWORD RIM_TYPEMOUSE = 0;
constexpr USHORT RI_MOUSE_BUTTON_1_DOWN = 0x0001;
constexpr USHORT RI_MOUSE_BUTTON_1_UP = 0x0002;
constexpr USHORT RI_MOUSE_BUTTON_2_DOWN = 0x0004;
constexpr USHORT RI_MOUSE_BUTTON_2_UP = 0x0008;
constexpr USHORT RI_MOUSE_BUTTON_3_DOWN = 0x0010;
constexpr USHORT RI_MOUSE_BUTTON_3_UP = 0x0020;
constexpr USHORT RI_MOUSE_BUTTON_4_DOWN = 0x0040;
constexpr USHORT RI_MOUSE_BUTTON_4_UP = 0x0080;
constexpr USHORT RI_MOUSE_BUTTON_5_DOWN = 0x0100;
constexpr USHORT RI_MOUSE_BUTTON_5_UP = 0x0200;
constexpr USHORT RI_MOUSE_WHEEL = 0x0400;
constexpr int WHEEL_DELTA = 120;

// Device types (low byte) and classes.
constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
constexpr DWORD DI8DEVTYPE_GAMEPAD = 0x15;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ATTACHEDONLY = 1;
constexpr DWORD DIDC_ATTACHED = 1;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 1;
constexpr DWORD DISCL_NONEXCLUSIVE = 2;
constexpr DWORD DISCL_FOREGROUND = 4;
constexpr DWORD DISCL_BACKGROUND = 8;

// Enumeration answers.
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Axis object types enumerated on a pad (the order of the state block's axes).
enum class PadAxis : int { kX, kY, kZ, kRx, kRy, kRz, kSlider0, kSlider1 };

// System metrics and parameters the input object asks for.
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_MOUSEWHEELPRESENT = 75;
constexpr UINT SPI_GETKEYBOARDSPEED = 10;
constexpr UINT SPI_GETKEYBOARDDELAY = 22;
constexpr UINT VK_XBUTTON1 = 0x05;
constexpr UINT VK_XBUTTON2 = 0x06;

// The system keyboard's device GUID.
constexpr GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
