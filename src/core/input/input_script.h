// Input scripts for automated runs (--input FILE): timed key, mouse, pad and focus
// events, one per line, fed to the devices' own event path so that a run is repeatable.
//
//   # frame  device  what
//   0   key RETURN down          (a key name or its code: "key 28 up")
//   3   mouse move 10 -4
//   3   mouse left down          (left, right, middle, x1, x2)
//   4   mouse wheel -1           (notches; positive away from the user)
//   5   pad button 0 down        (0-16 in the pad's button order)
//   5   pad axis x 900           (x, y, z, rx, ry; -1000 … 1000)
//   6   pad pov 9000             (hundredths of a degree, or "centre")
//   9   focus lost               (lost, gained)
//
// The frame is the number of the input poll (from 0) that first sees the event.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_types.h"

struct ScriptedInput {
  enum class Kind { kKey, kMouseMove, kMouseButton, kMouseWheel, kPadButton, kPadAxis, kPadPov, kFocus };
  long frame = 0;
  Kind kind = Kind::kKey;
  int code = 0;   // key code, mouse or pad button, axis index
  int value = 0;  // 1 down / 0 up, axis value, POV, notches, dx, focus gained
  int value2 = 0; // dy
};

struct InputScript {
  std::vector<ScriptedInput> events;  // ordered by frame, then by line
  bool UsesPad() const;
};

// False with "line N: …" in *error for a malformed line.
bool ParseInputScript(std::string_view text, InputScript* script, std::string* error);
bool LoadInputScript(const std::string& path, InputScript* script, std::string* error);

// Plays a script into the devices: Start before the input devices are created (the
// scripted pad must be there when they look for pads), then Feed after every poll.
class InputScriptPlayer {
 public:
  void Start(InputScript script);
  // Sends the events of the frames up to and including `frame`.
  void FeedThrough(long frame);
  // Called after each input poll: feeds the events of the next poll.
  void AfterPoll();
  void Stop();
  bool Active() const { return active_; }
  // Whether PrintScreen goes down within `before` polls after the current one, or went down
  // within `after` polls before it (the picture is taken a frame or so after the key).
  bool PictureNear(long before, long after) const;

 private:
  InputScript script_;
  size_t next_ = 0;
  long polls_ = 0;
  bool active_ = false;
  bool pad_ = false;
};

// The player of this run.
InputScriptPlayer& ScriptedInputPlayer();
