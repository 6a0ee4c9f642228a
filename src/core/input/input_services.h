// How the rest of the engine drives the input object: start-up and shut-down, the
// frame tick's clock and poll, the message loop's "input changed" check, and the
// timer that re-acquires the devices after a screen switch.
#pragma once

#include <optional>
#include <string>

#include "platform/messages.h"

struct InputStartOptions {
  bool pad_enabled = true;
  std::optional<GUID> pad_guid;  // the stored "PadGUID"
};

// Reads the --input script; false with a message when it cannot be used. The script
// starts playing with the devices.
bool PrepareInputScript(const std::string& path, std::string* error);

// Start-up step 21.
void StartInputDevices(const InputStartOptions& options);
// Shut-down: deletes the input object and stops a scripted run.
void ShutdownInput();

// Adds the step to the input clock and, when polling, polls (then feeds the scripted
// events of the next poll).
void AdvanceInputDevices(double step, bool poll);
// While a movie plays (and the pad is enabled): advances and polls like
// AdvanceInputDevices; true when one of the pad buttons 0-3 went down in this poll.
bool AdvanceInputForMovie(double step, bool poll);
// True (and cleared) when a mouse button changed since the last call.
bool TakeInputChanged();

// The private message 1044: re-acquire the devices 10 ms from now.
void StartReacquireTimer();
// Acquires the keyboard and then the pad, polls at once and stops the timer.
void ReacquireInput(UINT_PTR timer_id);
