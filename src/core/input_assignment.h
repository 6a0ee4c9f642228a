// The two assignment tables that give each of the game's 12 input functions an extra
// keyboard key ("KeyCustom" in "custom") and a game-pad button (a value in "custom" named
// after the pad's instance GUID). Each table is read once, when first asked, and answers
// its defaults while nothing is stored.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/win_types.h"

constexpr int kInputFunctionCount = 12;

// DirectInput key code for the function, 0 for none.
std::int32_t GetKeyAssignment(int function);

// Pad button 0-127 for the function, -1 for none.
std::int32_t GetPadButtonAssignment(int function);

// The GUID in registry form ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") into a buffer of at
// least 1024 bytes; a null GUID empties the buffer and returns null.
char* GuidToText(const GUID* guid, char* buffer);

// What the pad table needs of the input devices: whether a pad is open and, when its
// device information could be read, its instance GUID.
struct OpenPadInfo {
  bool open = false;
  bool infoRead = false;
  GUID instance;
};
using OpenPadQuery = std::function<OpenPadInfo()>;

// The input devices register how to ask about the open pad; without it no pad is open.
void SetOpenPadQuery(OpenPadQuery query);

// Marks both tables unread, so the next question reads them again (a pad was opened).
void ResetInputAssignments();

extern const std::array<std::int32_t, kInputFunctionCount> kDefaultKeyAssignment;
extern const std::array<std::int32_t, kInputFunctionCount> kDefaultPadAssignment;
