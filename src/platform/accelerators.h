// Accelerator tables: key combinations that become WM_COMMAND messages before the window
// procedure sees the key. A virtual-key entry matches only with exactly its Shift, Ctrl
// and Alt state.
#pragma once

#include <vector>

#include "platform/messages.h"
#include "platform/win_types.h"

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};

struct HACCEL__ {
  std::vector<ACCEL> entries;
};
using HACCEL = HACCEL__*;

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// When the message is a key press of the table, sends WM_COMMAND (high word 1, low word
// the command) to the window and returns TRUE.
int TranslateAcceleratorA(HWND window, HACCEL table, const MSG* msg);
