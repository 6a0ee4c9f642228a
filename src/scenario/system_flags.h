// The scenario player's numbered system flags (25 switches that scripts read and set and
// the window's menu consults). Most are stored here as 32-bit values, on when 1; a few
// are views of other state: 3 auto mode, 7 quitting, 9 "AdvEffectEnable", 10 "MovieSkip",
// 14 skip now, 15 "MsgSkipLowCancel", 16 the frame's skip drawing, 17 the current message
// window, 22 a strict wait cut short, 23 skip mode.
#pragma once

constexpr int kSystemFlagCount = 25;
constexpr int kSystemFlagLoadAllowed = 0;
constexpr int kSystemFlagSaveAllowed = 1;
constexpr int kSystemFlagTitleAllowed = 2;
constexpr int kSystemFlagAutoMode = 3;
constexpr int kSystemFlagSkippingBlocked = 4;
constexpr int kSystemFlagBacklogBlocked = 5;
constexpr int kSystemFlagBacklogRecordingOff = 6;
constexpr int kSystemFlagQuitting = 7;
constexpr int kSystemFlagPlayerInputOff = 8;
constexpr int kSystemFlagEffectsOn = 9;
constexpr int kSystemFlagMoviesSkipped = 10;
constexpr int kSystemFlagManualSnapshots = 11;
constexpr int kSystemFlagSkipToChoiceBlocked = 12;
constexpr int kSystemFlagScreenshotPosting = 13;
constexpr int kSystemFlagSkipping = 14;
constexpr int kSystemFlagLowCancelSkipping = 15;
constexpr int kSystemFlagFastUpdate = 16;
constexpr int kSystemFlagUpperWindow = 17;
constexpr int kSystemFlagFaceRight = 18;
constexpr int kSystemFlagMessageWindowsOff = 19;
constexpr int kSystemFlagControlSkipBlocked = 20;
constexpr int kSystemFlagRealTimeEffects = 21;
constexpr int kSystemFlagWaitClicked = 22;
constexpr int kSystemFlagSkipMode = 23;
constexpr int kSystemFlagControlLatch = 24;

// False for a number outside 0-24.
bool GetSystemFlag(int number);
// Stores 1 or 0 without any side effect; false (and nothing changes) for a number outside
// 0-24. For the flags that are views it sets what they show.
bool SetSystemFlagValue(int number, bool on);
// What a script's `_SetSystemFlag` does: the side effects of each flag, and whether the
// old value was 1 for the flags that report it.
bool ScriptSetSystemFlag(int number, bool on);
