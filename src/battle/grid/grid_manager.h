// The battle's grid object: where each cell lies in the battle field, which cell a screen
// point picks, per-cell position offsets, the widening of the enemy block, the
// registrations of everything the grid shows (each lasts while its caller holds the
// returned object), the view fit of the party column and the search patterns for free
// places. The meshes the registrations become are drawn by the grid drawers.
//
// Names used elsewhere for these members: `cell_states` is `cell_offsets`, `cells_dirty`
// is `update_pending` and `offsets_dirty` is `rebuild_pending`.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/grid/grid_layers.h"
#include "battle/grid/raw_grid_manager.h"
#include "framework/advancer.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora {
using group_id = std::int32_t;
}  // namespace velmora

namespace velmora::battle {

template <class A, class B>
struct group_t {
  A first{};
  B second{};
};

struct nearby_pattern_t {
  std::int32_t size = 0;
  bool backwards = false;
  cell_list_t offsets;
};

// The camera setting {target x, y, z, yaw, pitch, distance}.
struct camera_setting_t {
  float target_x = 0, target_y = 0, target_z = 0, yaw = 0, pitch = 0, distance = 0;
};

// What a pick asks of the unit manager: whether a unit stands on a cell.
class unit_cell_query_t {
 public:
  virtual ~unit_cell_query_t() = default;
  virtual bool has_unit_at(grid_t cell) const = 0;
};

// What an area highlight frames: the cells' world positions; the origin's side gives the
// quad size.
struct area_target_t {
  grid_t origin;
  std::vector<D3DXVECTOR3> positions;
};

// The transforms a screen point is unprojected through.
struct pick_view_t {
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX projection, view, world;
  // The device's current viewport and transforms (identity without a device).
  static pick_view_t from_device();
};

class grid_manager_t : public raw_grid_manager_t,
                       public advancer::advancable_t,
                       public drawer::drawable_t,
                       public std::enable_shared_from_this<grid_manager_t> {
 public:
  class arrow_drawer_t : public drawer::drawable_t {
   public:
    arrow_drawer_t(grid_manager_t* grid, int layer_set) : grid(grid), layer_set(layer_set) {}
    void draw() override { grid->draw_layer_set(layer_set); }
    grid_manager_t* grid;
    int layer_set;
  };
  using cell_vector_t = cell_list_t;
  using group_cells_t = std::pair<group_id, cell_vector_t>;

  grid_manager_t();
  // Takes a ready area table (tools and tests).
  explicit grid_manager_t(area_table_t table);

  // The per-frame update of the meshes while the clock runs: a rebuild after a change of
  // the registrations, else the colour fade; the area highlights fade once released.
  void advance(const advancer::advance_context_t& context) override;
  void prepare() override {}
  void draw() override { draw_layer_set(0); }
  // 0: area highlights and every layer; 1: the target frames; 2: the arrows.
  void draw_layer_set(int set);

  // A highlight of the target's cells, fully shown while the token lives, fading out over
  // 2/3 s once it is released; empty when highlights are off or there is no position.
  std::shared_ptr<void> add_area_highlight(const area_target_t& target);

  // Layers 0..4 and the cell-state layers 0..2; other indexes throw std::out_of_range.
  grid_layer_t& layer(int index);
  cell_layer_t& cell_layer(int index);
  arrow_layer_t& arrow_layer() { return arrow_layer_; }

  // Setup and extents.
  std::pair<std::shared_ptr<arrow_drawer_t>, std::shared_ptr<arrow_drawer_t>> setup(grid_t size, int near, int far);
  int near_limit_column() const { return extent[side_enemy].x0 + near_depth; }
  bool set_min_column(int column);
  bool extend_columns(int column);

  // World mapping.
  D3DXVECTOR3 player_ground_position(grid_t cell) const;
  D3DXVECTOR3 cell_to_world(grid_t cell, bool with_offset) const;
  D3DXVECTOR3 box_to_world(grid_t cell, D3DXVECTOR3 size, bool with_offset) const;
  D3DXVECTOR3 cell_offset(grid_t cell) const;
  bool set_cell_offset(grid_t cell, D3DXVECTOR3 v);
  bool remove_cell_offset(grid_t cell);

  // Picking.
  D3DXVECTOR3 unproject_to_ground(const pick_view_t& view, D3DXVECTOR2 point, float height) const;
  D3DXVECTOR3 unproject_to_ground(D3DXVECTOR2 point, float height) const {
    return unproject_to_ground(pick_view_t::from_device(), point, height);
  }
  grid_t cell_at_screen(const pick_view_t& view, D3DXVECTOR2 point, const unit_cell_query_t* units) const;
  grid_t cell_at_screen(D3DXVECTOR2 point, const unit_cell_query_t* units) const {
    return cell_at_screen(pick_view_t::from_device(), point, units);
  }
  grid_t cell_at_world(D3DXVECTOR3 p, const unit_cell_query_t* units) const;

  // Registrations.
  std::shared_ptr<box_t> add_box(const box_t& box);
  std::shared_ptr<box_t> add_unit_box(const box_t& box);
  std::shared_ptr<group_t<bool, bool>> add_group_flags();
  std::shared_ptr<grid_t> add_cell(std::vector<std::weak_ptr<void>>& list, grid_t cell);
  std::shared_ptr<grid_t> add_marked_cell(grid_t cell);
  std::shared_ptr<group_cells_t> add_group_cells(std::vector<std::weak_ptr<void>>& list, group_id group,
                                                 cell_vector_t cells);
  std::shared_ptr<group_cells_t> add_group_cell_range(std::vector<std::weak_ptr<void>>& list, group_id group,
                                                      const grid_t* first, const grid_t* last);
  std::shared_ptr<cell_vector_t> add_area(cell_vector_t cells);
  void set_selectable(cell_vector_t cells);
  bool is_selectable(grid_t cell) const;

  // Camera.
  bool fit_view(int first_row, int last_row, float units_radius);
  camera_setting_t adjust_camera(camera_setting_t camera, bool wide) const;

  // The i-th offset of the free-place search pattern around a box of width x height.
  const grid_t& nearby_offset(std::size_t i, int width, int height, bool backwards);

  std::int32_t near_depth = 1;
  std::int32_t far_depth = 1;
  D3DXVECTOR3 world_offset{0, 0, 0};
  float party_z_offset = 0;
  float zoom = 1.0f;
  bool has_content = false;
  bool update_pending = false;
  bool rebuild_pending = false;
  std::shared_ptr<arrow_drawer_t> arrow_drawers[2];
  std::map<grid_t, D3DXVECTOR3> cell_offsets;
  cell_vector_t selectable;
  std::vector<std::weak_ptr<cell_vector_t>> area_list;
  std::vector<std::weak_ptr<box_t>> unit_boxes;
  std::map<grid_t, box_t> cell_boxes;
  // 0 group flag pairs, 1 single cells, 2 and 3 cell lists tagged with a group, 4 marked cells.
  std::vector<std::weak_ptr<void>> lists[5];
  std::map<int, nearby_pattern_t> patterns[4];
  // The last live registration of each list at the last rebuild.
  std::weak_ptr<void> seen_tails[5];
  std::deque<area_mesh_t> area_meshes;

 private:
  void rebuild();
  void fade(double elapsed);
  void fade_area_meshes(double elapsed);
  void shade_sides();
  void build_frames_and_arrows(const cell_vector_t& reference);
  cell_layer_t cell_layers_[3];
  grid_layer_t frame_layer_;
  arrow_layer_t arrow_layer_;
  void extend_ring(nearby_pattern_t& pattern, std::size_t length) const;
  void extend_square(nearby_pattern_t& pattern, std::size_t length);
  void mark_changed() { update_pending = rebuild_pending = true; }
};

}  // namespace velmora::battle
