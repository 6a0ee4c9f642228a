// Where the battle camera should look: the default view of the field, the views framing
// one side of the grid (with the camera focus that keeps a framed view while somebody
// aims), and views framing a set of points or units. Only settings are computed here;
// the battle's camera movers move the camera there.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle/camera/framed_unit.h"
#include "battle/grid/grid_manager.h"

namespace velmora::battle {

class camera_framing_t {
 public:
  // The x of a world point on the screen (client pixels) seen from a camera setting;
  // by default through the renderer's viewport and projection.
  using screen_x_t = std::function<float(const D3DXVECTOR3& world, const camera_setting_t& camera)>;

  explicit camera_framing_t(const grid_manager_t* grid);

  // The focus token: the focus is active while any holder keeps it; a new token drops
  // the framed view kept so far. The focus column is n + 1, or the party reach for n < 0.
  std::shared_ptr<int> hold_camera_focus(int n);
  bool focus_active() const { return !focus_.expired(); }

  camera_setting_t default_camera() const;
  camera_setting_t current_camera() const;
  camera_setting_t framing_camera(int kind);
  camera_setting_t enemy_side_camera();
  camera_setting_t camera_for_points(const std::vector<D3DXVECTOR3>& points, int kind, bool close_up_allowed);

  // The four points a unit adds around p.
  static void add_unit_points(std::vector<D3DXVECTOR3>& out, const D3DXVECTOR3& p, int side, const unit_row_t* row);
  camera_setting_t camera_for_actor_and_targets(const framed_unit_t& actor, const D3DXVECTOR3& actor_point,
                                                const std::vector<framed_unit_t>& targets, int kind);
  camera_setting_t camera_for_units(const std::vector<framed_unit_t>& units, int kind, bool close_up_allowed);
  camera_setting_t camera_for_units_or_point(const std::vector<framed_unit_t>& units, int kind,
                                             const framed_unit_t& unit, const D3DXVECTOR3& point);
  camera_setting_t camera_for_unit(const framed_unit_t& unit, int kind);
  camera_setting_t camera_for_unit_point(const framed_unit_t& unit, const D3DXVECTOR3& point, int kind);

  // The battle scene's stored camera; every setting starts from it.
  camera_setting_t stored_camera;
  std::int32_t focus_column_offset = 0;
  std::int32_t party_reach = 0;
  bool close_up = false;
  std::int32_t dear = 0;  // 0..100
  screen_x_t screen_x;
  const std::optional<camera_setting_t>& camera_override() const { return override_; }
  void drop_override() { override_.reset(); }

 private:
  const grid_manager_t* grid_;
  std::weak_ptr<int> focus_;
  std::optional<camera_setting_t> override_;
};

}  // namespace velmora::battle
