// The battle-framework process "battle": the advance context and advancables of the
// battle, its self-removing objects, the time scale with fast-forward, the queue of script
// calls, the mouse-cursor requests and snapshot, the debug overlay, and the drawing of one
// frame through a renderables set with the letterbox bars cleared.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/process.h"
#include "core/value/basic_string.h"
#include "framework/advancer.h"
#include "framework/debug.h"
#include "framework/suicidable.h"

struct lua_State;

namespace velmora {

namespace renderer {
class renderables_t;
}

class core_t;

struct mouse_snapshot_t {
  float x = 0, y = 0;  // client pixels + 0.5
  bool inside = false;  // in the viewport (left and top inclusive)
};

using CSRTYPE = int;

struct script_call_t {
  basic_string_t<char> script;
  basic_string_t<char> label;
  std::function<void()> callback;
};

class script_call_queue_t {
 public:
  explicit script_call_queue_t(core_t* core);
  ~script_call_queue_t();
  script_call_queue_t(const script_call_queue_t&) = delete;
  script_call_queue_t& operator=(const script_call_queue_t&) = delete;

  void push(script_call_t call) { queue_.push_back(std::move(call)); }
  std::size_t size() const { return queue_.size(); }
  const basic_string_t<char>& default_script() const { return default_script_; }
  // True when a script call was started (the rest of the frame is skipped).
  bool run_pending();

 private:
  lua_State* state_;
  core_t* core_;
  basic_string_t<char> default_script_;
  std::deque<script_call_t> queue_;
};

// The last battle's result, read when no battle process exists (-3 before the first).
extern std::int32_t g_lastBattleResult;

// What the framework asks of the subsystems above it (the scenario player's scripts and
// layers): the composition root fills these in; tests replace them.
struct core_environment_t {
  // A grid menu lies in the menu toolkit's widget list (blocks pad fast-forward); by
  // default the widget list is walked under its group lock.
  std::function<bool()> grid_menu_open;
  // The script starter (the scenario player's `CallScript`, installed by the composition
  // root): true when the script was found and started; without one a call is dropped.
  std::function<bool(const char* script, const char* label)> call_script;
  // The scenario player's layer capture (name, source or null, scale, priority) → result;
  // without one a capture reports failure.
  std::function<int(const char* name, const char* source, float scale, int priority)> capture_to_layer;
};
core_environment_t& core_environment();

class core_t : public CProcess {
 public:
  enum : std::uint32_t { kShownByScript = 1, kFrameDrawn = 2, kResultRecorded = 4 };

  explicit core_t(renderer::renderables_t* renderables);
  ~core_t() override;

  bool Update(double elapsed) override;
  int Draw() override;

  virtual void pre_update() {}
  virtual void pre_advance(advancer::advance_context_t&) {}

  void update_context_flags();
  void render_frame();
  // Draws a frame and copies the back buffer, scaled, into a new scenario layer; `drawn` runs
  // between the two (what only that frame needed can go before the layer is made).
  bool capture_screen(const char* name, float scale, int extra, const std::function<void()>& drawn = nullptr);
  std::shared_ptr<CSRTYPE> push_cursor(CSRTYPE kind);
  std::shared_ptr<mouse_snapshot_t> take_mouse_snapshot();
  void reset_mouse_moved();
  int add_watch(debug_t::line_function_t line) { return debug_.add_watch(std::move(line)); }
  void remove_watch(int id) { debug_.remove_watch(id); }
  void drop_ref() { Release(); }
  // Records the battle's outcome once.
  void set_result(std::int32_t result);

  // The cursor kind of the last update that owned input (-1 before).
  int last_cursor_kind() const { return last_cursor_kind_; }

  basic_string_t<char> name_copy{"battle"};
  debug_t debug_;
  core_t* self = this;
  script_call_queue_t script_calls{this};
  suicidables_t owned;
  advancer::advancables_t advancables;
  renderer::renderables_t* renderables;
  std::int32_t result = -3;
  std::uint8_t dying = 0;
  advancer::advance_context_t context;
  std::uint32_t state_word = 0;
  std::uint8_t first_frame = 1;
  std::vector<std::weak_ptr<CSRTYPE>> cursor_requests;
  std::shared_ptr<mouse_snapshot_t> mouse_snapshot_holder;
  std::weak_ptr<mouse_snapshot_t> mouse_snapshot;
  std::int32_t mouse_moved = 0;
  double time_scale = 1.0;

 private:
  void update_mouse_and_cursor();
  int last_cursor_kind_ = -1;
};

// The pointer now: client pixels + 0.5, and whether it lies in the view rectangle.
mouse_snapshot_t read_mouse();

}  // namespace velmora
