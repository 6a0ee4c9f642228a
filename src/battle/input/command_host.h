// What the command input needs of the battle beyond the phase host: the pointer, the cell
// under it, the camera in force and its moves, ground picking and projection with a given
// camera, the sound cues and the clock of the input layer. The battle process provides
// them through `command_host_for`; a host that is no battle process (tools, tests) can
// derive from this class itself.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/grid/grid_cursor.h"
#include "battle/grid/grid_manager.h"
#include "framework/core.h"
#include "gamedata/bt_rows.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora {
class user_data_t;
}

namespace velmora::battle {

class phase_host_t;
class unit_t;

class command_host_t {
 public:
  virtual ~command_host_t() = default;
  // The pointer in client pixels (+0.5) and whether it lies in the view.
  virtual mouse_snapshot_t pointer();
  // Moves the system pointer to a client point.
  virtual void warp_pointer(float x, float y);
  virtual grid_t cell_under_mouse() { return {0, 0}; }
  // The camera setting in force, and a move of it (no unit; speed as the battle's glide).
  virtual camera_setting_t camera() { return camera_; }
  // The battle scene's stored camera, which every placement starts from.
  virtual camera_setting_t stored_camera() { return camera_; }
  virtual void move_camera(const camera_setting_t& setting, float speed) { camera_ = setting; (void)speed; }
  // The camera focus is active and a camera override exists.
  virtual bool focus_with_override() { return false; }
  virtual camera_setting_t framing_camera(int kind) { (void)kind; return camera_; }
  // The battle's camera in force: its kept framed view while the focus holds one, else the
  // default view (the camera setting without a battle).
  virtual camera_setting_t current_camera() { return camera(); }
  // The ground point (height 0) under a client point seen with a camera.
  virtual D3DXVECTOR3 ground_under(D3DXVECTOR2 point, const camera_setting_t& camera);
  // A world point on the screen (client pixels) seen with a camera.
  virtual D3DXVECTOR2 project(const D3DXVECTOR3& world, const camera_setting_t& camera);
  // The view rectangle in client pixels and the view scale.
  virtual RECT view_rect();
  virtual float view_scale();
  // The information display of a unit while the pointer rests on it: the unit's display
  // token (the unit is shown as hovered while a holder keeps it).
  virtual std::shared_ptr<void> unit_info(const std::shared_ptr<unit_t>& unit);
  virtual void play(const char* cue);
  // A caption over the battle (one line, or a two-line message) shown while the handle
  // lives; the newest live one is shown.
  virtual std::shared_ptr<void> push_comment(const std::string& text, bool two_lines);
  // The newest live caption of each kind (empty when none).
  std::string shown_comment(bool two_lines);
  // The grid cursor of a command screen: the cell under the pointer, the area around it
  // and the units inside, with the screen's filter; the caller owns it.
  virtual std::shared_ptr<grid_cursor_ix> make_grid_cursor(phase_host_t& battle, grid_cursor_ix::filter_t filter,
                                                           AREA_ID area, std::int32_t colour);
  // The expected result of an action on a unit shown over it while the handle lives;
  // `acts_on_user`, when given, tells whether the action also acts on its user (a drain
  // row in its chain), so that the user gets a display as well.
  virtual std::shared_ptr<void> show_expectancy(const std::shared_ptr<unit_t>& unit,
                                                const std::shared_ptr<unit_t>& subject, const skill_row_t& action,
                                                int power, bool* acts_on_user = nullptr);
  // The client point the pointer glides to while "CursorAutoMove" is on.
  virtual void auto_move_pointer(D3DXVECTOR2 point);
  // The party record the battle keeps (none outside a battle process).
  virtual user_data_t* party() { return nullptr; }
  // Whether the party may run from this battle.
  virtual bool escape_allowed() { return true; }
  // The automatic battle: whether it is on, and its stop once the player asked for it
  // (the automatic battle is turned off and the request cleared).
  virtual bool auto_battle() { return false; }
  virtual void settle_auto_stop() {}
  // The auto battle request the battle keeps while the party fights on its own; making
  // one turns the auto battle on (no stop requested, the decide input counted as held).
  virtual bool has_auto_request() { return auto_request_ != nullptr; }
  virtual void make_auto_request() { auto_request_ = std::make_shared<int>(0); }
  // The input layer's clock, key delay and key repeat interval.
  virtual double now();
  virtual double key_delay();
  virtual double key_repeat();

  // The camera focus held while a target on the enemy side is chosen (a no-op token here).
  virtual std::shared_ptr<int> hold_camera_focus(int n) { return std::make_shared<int>(n); }
  // A camera setting framing the units (the camera in force without a battle).
  virtual camera_setting_t camera_for_units(const std::vector<std::shared_ptr<unit_t>>& units, int kind,
                                            bool close_up) {
    (void)units, (void)kind, (void)close_up;
    return camera_;
  }
  // Keeps the battle fog lifted while the token lives.
  virtual std::shared_ptr<void> lift_fog() { return std::make_shared<int>(0); }
  // The party's usable items listed in battle with their counts (the party record's stock).
  virtual std::vector<std::pair<const item_row_t*, int>> item_stock();

 protected:
  camera_setting_t camera_;
  std::shared_ptr<void> auto_request_;

 private:
  std::vector<std::weak_ptr<std::string>> comments_[2];
};

// The host's own command services when it provides them, else those of the battle
// process; a plain default for any other host.
std::shared_ptr<command_host_t> command_host_for(phase_host_t& host);

}  // namespace velmora::battle
