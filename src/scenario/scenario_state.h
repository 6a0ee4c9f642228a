// The scenario player's one shared state: the waits that hold the script, the reader's
// input bookkeeping of the frame, the modes and the enter cursor. Every "Script" process
// reads and writes this record; ResetScenario brings it back to its start values.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

class ISprite;

struct ScenarioState {
  // Waits.
  int pageWait = 0;             // the script waits for the reader at the end of a page
  std::uint32_t waitTime = 0;   // ms of a running timed wait; 0 = none
  double waitStepCarry = 0.0;   // the part of a ms the frames' steps left over (below 1)
  double waitDeadline = 0.0;    // a running strict wait, on the elapsed-time clock
  int strictWaitState = 0;      // 1 running, -1 cut short, 0 none
  double curtainTime = 0.0;
  int selectionBusy = 0;
  int cursorShape = 0;          // 0 normal, 1 a click selection waits, 2 over one of its targets
  // Input bookkeeping.
  double inputBlockTime = 0.0;
  double wheelBlockTime = 0.0;
  int wheelAccumulator = 0;
  int wheelMessageSum = 0;      // wheel messages not yet turned into arrow keys
  bool waitForRelease = false;
  bool inputConsumed = false;   // this frame's input was used up
  bool padDownLatch = false;
  bool restartRequested = false;
  HWND variableViewer = nullptr;
  // The mouse of this frame in client coordinates.
  POINT cursor{0, 0};
  bool cursorInClient = false;
  // Modes (skip mode and auto mode are SkipModeFlag and AutoModeFlag).
  int skipNow = 0;
  int modeShown = 0;
  int indicatorShowsAuto = 0;
  // Enter cursor.
  int cursorFlags = 0;          // 1: no sprite made and none retried; 2: shown
  ISprite* enterCursor = nullptr;
  bool cursorEnabled = true;
  bool cursorFollowsText = false;
  bool cursorWithoutSprite = false;
  // Message windows: which one is current (system flag 17) and their common fade.
  int currentWindow = 0;
  double windowFadeTime = 0.0;
  // The window buttons: the cursor last moved by keys or pad; the software cursor position.
  bool buttonsKeyDriven = false;
  POINT softwareCursor{-1, -1};
  // Pages counted since the last save point.
  int pageCounter = 0;
  bool pageCounterValid = true;
  // The y below which the window buttons form a top bar, and the highest text line y.
  int buttonBarSplitY = 0;
  int windowTopLimit = 0;
};

ScenarioState& Scenario();

// Seconds per typed character for a "TextSpeed" value (outside 0-11: instant).
double TextSpeedDelay(int speed);
