// Objects advanced once a frame by the battle-framework process and the field scenes,
// with the advance context that every advance call receives.
#pragma once

#include <cstdint>

#include "framework/enumeratable.h"

// The field settings record the environment modifiers change (owned by the field scenes).
struct SFieldMapInfo;

namespace velmora::advancer {

extern std::uint32_t advancable_modified;

struct advance_context_t {
  enum : std::uint8_t {
    kUpdating = 1,        // an update of the owning process is in progress
    kRendering = 2,       // the owning process is rendering its frame
    kClockRuns = 4,       // the process is active and nothing pauses the game
    kOwnsInput = 8,       // the clock runs, the window is active, the process is on top
    kOverlayInput = 16,   // the debug overlay may take input (set equal to kOwnsInput)
  };
  std::uint8_t flags = 0;
  double elapsed = 0;  // seconds of game time, already scaled by the process's time scale
};

class advancable_t : public enumeratable::enumeratable_t<&advancable_modified> {
 public:
  virtual void advance(const advance_context_t& context) = 0;
};

// An advancer with a beginning: begins once the clock runs (default `can_begin`), then
// steps every frame; there is no end state (a finished object retires itself).
class advancable_ex_t : public advancable_t {
 public:
  enum : std::uint8_t { kNotBegun = 0, kBeginning = 1, kRunning = 2 };
  void advance(const advance_context_t& context) override;
  virtual bool can_begin(const advance_context_t& context) { return (context.flags & advance_context_t::kClockRuns) != 0; }
  virtual void begin(const advance_context_t&) {}
  virtual void step(const advance_context_t&) {}
  std::uint8_t state() const { return state_; }

 private:
  std::uint8_t state_ = kNotBegun;
};

class advancables_t : public enumeratable::enumeratables_t<advancable_t> {
 public:
  // The managed advance pass.
  void advance(const advance_context_t& context);
};

}  // namespace velmora::advancer

namespace velmora::drawer {

extern std::uint32_t drawable_modified;

class drawable_t : public enumeratable::enumeratable_t<&drawable_modified> {
 public:
  virtual void prepare() {}
  virtual void draw() = 0;
};

// The owner gives the list its own draw pass (`draw`), built on `draw_members`.
class drawables_t : public enumeratable::enumeratables_t<drawable_t> {
 public:
  virtual void draw() = 0;
  // The managed prepare pass and the plain draw pass.
  void prepare_members();
  void draw_members();
};

}  // namespace velmora::drawer

namespace velmora::renderer {

extern std::uint32_t renderable_modified;

class renderable_t : public enumeratable::enumeratable_t<&renderable_modified> {
 public:
  virtual float sort_key() = 0;
  virtual void prepare() {}
  // Called once per numbered render pass of the frame; a member draws what belongs to it.
  virtual void render(int pass) = 0;
};

}  // namespace velmora::renderer

namespace velmora::field {

extern std::uint32_t environment_modifier_modified;

// Members of a field scene's environment: each frame, in priority order, they change the
// copy of the field settings about to be applied (the field renderables run the pass).
class environment_modifier_t : public enumeratable::enumeratable_t<&environment_modifier_modified> {
 public:
  virtual void modify(SFieldMapInfo& settings) = 0;
};

using environment_modifiers_t = enumeratable::enumeratables_t<environment_modifier_t>;

}  // namespace velmora::field
