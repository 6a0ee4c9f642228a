// The scenario player's numbered system flags (25 switches that scripts read and set and
// the window's menu consults). Each holds a 32-bit value; a flag is on when it is 1.
#pragma once

constexpr int kSystemFlagCount = 25;
constexpr int kSystemFlagLoadAllowed = 0;
constexpr int kSystemFlagSaveAllowed = 1;
constexpr int kSystemFlagTitleAllowed = 2;
constexpr int kSystemFlagSkippingBlocked = 4;
constexpr int kSystemFlagBacklogBlocked = 5;
constexpr int kSystemFlagPlayerInputOff = 8;
constexpr int kSystemFlagScreenshotPosting = 13;

// False for a number outside 0-24.
bool GetSystemFlag(int number);
// Stores 1 or 0; false (and nothing changes) for a number outside 0-24.
bool SetSystemFlagValue(int number, bool on);
