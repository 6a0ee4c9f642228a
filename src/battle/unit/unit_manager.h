// The battle's registered units, in registration order. A walk raises the list's
// iteration depth; units added meanwhile wait and join when the outermost walk ends. The
// list is drawn with the battle's drawables and answers which unit stands on a cell.
#pragma once

#include <memory>
#include <vector>

#include "battle/grid/grid_manager.h"
#include "battle/unit/skin.h"
#include "battle/unit/unit.h"
#include "framework/advancer.h"

namespace velmora::battle {

class unit_manager_t : public drawer::drawable_t, public advancer::advancable_t, public unit_cell_query_t {
 public:
  unit_manager_t() { drawer::drawable_t::set_priority(static_cast<std::int32_t>(0x80000002u)); }
  // Orders the bodies back to front by their screen depth (stable; expired ones leave).
  void prepare() override;
  // Draws the bodies in that order with one draw context (unit_manager_draw.cpp).
  void draw() override;
  // The units advance themselves (they join the battle's advancables when they enter).
  void advance(const advancer::advance_context_t&) override {}
  void add(const std::shared_ptr<unit_t>& unit);
  // A body to draw (its unit keeps it; the list only refers to it).
  void add_skin(const std::shared_ptr<skin::skin_t>& skin);
  const std::vector<std::weak_ptr<skin::skin_t>>& skins() const { return skins_; }

  // The first unit whose box contains the cell; empty when none.
  std::shared_ptr<unit_t> find_unit_at(grid_t cell) const;
  bool has_unit_at(grid_t cell) const override { return find_unit_at(cell) != nullptr; }
  // Living party units.
  std::vector<std::shared_ptr<unit_t>> living_party() const;
  // Every unit writes its state back (party units: HP and MP into the party record).
  void write_back_units();
  // Hands every pending result of the units off the party's side to the battle (none is
  // pending until the battle actions exist).
  void defeat_enemies() {}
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

 private:
  void merge();
  std::vector<std::shared_ptr<unit_t>> units_;
  std::vector<std::shared_ptr<unit_t>> pending_;
  std::vector<std::weak_ptr<skin::skin_t>> skins_;
  int depth_ = 0;
};

}  // namespace velmora::battle
