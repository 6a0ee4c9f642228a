// The job kinds that drive the battle's presentation parts: a sound placed at its unit on the
// screen, a camera move, the screen fade held between a fade-out and its fade-in, the dear
// gauge's update with its flash, and the kill counter. Each keeps the battle system of the
// unit it was made for (none when the unit was gone or belongs to no battle system: the job
// then does nothing) and finishes in its begin.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle/battle_system.h"
#include "battle/unit/job.h"
#include "core/value/basic_string.h"

namespace velmora::battle::job {

// Where a sound plays: the volume and pan after placing it by the screen position of its
// unit (`screen`: x, y in pixels and the depth; null when the sound is not placed), on a
// screen of the width and height. A NaN pan is taken from x (three quarters to either side)
// or becomes 0; a unit high on the screen sounds down to 0.75 of the volume, one beyond the
// far plane at 0.75, one before the near plane at the volume given.
struct sound_placement_t {
  float volume, pan;
};
sound_placement_t place_sound(const D3DXVECTOR3* screen, float width, float height, float volume, float pan);

class sound_t : public job_t {
 public:
  sound_t(basic_string_t<char> name, std::int32_t positional, float volume = 1.0f, float pan = NAN,
          std::int32_t kind = 14)
      : name(std::move(name)), positional(positional), volume(volume), pan(pan), kind(kind) {}
  void begin(const advancer::advance_context_t& context) override;
  basic_string_t<char> name;
  std::int32_t positional;  // non-zero: placed at the owner
  float volume;
  float pan;  // NaN: from the owner's screen position
  std::int32_t kind;  // the sound file's resource-path kind
};

// Moves the battle camera for the unit to the setting its placement computes (no move for a
// setting whose target x is NaN).
class camera_t : public job_t {
 public:
  using placement_t = std::function<camera_setting_t(system_t&)>;
  camera_t(const std::shared_ptr<unit_t>& unit, placement_t placement, float speed = 1.0f);
  void begin(const advancer::advance_context_t& context) override;
  system_t* system;
  std::weak_ptr<unit_t> key;  // the unit the request is for
  placement_t placement;
  float speed;
};

// The screen fades held by key: a fade-out stores its fade under its key (dropping the one
// held there before) and the fade-in of the same key drops it, which ends that fade.
std::map<std::int32_t, std::shared_ptr<void>>& held_fades();

// Darkens the screen and every unit but the listed living ones (all units for an empty list)
// by the value, at speed 1.0, until the fade-in of the key.
class fade_out_t : public job_t {
 public:
  fade_out_t(const std::shared_ptr<unit_t>& unit, std::int32_t key, float value, std::vector<std::weak_ptr<unit_t>> units);
  void begin(const advancer::advance_context_t& context) override;
  system_t* system;
  std::int32_t key;
  float value;
  std::vector<std::weak_ptr<unit_t>> units;
};

class fade_in_t : public job_t {
 public:
  explicit fade_in_t(std::int32_t key) : key(key) {}
  void begin(const advancer::advance_context_t& context) override;
  std::int32_t key;
};

// Shows the dear value on the gauge; a value above 0 also flashes the hyper blur at the
// gauge's side of the screen with the sound "ef802".
class update_dear_t : public job_t {
 public:
  static constexpr float kFlashValue = 20.0f;
  update_dear_t(const std::shared_ptr<unit_t>& unit, std::int32_t value);
  void begin(const advancer::advance_context_t& context) override;
  system_t* system;
  std::int32_t value;
};

// Stores the battle's kill count, raises the party's best kill chain to it and shows the
// kill counter.
class show_kill_t : public job_t {
 public:
  show_kill_t(const std::shared_ptr<unit_t>& unit, std::int32_t count);
  void begin(const advancer::advance_context_t& context) override;
  system_t* system;
  std::int32_t count;
};

}  // namespace velmora::battle::job
