// The toolkit's abstract inputs: keyboard, mouse and pad turned into events that name one
// input identifier, and the flag words passed along the dispatch walk.
#pragma once

#include <cstdint>

namespace menu2 {

enum Input_ID : std::int32_t {
  Input_None = 0,
  Input_Up,
  Input_Down,
  Input_Left,
  Input_Right,
  Input_PageUp,
  Input_PageDown,
  Input_PageLeft,
  Input_PageRight,
  Input_Home,
  Input_End,
  Input_HomeColumn,
  Input_EndColumn,
  Input_PrevWidget,
  Input_NextWidget,
  Input_Decide,
  Input_Cancel,
  Input_MouseLeft,
  Input_MouseRight,
  Input_WheelUp,
  Input_WheelDown,
  Input_MouseMove,
};
constexpr int kInputIdCount = 21;

// Event flags: modifiers and held mouse buttons in the low bits, then the event kind.
constexpr std::uint32_t kEventShift = 0x1, kEventCtrl = 0x2, kEventAlt = 0x4;
constexpr std::uint32_t kEventMouse1 = 0x8, kEventMouse2 = 0x10, kEventMouse3 = 0x20;
constexpr std::uint32_t kEventPressed = 0x10000, kEventRepeat = 0x20000, kEventSynthesised = 0x40000;
// Pointer coordinate while the main window is not active.
constexpr std::int32_t kNoPointer = INT32_MIN;

struct InputEvent {
  std::int32_t id = -1;
  std::uint32_t flags = 0;
  std::int32_t x = kNoPointer, y = kNoPointer;
  bool operator==(const InputEvent&) const = default;
};
static_assert(sizeof(InputEvent) == 16);

// Dispatch flags.
constexpr std::uint32_t kDispatchStop = 1, kDispatchHandled = 2, kDispatchSeen = 4, kDispatchOverItem = 8;

// One frame's view of the input devices, in the terms the sampling needs.
struct InputSnapshot {
  const unsigned char* keys = nullptr;  // 256 key bytes, bit 7 = down (null: none)
  bool mouse[5] = {};                   // the service's mouse buttons 0..4
  const unsigned char* padButtons = nullptr;  // 128 button bytes (null: no pad)
  float stickX = 0, stickY = 0;         // -1 .. 1
  std::int32_t pointerX = kNoPointer, pointerY = kNoPointer;
  // The pointer stands where the application's glide put it: a move there is the program's,
  // not the user's, and is posted as synthesised (hover follows, the cursor stays).
  bool pointerGlided = false;
  long wheel = 0;       // this frame's wheel movement
  long wheelStep = 0;   // T: movement per event
  long wheelRest = 0;   // R: the accumulator after an event
  bool wheelEnabled = true;
  double now = 0, repeatDelay = 0, repeatInterval = 0;
};

}  // namespace menu2
