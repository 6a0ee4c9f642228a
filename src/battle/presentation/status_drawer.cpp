// Status drawers: the markers, the party's panels and the popped HP gauge.
#include "battle/presentation/status_drawer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "battle/action/formulas.h"
#include "battle/battle_helpers.h"
#include "battle/grid/grid_manager.h"
#include "battle/unit/unit.h"
#include "core/settings.h"
#include "core/view.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/state_guards.h"
#include "core/log.h"
#include "framework/renderer/picking.h"
#include "gamedata/bt_tables.h"
#include "gamedata/heal_amount.h"

namespace velmora::battle {

namespace {

// These bounds keep a partly filled gauge from reaching exactly 0 or 1, which are left for empty
// and full.
constexpr float kRatioFloor = 1.0f / 8388608.0f;  // 2^-23
constexpr float kRatioCeiling = 0.9999999f;

// The list is shared by the whole process and holds weak references; notify_all removes the
// expired ones.
std::vector<std::weak_ptr<status_drawer_t>>& drawer_list() {
  static std::vector<std::weak_ptr<status_drawer_t>> list;
  return list;
}

// Kept by notification index. A marker counts as alive for as long as some caller holds the
// pointer that notify_all returned.
std::map<int, std::weak_ptr<void>>& markers() {
  static std::map<int, std::weak_ptr<void>> table;
  return table;
}

std::weak_ptr<void>& raise_slot() {
  static std::weak_ptr<void> slot;
  return slot;
}

float status_view_scale() { return static_cast<float>(CurrentView().scale); }

D3DXVECTOR2 status_v2(float x, float y) { return D3DXVECTOR2(x, y); }

float rounded(float v) { return static_cast<float>(round_half_even(static_cast<double>(v))); }

}  // namespace

// Projects with the matrices held in the picking cache, not with ones read from the device. The
// result holds pixels in x and y and the depth in z.
D3DXVECTOR3 project_world(const D3DXVECTOR3& point) {
  renderer::picking_cache_t& cache = renderer::picking_cache();
  D3DXVECTOR3 out;
  D3DXVec3Project(&out, &point, &cache.viewport, &cache.projection, &cache.view, &cache.world);
  return out;
}

void log_effect_view(int number, const unit_t& target) {
  const D3DXVECTOR3 feet = project_world(target.position);
  const D3DXVECTOR3 head = project_world(target.position + D3DXVECTOR3(0, target.info.height * target.info.scale, 0));
  const D3DVIEWPORT9& view = renderer::picking_cache().viewport;
  LogPrint("battle view: effect %d on unit %d, feet (%.0f, %.0f), head (%.0f, %.0f) in %lux%lu", number,
           target.info.kind, feet.x, feet.y, head.x, head.y, static_cast<unsigned long>(view.Width),
           static_cast<unsigned long>(view.Height));
}

// 50 of 200 gives 0.25. Anything below 1 counts as empty, and so does NaN because of the negated
// test. The full check comes before the division, so a maximum of 0 is never divided by.
float gauge_ratio(float value, float maximum) {
  if (!(value >= 1.0f)) return 0.0f;
  if (value >= maximum) return 1.0f;
  return std::clamp(value / maximum, kRatioFloor, kRatioCeiling);
}

// ---- value / maximum ----

fraction_display_t::fraction_display_t(float s)
    : value(status_v2(s, s), 260, 0, 1, status_v2(0, 0)),
      maximum(status_v2(s, s), 270, 0, 1, status_v2(0, 0)),
      separator(status_v2(s, s), image_info_t(390), status_v2(0, 0)) {}

// The number agrees with the gauge: 0.4 shows 0, and 99.6 of 100 shows 99, since only a full value
// may show the maximum. The inner max keeps the clamp bounds in order for a maximum such as 1.5,
// where top - 1 would fall below 1.
void fraction_display_t::show(float v, float m) {
  const float top = std::max(m, 0.0f);
  maximum.set_number(static_cast<std::uint32_t>(top));
  float shown = v;
  if (v < 1.0f)
    shown = 0;
  else if (v >= top)
    shown = top;
  else
    shown = std::clamp(v, 1.0f, std::max(1.0f, top - 1.0f));
  value.set_number(static_cast<std::uint32_t>(shown));
}

// Works leftwards from the maximum, reserving a fixed number of digits so the separator stays put
// when the number gets shorter. With o.x = -79, 4 digits of width 10 and a separator 8 wide, the
// separator goes to -120 and the value to -128. These offsets are unscaled until the final
// multiplication by s.
void fraction_display_t::layout(const D3DXVECTOR2& p, const D3DXVECTOR2& o, int digits, float s) {
  const D3DXVECTOR2 scale(s, s);
  value.set_scale(scale);
  maximum.set_scale(scale);
  separator.set_scale(scale);
  maximum.update();
  const float y = p.y + o.y * s;
  const float separator_x = o.x - 1.0f - static_cast<float>(digits) * maximum.widest_digit();
  const float value_x = separator_x - (separator.right() - separator.left());
  maximum.set_position(p.x + o.x * s, y);
  separator.set_position(p.x + separator_x * s, y);
  value.set_position(p.x + value_x * s, y);
}

void fraction_display_t::set_colour(std::uint32_t colour) {
  value.set_colour(colour);
  maximum.set_colour(colour);
  separator.set_colour(colour);
}

void fraction_display_t::update() {
  value.update();
  maximum.update();
  separator.update();
}

void fraction_display_t::draw() {
  maximum.draw();
  separator.draw();
  value.draw();
}

// ---- the base drawer ----

status_drawer_t::status_drawer_t(unit_t& u) : unit(&u) {
  anchor.owner = this;
  anchor.scale = status_view_scale();
}

status_drawer_t::~status_drawer_t() {
  // A name label still held by someone reads this drawer's anchor: it goes blank instead.
  if (auto pair = std::static_pointer_cast<label_pair_t>(label.lock()))
    if (pair->label) pair->label->anchor = nullptr;
}

// Separate from the constructor because the registries need the shared pointer, which does not
// exist until construction is over. The grid and the world position are set before notify, which
// may use them. A drawer that joins while its group's marker is alive is notified at once, as it
// missed the original round.
void status_drawer_t::attach(const std::shared_ptr<status_drawer_t>& self, advancer::advancables_t& advancables,
                             drawer::drawables_t& registry, grid_manager_t* g) {
  grid = g;
  drawables = &registry;
  drawer_list().push_back(self);
  world = unit->display_position();
  advancables.add(std::static_pointer_cast<advancer::advancable_t>(self));
  registry.add(std::static_pointer_cast<drawer::drawable_t>(self));
  if (unit->group == 1) {
    if (marker_alive(1)) notify(1);
  } else if (marker_alive(2)) {
    notify(2);
  }
}

// The plain drawer has nothing to predict: it leaves role and the output value untouched and still
// returns an object, so callers need no null check here.
std::shared_ptr<status_drawer_t::has_hide_t> status_drawer_t::preview(unit_t&, std::int32_t, const skill_row_t*, int&,
                                                                     float&, float, bool) {
  return std::make_shared<pop_dummy_drawer_t>();
}

// Uses find, not the index operator, so that asking about a marker adds no entry to the table.
bool status_drawer_t::marker_alive(int index) {
  auto it = markers().find(index);
  return it != markers().end() && !it->second.expired();
}

// The caller must keep the result, since the marker dies with its last holder. While it lives, a
// repeated call returns the same marker and notifies nobody unless forced.
std::shared_ptr<void> status_drawer_t::notify_all(int index, bool force) {
  std::shared_ptr<void> marker = markers()[index].lock();
  const bool made = !marker;
  // The marker is stored before the drawers are told, because their notify asks marker_alive.
  if (made) {
    marker = std::make_shared<int>(index);
    markers()[index] = marker;
  }
  if (made || force) {
    auto& list = drawer_list();
    std::erase_if(list, [](const std::weak_ptr<status_drawer_t>& w) { return w.expired(); });
    // The loop walks a copy, so a drawer attached during a notification cannot invalidate the
    // iteration.
    const auto copy = list;
    for (const auto& weak : copy)
      if (auto drawer = weak.lock()) drawer->notify(index);
  }
  return marker;
}

// Compares whole pixels, so movement below a pixel does not raise the change count that followers
// of the anchor check before placing themselves again. Only the projection is renewed here; world
// keeps the position last stored in it.
bool status_drawer_t::update_anchor() {
  const D3DXVECTOR3 p = project_world(world);
  const std::int32_t x = round_half_even(static_cast<double>(p.x));
  const std::int32_t y = round_half_even(static_cast<double>(p.y));
  const float s = unit->skin_size_ratio * status_view_scale() * 0.12f;
  if (x == anchor.x && y == anchor.y && s == anchor.scale) return false;
  anchor.x = x;
  anchor.y = y;
  anchor.scale = s;
  shape::bump(anchor.changes);
  return true;
}

// The icon row exists only while the unit has conditions, and is made again when the next one
// appears.
void status_drawer_t::sync_icons(float s) {
  if (unit->conditions.empty()) {
    icons.reset();
    return;
  }
  if (!icons) icons = std::make_unique<condition_icon_row_t>(s);
  icons->sync(*unit);
}

// ---- the party's panels ----

pc_status_drawer_t::pc_status_drawer_t(unit_t& u, std::int32_t n)
    : status_drawer_t(u),
      scale(status_view_scale()),
      face_picture(status_v2(scale, scale), image_info_t(500 + u.race_id), status_v2(0, 0)),
      plate(status_v2(scale, scale), image_info_t(1000 + u.info.character), status_v2(0, 0)),
      number(status_v2(scale, scale), 170, static_cast<std::uint32_t>(std::max(n, 0)), 1, status_v2(0, 0)),
      hp_text(scale),
      mp_text(scale),
      hp_gauge(status_v2(scale, scale), 800, 0.0f, -1, status_v2(0, 0)),
      mp_gauge(status_v2(scale, scale), 801, 0.0f, -1, status_v2(0, 0)) {
  drawer::drawable_t::set_priority(8);
  mp_text.set_colour(0xFFE0E0FFu);
}

std::shared_ptr<void> pc_status_drawer_t::face_marker() {
  if (auto live = face.lock()) return live;
  auto marker = std::make_shared<int>(1);
  face = marker;
  return marker;
}

// Unlike the face marker, which belongs to one panel, this one sits in a single slot shared by all
// panels, so holding it affects every panel in the bottom layout.
std::shared_ptr<void> pc_status_drawer_t::raise_marker() {
  if (auto live = raise_slot().lock()) return live;
  auto marker = std::make_shared<int>(1);
  raise_slot() = marker;
  return marker;
}

// Called on each advance while the unit has a status panel, so an unchanged place must return
// early or the slide would restart its target every frame. Mode -1 is a value compute_mode does
// not return, which forces a new target.
void pc_status_drawer_t::set_place(int i, int n) {
  n = std::max(n, 1);
  if (i == index && n == count) return;
  index = i;
  count = n;
  if (mode == 2) return;  // not placed yet: the first refresh places it
  mode = -1;              // the targets are recomputed at the next advance
  motion_active = true;
}

bool pc_status_drawer_t::face_held() const {
  return !face.expired();
}

bool pc_status_drawer_t::raised() { return !raise_slot().expired(); }

// The picture is a base plus the race: for race 3 it is 503 normally, 603 while the face marker is
// held and 703 once the unit has fallen. Falling takes precedence over the marker.
void pc_status_drawer_t::update_face() {
  const std::int16_t base = !alive ? 700 : (face_held() ? 600 : 500);
  if (base == face_base) return;
  face_base = base;
  set_picture(face_picture, base + unit->race_id);
}

// Copies the unit's points into the texts and gauges; between notifications the panel keeps
// showing the old numbers. The alive flag must be set before update_face, which chooses the
// picture by it.
void pc_status_drawer_t::notify(int kind) {
  if (kind != 1) return;
  world = unit->display_position();
  hp_text.show(unit->points[0], unit->max_points[0]);
  // Below a fifth of the maximum the text takes the other colour: 19 of 100 does, 20 of 100 does
  // not. The check on the maximum prevents a division by zero.
  hp_text.set_colour(unit->max_points[0] > 0 && unit->points[0] / unit->max_points[0] < 0.2f ? 0xFFFFC8A0u : 0xFFE0FFE0u);
  hp_gauge.set_ratio(gauge_ratio(unit->points[0], unit->max_points[0]));
  mp_text.show(unit->points[1], unit->max_points[1]);
  mp_gauge.set_ratio(gauge_ratio(unit->points[1], unit->max_points[1]));
  alive = unit->points[0] >= 1.0f;
  update_face();
  refresh_conditions();
  // A resting panel is woken with an advance of zero time. The flag is set by hand so the mode and
  // start position are worked out even while the battle clock stands still.
  if (!motion_active) {
    motion_active = true;
    advancer::advance_context_t context;
    context.flags = advancer::advance_context_t::kClockRuns;
    context.elapsed = 0;
    advance(context);
  }
}

void pc_status_drawer_t::refresh_conditions() { sync_icons(scale); }

// Modes 4 and 5 are the side column and 6 and 7 the bottom row, shown while marker 1 lives.
// Without it a shown panel leaves by mode 0 (side) or 1 (bottom), and a panel already leaving or
// not yet placed (2) keeps its mode.
int pc_status_drawer_t::compute_mode() const {
  if (!marker_alive(1)) {
    if (mode == 0 || mode == 1 || mode == 2) return mode;
    return bottom_layout ? 1 : 0;
  }
  if (bottom_layout) return raised() ? 7 : 6;
  return face_held() ? 5 : 4;
}

// Gives the shown position before any per-mode shift. In the bottom row the panels stand side by
// side, half a picture height above the edge; in the column they hang on the right edge, spread
// evenly between first and last.
D3DXVECTOR2 pc_status_drawer_t::base_target(int m) const {
  const RECT r = CurrentView().rect;
  const float W = face_picture.right() - face_picture.left();
  const float H = face_picture.bottom() - face_picture.top();
  const float s = scale;
  if (m == 1 || m == 6 || m == 7)
    return status_v2((W + 2.0f) * static_cast<float>(index + 1) * s, static_cast<float>(r.bottom) - H * s / 2.0f);
  const float span = grid ? static_cast<float>(grid->extent[side_party].y1 - grid->extent[side_party].y0) : 0.0f;
  // A side of one row has no span to divide by: its panels spread as if each had a row.
  const float k = span > 0 ? static_cast<float>(count - 1) / span : (count > 1 ? 1.0f : 0.0f);
  // For 3 panels, a span of 4, scale 1 and a view from 0 to 720, k is 0.5, first is 180 and last
  // 548, so the middle panel lies at 364. A larger k widens the column at both ends.
  const float first = static_cast<float>(r.top) + s * (240.0f - 120.0f * k);
  const float last = static_cast<float>(r.bottom) - s * (272.0f - 200.0f * k);
  const float y = count > 1 ? first + (last - first) * static_cast<float>(index) / static_cast<float>(count - 1) : first;
  return status_v2(static_cast<float>(r.right), y);
}

D3DXVECTOR2 pc_status_drawer_t::target_of(int m) const {
  D3DXVECTOR2 t = base_target(m);
  const float W = face_picture.right() - face_picture.left();
  const float H = face_picture.bottom() - face_picture.top();
  // Screen y grows downwards, so mode 7 sits 32 units lower than mode 6. Modes 1 and 0 move a
  // whole picture below or to the right to leave the view, and mode 5 steps 12 units inwards.
  if (m == 7) t.y += 32.0f * scale;
  if (m == 1) t.y += H * scale;
  if (m == 0) t.x += W * scale;
  if (m == 5) t.x -= 12.0f * scale;
  return status_v2(rounded(t.x), rounded(t.y));
}

void pc_status_drawer_t::advance(const advancer::advance_context_t& context) {
  // The command input places the panels: the unit's place among them.
  if (unit->status_panel) set_place(unit->status_panel->place, std::max(unit->status_panel->count, count));
  // The projection is renewed only while something may read the anchor.
  if (face_held() || !expectancy.expired() || !label.expired()) update_anchor();
  if ((context.flags & advancer::advance_context_t::kClockRuns) && motion_active) {
    const int m = compute_mode();
    if (m != mode) {
      const bool leaving_unplaced = mode == 2;
      mode = m;
      target = target_of(m);
      // A panel shown for the first time starts one picture size outside its place, below for the
      // bottom row and to the right for the column, so that it slides in. NaN in current marks a
      // panel that has no position yet.
      if (marker_alive(1) && (leaving_unplaced || std::isnan(current.x) || std::isnan(current.y))) {
        const float W = face_picture.right() - face_picture.left();
        const float H = face_picture.bottom() - face_picture.top();
        current = base_target(m);
        if (m == 1 || m == 6 || m == 7)
          current.y += H * scale;
        else
          current.x += W * scale;
      }
      pictures_dirty = true;
    }
    update_face();
    if (!std::isnan(current.x)) {
      // The slide runs in fixed steps of a sixtieth of a second, each covering a fifth of the
      // remaining way (100, 80, 64), so its pace does not depend on the frame rate. Unused time
      // stays in slide_clock.
      slide_clock += context.elapsed;
      while (slide_clock >= 1.0 / 60.0) {
        slide_clock -= 1.0 / 60.0;
        current += (target - current) * 0.2f;
      }
      // Steps of a fifth only approach the target, so the panel snaps to it once both round to the
      // same pixel; the equality test below relies on this.
      if (rounded(current.x) == rounded(target.x) && rounded(current.y) == rounded(target.y)) current = target;
      place_pictures(rounded(current.x), rounded(current.y));
      const bool arrived = current == target;
      // While marker 1 lives the motion stays active even at rest, so a change of mode is noticed
      // and draw keeps showing the panel.
      if (arrived && !marker_alive(1)) motion_active = false;
    }
  }
  // Runs whether or not the clock does, so the box follows its unit during a pause.
  if (auto box = expectancy.lock(); box && box->seen_changes != anchor.changes) box->place(anchor);
  if (icons) icons->advance(context.elapsed);
}

// Returns infinity when no bottom panel is in motion or shown, so a caller taking a minimum with
// it is unaffected.
float pc_status_drawer_t::bottom_panels_top() {
  // Where an image's upper edge lies: its position moved by its pivot (NaN: centred).
  auto top_of = [](const shape::image_t& image, float y, float s) {
    const float pivot = std::isnan(image.pivot_y()) ? -(image.bottom() - image.top()) / 2 : image.pivot_y();
    return y + pivot * s;
  };
  float top = std::numeric_limits<float>::infinity();
  for (const auto& weak : drawer_list()) {
    auto* panel = dynamic_cast<pc_status_drawer_t*>(weak.lock().get());
    if (!panel || !panel->bottom_layout || !panel->motion_active || std::isnan(panel->current.y)) continue;
    const float s = panel->scale, y = rounded(panel->current.y);
    // The plate's offset of 24 repeats the one in place_pictures and must change with it. A
    // centred picture 100 high at y = 670 and scale 1 has its top at 620.
    top = std::min({top, top_of(panel->face_picture, y, s), top_of(panel->plate, y - 24 * s, s)});
  }
  return top;
}

// Everything hangs on the face picture's position with offsets in unscaled units, so the parts
// keep their arrangement at any view scale.
void pc_status_drawer_t::place_pictures(float x, float y) {
  const float s = scale;
  face_picture.set_position(x, y);
  plate.set_position(x - 22 * s, y - 24 * s);
  number.set_position(x - 37 * s, y - 18 * s);
  hp_gauge.set_position(x - 159 * s, y + 32 * s);
  mp_gauge.set_position(x - 73 * s, y + 32 * s);
  hp_text.layout(status_v2(x, y), status_v2(-79, 25), 4, s);
  mp_text.layout(status_v2(x, y), status_v2(-9, 25), 3, s);
  if (icons) icons->set_position(x - 88 * s, y - 24 * s);
}

void pc_status_drawer_t::draw() {
  // The expectancy box is drawn last, over the panel, and also on its own when the panel is
  // hidden.
  auto box = expectancy.lock();
  const bool panel_shown = motion_active && !std::isnan(current.x);  // a resting panel is off screen
  if (!panel_shown && !(box && !box->hidden)) return;
  graphic::screen_draw_guard_t guard(D3DTEXF_LINEAR);
  if (panel_shown) {
    for (shape::shape_t* piece :
         std::initializer_list<shape::shape_t*>{&face_picture, &plate, &number, &mp_gauge, &hp_gauge}) {
      piece->update();
      piece->draw();
    }
    mp_text.update();
    mp_text.draw();
    hp_text.update();
    hp_text.draw();
    if (icons) icons->draw();
  }
  if (box && !box->hidden) box->draw();
}

// Role selects the rows and is also an output. For a chain of plain, drain and plain rows, role 1
// yields the drain row alone, while role 0 yields the two plain ones and comes back as -1 to tell
// the caller that a drain row was passed over.
std::vector<const skill_row_t*> preview_rows(const skill_row_t* head, int level, int& role) {
  std::vector<const skill_row_t*> rows;
  if (!head) return rows;
  // The level the action's later rows answer for when it is carried out.
  const std::int32_t effective = std::max(head->level, level);
  const skill_row_t* row = head;
  for (int step = 0; row && step < 32; ++step) {  // a looping chain ends here
    const bool drain = (row->flags_b & 0x20000u) != 0;
    if (role >= 1) {
      if (drain) rows.push_back(row);
    } else if (drain) {
      role = -1;
    } else {
      rows.push_back(row);
    }
    if (row->chain == 0) break;
    row = find_skill_row_for_level(row->chain, effective);
  }
  return rows;
}

// The drawer keeps only a weak reference to the box, so it disappears when the caller drops the
// result. Without force, a live box is returned as it is, and role and out stay unchanged.
std::shared_ptr<status_drawer_t::has_hide_t> pc_status_drawer_t::preview(unit_t& actor, std::int32_t dear_bonus,
                                                                         const skill_row_t* chain, int& role, float& out,
                                                                         float previous, bool force) {
  if (!force)
    if (auto kept = expectancy.lock()) return kept;
  double sums[2] = {0, 0};
  bool touched[2] = {false, false};
  // A null chain gives no rows, so the loop body may read the head's costs through it. Those costs
  // are passed for every row, not the row's own.
  for (const skill_row_t* row : preview_rows(chain, actor.level, role)) {
    if (row->effect < 300 || row->effect > 399) continue;
    // The same inputs the resolution passes, without the variation: the actor's stats and
    // condition pairs (21, 22), the unit's maximum HP as the base of kind 301.
    float pairs[4];
    actor_heal_pairs(actor, pairs);
    const float base = unit->max_points[0];
    struct {
      std::int32_t amount = 0, gauge = -1;
    } heal;
    heal.amount = compute_heal_amount(*row, heal.gauge, {actor.stats, actor.equip_bonuses(), pairs}, chain->hp_cost,
                                      chain->mp_cost, &base, previous, dear_bonus, 0.0f);
    if (heal.gauge != 0 && heal.gauge != 1) continue;
    sums[heal.gauge] += heal.amount;
    touched[heal.gauge] = true;
  }
  // With no heal to show, the caller gets a dummy instead of null, and out is raised to at least
  // 0.
  if (!touched[0] && !touched[1]) {
    expectancy.reset();
    expected_value = 0;
    out = std::max(out, 0.0f);
    return std::make_shared<pop_dummy_drawer_t>();
  }
  // If the chain heals both gauges, only HP is shown.
  const int gauge = touched[0] ? 0 : 1;
  const float current_value = gauge == 0 ? unit->points[0] : unit->points[1];
  const float maximum = gauge == 0 ? unit->max_points[0] : unit->max_points[1];
  // The sum starts from at least 1, so a unit at 0 with a heal of 50 is expected at 51. The value
  // is not capped here; the box draws a full gauge for anything at or above the maximum.
  const float expected = std::max(current_value, 1.0f) + static_cast<float>(sums[gauge]);
  // The anchor may be stale, since advance skips it while nobody uses it; it is renewed before the
  // box copies its place.
  update_anchor();
  auto box = std::make_shared<expectancy_t>(anchor, gauge, current_value, expected, maximum);
  expectancy = box;
  expected_value = static_cast<float>(sums[gauge]);
  // Taking the maximum lets one variable collect the largest heal over calls on several drawers.
  out = std::max(out, expected_value);
  return box;
}

pc_status_drawer_t::expectancy_t::expectancy_t(const anchor_t& a, int gauge, float current_value, float expected_value,
                                               float maximum)
    : frame(status_v2(a.scale, a.scale), image_info_t(820), status_v2(0, 0)),
      current(status_v2(a.scale, a.scale), 823, gauge_ratio(current_value, maximum), -1, status_v2(0, 0)),
      expected(status_v2(a.scale, a.scale), gauge == 0 ? 821 : 822,
               expected_value >= maximum ? 1.0f : gauge_ratio(expected_value, maximum), -1, status_v2(0, 0)) {
  place(a);
}

void pc_status_drawer_t::expectancy_t::place(const anchor_t& a) {
  // Remembering the change count tells advance that this box is up to date until the anchor moves
  // again.
  seen_changes = a.changes;
  const D3DXVECTOR2 at(static_cast<float>(a.x) - 11 * a.scale, static_cast<float>(a.y) + 8 * a.scale);
  const D3DXVECTOR2 s(a.scale, a.scale);
  frame.set_scale(s);
  current.set_scale(s);
  expected.set_scale(s);
  frame.set_position(at);
  current.set_position(at);
  expected.set_position(at);
}

void pc_status_drawer_t::expectancy_t::draw() {
  frame.update();
  frame.draw();
  current.update();
  current.draw();
  expected.update();
  expected.draw();
}

// ---- the popped HP gauge ----

hp_gauge_drawer_t::hp_gauge_drawer_t(const std::shared_ptr<unit_t>& u, double from, double to)
    : unit(u),
      screen_scale(CurrentView().scale),
      large(u->info.size > 1 || u->group == 1),
      world(u->position),
      gauge_scale(u->skin_size_ratio * static_cast<float>(screen_scale) * 0.12f),
      frame(status_v2(1, 1), image_info_t(460 + (large ? 1 : 0)), status_v2(0, 0)),
      gauge(status_v2(1, 1), 470 + (large ? 1 : 0), static_cast<float>(from), -1, status_v2(0, 0)),
      shown(from),
      target(to) {
  drawer::drawable_t::set_priority(9);
  const double d = to - from;
  // The change takes 0.6 s whatever its size: from 0.8 to 0.5 the speed is -0.5 per second. The
  // sign gives the direction that advance uses to detect an overshoot.
  speed = std::copysign(std::max(std::fabs(d) / 0.6, 1.0 / 8388608.0), d);
}

void hp_gauge_drawer_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  const double dt = context.elapsed;
  if (shown != target) {
    shown += speed * dt;
    // A long frame could carry the value past its target, so it is set to the target exactly,
    // which also ends the updates.
    if ((speed > 0 && shown > target) || (speed < 0 && shown < target)) shown = target;
    gauge.set_ratio(static_cast<float>(shown));
  }
  // The life runs from the start, alongside the gauge's movement and not after it.
  life -= dt;
  if (life <= 0) suicide();
}

void hp_gauge_drawer_t::prepare() {
  // A unit that fell (the blow that emptied the gauge) keeps its gauge where it last stood.
  if (auto u = unit.lock(); u && u->points[0] >= 1.0f) {
    world = u->position;
    gauge_scale = u->skin_size_ratio * static_cast<float>(screen_scale) * 0.12f;
  }
  const D3DXVECTOR3 p = project_world(world);
  const std::int32_t x = round_half_even(static_cast<double>(p.x));
  const std::int32_t y = round_half_even(static_cast<double>(p.y));
  // Nothing is placed again while pixel and scale are unchanged. The scale is compared too,
  // because it can change with the unit's size while the projected point stays where it was.
  if (x == last_x && y == last_y && frame.scale().x == gauge_scale) return;
  last_x = x;
  last_y = y;
  const float s = gauge_scale;
  const D3DXVECTOR2 at(static_cast<float>(x) - (large ? 14 : 30) * s, static_cast<float>(y) - 12 * s);
  frame.set_scale(status_v2(s, s));
  gauge.set_scale(status_v2(s, s));
  frame.set_position(at);
  gauge.set_position(at);
}

// Blending between mip levels needs both the user's setting and a minifying filter better than
// point. A missing device or a failed query counts as no filter and turns mipmapping off.
DWORD gauge_mip_filter() {
  DWORD min_filter = D3DTEXF_NONE;
  IDirect3DDevice9* d = graphic::device();
  if (!d || d->GetSamplerState(0, D3DSAMP_MINFILTER, &min_filter) != D3D_OK) min_filter = D3DTEXF_NONE;
  return g_Settings.MipMap != 0 && min_filter > D3DTEXF_POINT ? D3DTEXF_LINEAR : D3DTEXF_NONE;
}

void hp_gauge_drawer_t::draw() {
  // INT_MIN is the mark of a gauge that prepare has not placed yet.
  if (last_x == INT_MIN) return;
  graphic::screen_draw_guard_t guard(D3DTEXF_LINEAR);
  // Made after the screen guard, so gauge_mip_filter reads the minifying filter in force for this
  // drawing.
  graphic::sampler_state_guard_t mip(0, D3DSAMP_MIPFILTER, gauge_mip_filter());
  frame.update();
  frame.draw();
  gauge.update();
  gauge.draw();
}

// Both ratios are taken against the maximum at this moment: 80 to 50 of 100 runs from 0.8 to 0.5,
// and a later change of the maximum does not alter it. A null unit returns null and registers
// nothing; otherwise the owner list keeps the gauge alive without the caller.
std::shared_ptr<hp_gauge_drawer_t> pop_hp_gauge(const std::shared_ptr<unit_t>& unit, float old_hp, float new_hp,
                                                advancer::advancables_t& advancables, drawer::drawables_t& drawables,
                                                suicidables_t& owners) {
  if (!unit) return nullptr;
  auto drawer = std::make_shared<hp_gauge_drawer_t>(unit, gauge_ratio(old_hp, unit->max_points[0]),
                                                    gauge_ratio(new_hp, unit->max_points[0]));
  advancables.add(std::static_pointer_cast<advancer::advancable_t>(drawer));
  drawables.add(std::static_pointer_cast<drawer::drawable_t>(drawer));
  owners.add(drawer);
  return drawer;
}

}  // namespace velmora::battle
