// The message loop: blocks while the game is paused, otherwise dispatches pending
// messages and runs a frame tick whenever none wait.
#pragma once

#include <functional>

#include "platform/messages.h"

struct MessageLoopHooks {
  // Offers a message to the accelerator table; true when it was one.
  std::function<bool(const MSG&)> translate_accelerator;
  // True (and cleared) when raw input arrived and a tick should run at once.
  std::function<bool()> take_input_changed;
  // Called at the start of every turn of the loop, before it may block.
  std::function<void()> each_turn;
  // Stops the loop normally after this many frame ticks (-1: never): its own, their second
  // ticks and those a repaint runs (the first frame is often a repaint's). An automated run with
  // a limit never blocks: while paused it counts a frame each 60th of a second without running
  // it (the game does not advance) and calls `paused_frame`, so scripted input keeps arriving
  // and the run ends.
  long frame_limit = -1;
  std::function<void()> paused_frame;
};

// Returns true when the loop ended normally (WM_QUIT or the frame limit), false on error.
bool RunMessageLoop(const MessageLoopHooks& hooks);
// Frame ticks run since the loop started.
long MessageLoopTicks();
