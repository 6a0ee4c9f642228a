// The battle's registered units, in registration order, and the drawable of their bodies.
// A walk raises the list's iteration depth; units added meanwhile wait and join when the
// outermost walk ends. Every pass the bodies are put back to front, one batch of ground
// shadows is built, and the shadows and then the bodies are drawn.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "battle/grid/grid_manager.h"
#include "battle/unit/depth_order.h"
#include "battle/unit/skin.h"
#include "battle/unit/unit.h"
#include "framework/advancer.h"

namespace velmora::graphic {
class file_texture_t;
}

namespace velmora::battle {

class phase_host_t;

class unit_manager_t : public drawer::drawable_t,
                       public advancer::advancable_t,
                       public unit_cell_query_t,
                       public std::enable_shared_from_this<unit_manager_t> {
 public:
  unit_manager_t() { drawer::drawable_t::set_priority(static_cast<std::int32_t>(0x80000002u)); }
  ~unit_manager_t() override;
  // Orders the bodies back to front and builds the shadow batch (unit_manager_draw.cpp).
  void prepare() override;
  // Draws the shadows in one call, then the bodies in that order with one draw context.
  void draw() override;
  // The units advance themselves (they join the battle's advancables when they enter).
  void advance(const advancer::advance_context_t&) override {}
  // Registers a unit when it loads its skin; party units (group 1) are counted.
  void add_unit(const std::shared_ptr<unit_t>& unit);
  void add(const std::shared_ptr<unit_t>& unit) { add_unit(unit); }
  // A body to draw (its unit keeps it; the list only refers to it).
  void add_skin(const std::shared_ptr<skin::skin_t>& skin);
  const std::vector<std::weak_ptr<skin::skin_t>>& skins() const { return skins_; }

  // The first unit whose box contains the cell (any HP); empty when none.
  std::shared_ptr<unit_t> find_unit_at(grid_t cell) const;
  // The first unit with HP of at least 1 whose box contains the cell / overlaps the area.
  std::shared_ptr<unit_t> find_alive_unit_at(grid_t cell);
  std::shared_ptr<unit_t> find_alive_unit_in_area(const cell_list_t& cells);
  bool has_unit_at(grid_t cell) const override { return find_unit_at(cell) != nullptr; }
  // Living party units.
  std::vector<std::shared_ptr<unit_t>> living_party() const;
  // Every unit writes its state back (party units: HP and MP into the party record); run
  // when the battle ends and when the manager goes.
  void write_back_units();
  // Hands the pending defeat of every unit off the party's side to the battle (the debug
  // command "win").
  void defeat_enemies();
  // Every unit gives back the effect granted under id 2500, which is told to end.
  void take_effect_2500_from_all();
  // Calls the function for every unit off the party's side.
  void for_each_non_pc(const std::function<void(const std::shared_ptr<unit_t>&)>& visit);
  // Units whose cell box meets a sorted cell list (unit_manager_area.cpp).
  std::vector<std::shared_ptr<unit_t>> units_in_area(const cell_list_t& cells);
  // Re-places the party units on their cells after the grid's view changed.
  void reposition_pc_units(const grid_manager_t* grid);

  // Calls `visit` for every unit that still exists; stops early when it returns false.
  template <class F>
  void walk(F&& visit) {
    ++depth_;
    struct leave_t {
      unit_manager_t* self;
      ~leave_t() {
        if (--self->depth_ == 0) self->merge();
      }
    } leave{this};
    for (std::size_t i = 0; i < units_.size(); ++i) {
      const std::shared_ptr<unit_t>& unit = units_[i];
      if (!unit) continue;
      if (!visit(unit)) break;
    }
  }

  const std::vector<std::shared_ptr<unit_t>>& units() const { return units_; }
  int depth() const { return depth_; }
  std::int32_t player_count() const { return player_count_; }
  const std::vector<shadow_vertex_t>& shadow_vertices() const { return shadow_vertices_; }
  const std::vector<std::uint16_t>& shadow_indices() const { return shadow_indices_; }

 private:
  void merge();
  void order_skins();
  void build_shadows();
  std::vector<std::shared_ptr<unit_t>> units_;
  std::vector<std::shared_ptr<unit_t>> pending_;
  int depth_ = 0;
  std::int32_t player_count_ = 0;
  std::vector<std::weak_ptr<skin::skin_t>> skins_;
  std::shared_ptr<graphic::file_texture_t> shadow_texture_;
  bool shadow_tried_ = false;
  std::vector<shadow_vertex_t> shadow_vertices_;
  std::vector<std::uint16_t> shadow_indices_;
  std::size_t logged_shadows_ = 0;
};

// The corner cell of a free square of size n (one cell for n = 0) near the box, on the
// enemies' side of the grid and accepted by the filter; (0, 0) when none of the 64 places
// of the outward search pattern is free.
grid_t find_free_place(phase_host_t& system, const box_t& box, int size, bool side,
                       const std::function<bool(const box_t&)>& filter = {});

}  // namespace velmora::battle
