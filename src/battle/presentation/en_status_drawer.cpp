// The enemy plates: frame, name plate, HP gauge with the damage a previewed skill would do,
// the activity count and the condition icons, over the unit while the plate marker lives.
#include <algorithm>
#include <cmath>

#include "battle/action/action.h"
#include "battle/action/formulas.h"
#include "battle/grid/grid_manager.h"
#include "battle/presentation/status_drawer.h"
#include "battle/unit/unit.h"
#include "core/view.h"
#include "framework/graphic/state_guards.h"

namespace velmora::battle {

namespace {

D3DXVECTOR2 v2(float x, float y) { return D3DXVECTOR2(x, y); }

// One slot for all the plates. It holds the marker weakly, so the marker dies with the last plate
// that lets go of it, and the next plate to need one makes it anew.
std::weak_ptr<void>& plate_slot() {
  static std::weak_ptr<void> slot;
  return slot;
}

// The body's effective opacity; a unit without a body counts as shown.
float opacity_of(const unit_t& unit) { return unit.skin ? unit.skin->alpha : 1.0f; }

}  // namespace

// `large` picks the pictures of the second frame and both gauges, so it must be declared before
// them. The damage gauge stays invisible until a preview.
en_status_drawer_t::en_status_drawer_t(unit_t& u)
    : status_drawer_t(u),
      large(u.info.size > 1),
      frame(v2(1, 1), image_info_t(450), v2(0, 0)),
      frame2(v2(1, 1), image_info_t(large ? 461 : 460), v2(0, 0)),
      name_plate(v2(1, 1), image_info_t(1000 + u.info.character), v2(0, 0)),
      damage_gauge(v2(1, 1), large ? 481 : 480, 0.0f, -1, v2(0, 0)),
      hp_gauge(v2(1, 1), large ? 471 : 470, 0.0f, -1, v2(0, 0)),
      number(v2(1, 1), 160, 0, 1, v2(0, 0)) {
  drawer::drawable_t::set_priority(5);
  damage_gauge.set_alpha(0.0f);
}

void en_status_drawer_t::notify(int kind) {
  if (kind != 2) return;
  world = unit->display_position();
  max_hp = unit->max_points[0];
  ratio = gauge_ratio(unit->points[0], unit->max_points[0]);
  // During a preview the gauge keeps showing the expected result; the new ratio is stored all the
  // same, for `end_preview` to put back.
  if (!preview_active) hp_gauge.set_ratio(ratio);
  // Less than one whole point counts as dead, so 0.4 points left already hide the plate.
  dead = unit->points[0] < 1.0f;
  refresh_conditions();
  number.set_number(static_cast<std::uint32_t>(std::max(unit->activity, 0)));
  if (grid) {
    // With a first column of 10, a near depth of 2 and a far depth of 5, a unit at 11 gets
    // placement 0, at 13 placement 1 and at 15 placement 2. Condition 26 turns the last case into
    // 1 but doesn't change a 0. Without a grid the earlier placement stays.
    const int first = grid->extent[side_enemy].x0;
    // The first boundary is the near limit; the engagement column the one `is_engaged` uses.
    if (unit->cell_box.x0 < first + grid->near_depth)
      placement = 0;
    else if (unit->cell_box.x0 < first + grid->far_depth || unit->conditions.has(26))
      placement = 1;
    else
      placement = 2;
  }
  unit->set_idle_variant(placement == 0);  // "stand_2" in the engaged band and beyond
  if (placement == 0) {
    plate_marker.reset();
  } else if (!plate_marker) {
    // Joins the marker another plate already holds, and makes and publishes a new one when there
    // is none.
    plate_marker = plate_slot().lock();
    if (!plate_marker) {
      plate_marker = std::make_shared<int>(2);
      plate_slot() = plate_marker;
    }
  }
}

void en_status_drawer_t::refresh_conditions() { sync_icons(anchor.scale * 0.8f); }

bool en_status_drawer_t::showing() const { return marker_alive(2) && !dead && opacity_of(*unit) > 0.0f; }

// Just gathers time. `prepare` hands the sum to the icons and clears it, so time spent hidden
// reaches them in one piece when the plate next shows.
void en_status_drawer_t::advance(const advancer::advance_context_t& context) {
  if (context.flags & advancer::advance_context_t::kClockRuns) icon_clock += context.elapsed;
}

void en_status_drawer_t::end_preview() {
  preview_active = false;
  damage_gauge.set_alpha(0.0f);
  hp_gauge.set_ratio(ratio);
}

void en_status_drawer_t::prepare() {
  // Tested before the visibility, so a preview whose holder has let go also ends on a hidden
  // plate.
  if (preview_active && preview_handle.expired()) end_preview();
  if (!showing()) return;
  update_anchor();
  const float x = static_cast<float>(anchor.x), y = static_cast<float>(anchor.y), s = anchor.scale;
  const D3DXVECTOR2 scale(s, s);
  for (shape::shape_t* piece : std::initializer_list<shape::shape_t*>{&frame, &frame2, &name_plate, &damage_gauge,
                                                                      &hp_gauge, &number})
    piece->set_scale(scale);
  // For a large unit this cancels the shift below and the frame starts at `x`; for others it
  // starts at `x - 16 * s`.
  const float h = large ? 16 * s : 0.0f;
  frame.set_position(x + h - 16 * s, y);
  frame2.set_position(x - 66 * s, y);
  hp_gauge.set_position(x - 66 * s, y);
  damage_gauge.set_position(x - 66 * s, y);
  name_plate.set_position(x + s, y - 6 * s);
  number.set_position(x + 17 * s, y + 4 * s);
  if (icons) {
    icons->set_scale(0.8f * s);
    icons->set_position(x - 20 * s, y - 8 * s);
    icons->advance(icon_clock);
  }
  icon_clock = 0;
}

void en_status_drawer_t::draw() {
  // `INT_MAX` means that the anchor has no place yet. `preview` sets it too, so nothing is drawn
  // until `prepare` has updated the anchor.
  if (!showing() || anchor.x == INT_MAX) return;
  graphic::screen_draw_guard_t guard(D3DTEXF_LINEAR);
  graphic::sampler_state_guard_t mip(0, D3DSAMP_MIPFILTER, gauge_mip_filter());
  // The HP gauge comes last, over the damage gauge at the same position, so the part of the damage
  // gauge that sticks out is the expected loss.
  for (shape::shape_t* piece : std::initializer_list<shape::shape_t*>{&frame, &frame2, &name_plate, &number,
                                                                      &damage_gauge, &hp_gauge}) {
    piece->update();
    piece->draw();
  }
  if (icons) icons->draw();
}

// The preview lasts as long as the caller holds the returned handle. Without `force` a live
// preview is returned as it is and `out` stays untouched. With it the result is computed again,
// and the old holder letting go no longer ends the new preview.
std::shared_ptr<status_drawer_t::has_hide_t> en_status_drawer_t::preview(unit_t& actor, std::int32_t dear_bonus,
                                                                         const skill_row_t* chain, int& role, float& out,
                                                                         float, bool force) {
  if (!force)
    if (auto kept = preview_handle.lock()) return kept;
  // The resolution's own formula with the same pairs and dear bonus, without the variation.
  float damage = 0;
  // Tells a chain without any damage row from one whose damage adds up to 0; the latter still gets
  // a preview.
  bool counted = false;
  const actor_pairs_t actor_pairs = actor_pairs_t::of_unit(actor);
  const target_pairs_t target_pairs = target_pairs_t::of_unit(*unit);
  for (const skill_row_t* row : preview_rows(chain, actor.level, role)) {
    if (row->effect != 203 && row->effect != 205) continue;
    counted = true;
    damage += static_cast<float>(action_t::compute_damage(*row, actor, *unit, actor_pairs, target_pairs, dear_bonus, 0.0f));
  }
  if (!counted) {
    // The new handle isn't remembered here, so the next call computes again instead of returning
    // it.
    if (auto kept = preview_handle.lock()) kept->hide();
    preview_handle.reset();
    expected_damage = 0;
    if (preview_active) end_preview();
    return std::make_shared<pop_dummy_drawer_t>();
  }
  anchor.x = INT_MAX;  // the next anchor update counts as a change
  auto handle = std::make_shared<pop_dummy_drawer_t>();
  preview_handle = handle;
  // With 80 points and a damage of 30, this gauge is set from 50 points and the damage gauge from
  // 80.
  hp_gauge.set_ratio(gauge_ratio(unit->points[0] - damage, max_hp));
  damage_gauge.set_ratio(gauge_ratio(unit->points[0], max_hp));
  damage_gauge.set_alpha(1.0f);
  expected_damage = static_cast<std::int32_t>(damage);
  preview_active = true;
  // Raises `out` but doesn't lower it, so a caller passing the same variable to several plates
  // ends up with the largest damage.
  out = std::max(out, damage);
  return handle;
}

}  // namespace velmora::battle
