// Condition icons over the units and in the status rows.
#include "battle/presentation/condition_icons.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "battle/presentation/status_drawer.h"
#include "battle/unit/unit.h"
#include "core/view.h"
#include "framework/graphic/state_guards.h"
#include "gamedata/bt_utility.h"

namespace velmora::battle {

namespace {

bool over_unit_id(int id) { return id >= 10 && id <= 15; }

// The picture starts at the origin; the row's layout gives it its real place.
shape::image_t icon_picture(int kind, float scale) {
  return shape::image_t(D3DXVECTOR2(scale, scale), image_info_t(kind), D3DXVECTOR2(0, 0));
}

}  // namespace

void set_picture(shape::image_t& image, std::int32_t image_id) {
  const image_info_t row(image_id);
  image.set_texture(row);
  image.set_region(row.pivot_x, row.pivot_y, row.left, row.top, row.right, row.bottom, row.advance);
}

// Conditions sharing a display kind give one icon. With ids 3 and 4 of kind 7 and id 5 of kind 2,
// the map holds 5 under 2 and 3 under 7, and the result is 3, 5. Kind 0 has no icon.
std::vector<int> condition_display_ids(const unit_t& unit, bool over_unit) {
  std::map<int, int> by_kind;  // display kind -> lowest id
  for (int id : unit.conditions.ids()) {
    if (over_unit_id(id) != over_unit) continue;
    const int kind = condition_display_kind(id);
    if (kind == 0) continue;
    by_kind.emplace(kind, id);  // ids come ascending: the first of a kind stays
  }
  std::vector<int> out;
  for (const auto& [kind, id] : by_kind) out.push_back(id);
  // The map is ordered by kind, not id, and sync searches this list by bisection, so it must be
  // sorted again.
  std::sort(out.begin(), out.end());
  return out;
}

// ---- the row inside a status panel or plate ----

condition_icon_row_t::condition_icon_row_t(float s) : scale(s) {}

// Brings the row in line with the unit's conditions without rebuilding it: icons that stay keep
// their order and position, so a scrolled row does not jump, and new ones join at the back. If the
// lowest id of a kind ends while another id of that kind remains, its icon is removed and the
// other's is appended.
void condition_icon_row_t::sync(const unit_t& unit) {
  const std::vector<int> ids = condition_display_ids(unit, false);
  if (ids.empty()) {
    icons.clear();
    order_changed = moving = true;
    scroll_clock = 0;
    return;
  }
  auto add = [&](int id) {
    icon_t icon;
    icon.id = id;
    icon.picture = icon_picture(condition_display_kind(id), scale);
    icons.push_back(std::move(icon));
    order_changed = moving = true;
  };
  if (!icons.empty()) {
    for (auto it = icons.begin(); it != icons.end();) {
      if (!std::binary_search(ids.begin(), ids.end(), it->id)) {
        it = icons.erase(it);
        order_changed = moving = true;
      } else {
        ++it;
      }
    }
    for (int id : ids)
      if (std::none_of(icons.begin(), icons.end(), [id](const icon_t& i) { return i.id == id; })) add(id);
  } else {
    for (int id : ids) add(id);
  }
}

// Only marks the row for layout; the icons themselves move in the next advance.
void condition_icon_row_t::set_position(float nx, float ny) {
  if (nx == x && ny == y) return;
  x = nx;
  y = ny;
  layout_dirty = moving = true;
}

void condition_icon_row_t::set_scale(float s) {
  if (s == scale) return;
  scale = s;
  layout_dirty = moving = true;
}

// Scrolls a row of four or more by one icon a second, then eases the icons towards their targets.
// An order change must lead to a layout before any position is used, since new icons have NaN for
// x until then.
void condition_icon_row_t::advance(double elapsed) {
  if (order_changed) layout_dirty = true;  // icons came or went: lay the row out again
  if (icons.size() >= 4) {
    scroll_clock += elapsed;
    if (scroll_clock >= 1.0) {
      scroll_clock = std::fmod(scroll_clock, 1.0);
      if (scroll_clock == 0) scroll_clock = DBL_MIN;
      icon_t front = std::move(icons.front());
      icons.pop_front();
      // NaN makes layout place the icon afresh at the right end instead of letting it glide back
      // across the whole row.
      front.x = __builtin_nanf("");
      icons.push_back(std::move(front));
      layout_dirty = true;
    }
    // The ends fade with the scroll clock on every pass, not only when the row is laid out
    // again: the front icon fades out and the fourth in over the first half of each second.
    {
      for (std::size_t i = 0; i < icons.size(); ++i) {
        // The fifth icon and later ones stay invisible until the rotation brings them forward. At
        // clock 0.25 the front and the fourth are both at half opacity.
        float a = i == 1 || i == 2 ? 1.0f : 0.0f;
        if (i == 0) a = static_cast<float>(1.0 - 2.0 * scroll_clock);
        if (i == 3) a = static_cast<float>(2.0 * scroll_clock);
        icons[i].picture.set_alpha(std::clamp(a, 0.0f, 1.0f));
      }
    }
  } else {
    scroll_clock = 0;
    for (auto& icon : icons) icon.picture.set_alpha(1.0f);
  }
  const float l = scale * 24.0f;
  const float scroll = static_cast<float>(l * scroll_clock);
  if (layout_dirty) {
    layout();
    // Guarantees at least one easing step after a layout, even when no time has passed.
    frame_clock = std::max(frame_clock, 1.0 / 60.0);
    for (auto& icon : icons)
      if (icon.x == icon.target - scroll) icon.x -= 0.1f;
  }
  frame_clock += elapsed;
  bool any_moving = false;
  while (frame_clock >= 1.0 / 60.0) {
    frame_clock -= 1.0 / 60.0;
    // Each step halves the distance left; the fixed step length keeps the motion independent of
    // the frame rate.
    for (auto& icon : icons) icon.x += (icon.target - scroll - icon.x) * 0.5f;
  }
  for (auto& icon : icons) {
    if (icon.x != icon.target - scroll) any_moving = true;
    icon.picture.set_position(icon.x + x, y);
  }
  moving = any_moving;
}

// Aligns the row to the right: two icons at scale 1 get targets -24 and 0. From four on the count
// is held at 3.25, which gives -54, -30, -6 and 18. Over a second the scroll takes the second icon
// from -30 to -54, just the target it gets as the new front, so the rotation shows no jump.
void condition_icon_row_t::layout() {
  layout_dirty = false;
  order_changed = false;
  const float l = scale * 24.0f;
  const float scroll = static_cast<float>(l * scroll_clock);
  const float n = std::min(static_cast<float>(icons.size()), 3.25f);
  for (std::size_t i = 0; i < icons.size(); ++i) {
    icon_t& icon = icons[i];
    icon.target = (1.0f - n) * l + static_cast<float>(i) * l;
    if (std::isnan(icon.x)) icon.x = -scroll;
    icon.picture.set_scale(D3DXVECTOR2(scale, scale));
    icon.picture.set_position(icon.x + x, y);
  }
}

void condition_icon_row_t::draw() {
  // A sync since the last advance may have added icons without a position; a pass of zero time
  // lays them out before they are drawn.
  if (order_changed) advance(0.0);
  for (auto& icon : icons) {
    icon.picture.update();
    icon.picture.draw();
  }
}

// ---- the icons over the units ----

std::vector<int> conditions_drawer_t::icon_kinds(const unit_t& unit) {
  std::vector<int> kinds;
  for (int id : condition_display_ids(unit, true)) kinds.push_back(condition_display_kind(id));
  // Ascending ids need not have ascending kinds, and show searches this list by bisection.
  std::sort(kinds.begin(), kinds.end());
  kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
  return kinds;
}

// The entry keeps its own copy of the position, so its icon can fade out in place after the unit
// is gone. kinds is declared before icon and is therefore filled when icon picks its first
// picture.
conditions_drawer_t::entry_t::entry_t(const std::shared_ptr<unit_t>& u, std::vector<int> k)
    : unit(u),
      kinds(k.begin(), k.end()),
      world(u->position),
      height(u->info.height * u->info.scale),
      backing(D3DXVECTOR2(0, 0), image_info_t(810), D3DXVECTOR2(0, 0)),
      icon(D3DXVECTOR2(0, 0), image_info_t(kinds.empty() ? 0 : kinds.front()), D3DXVECTOR2(0, 0)) {}

bool conditions_drawer_t::entry_t::update(double elapsed, bool visible) {
  // A full fade takes 0.2 seconds either way.
  const float step = static_cast<float>(5.0 * elapsed);
  if (visible && !kinds.empty())
    fade = std::min(1.0f, fade + step);
  else
    fade = std::max(0.0f, fade - step);
  if (kinds.size() > 1) {
    cycle += elapsed;
    // cycle starts at -0.2, so the first kind stays for 1.2 seconds and later ones for one second
    // each.
    if (cycle >= 1.0) {
      cycle = 0;
      kinds.push_back(kinds.front());
      kinds.pop_front();
      picture_changed = true;
    }
  }
  if (picture_changed) {
    picture_changed = false;
    // With no kinds left the old picture stays, so the icon shrinks away with it.
    if (!kinds.empty()) set_picture(icon, kinds.front());
  }
  // The fade works through the size, not the opacity.
  const float shown = unit_scale * fade;
  if (shown != display_scale) {
    display_scale = shown;
    backing.set_scale(D3DXVECTOR2(shown, shown));
    icon.set_scale(D3DXVECTOR2(shown, shown));
    relayout = true;
  }
  if (relayout) {
    relayout = false;
    const image_info_t row(810);
    const float g = std::isnan(row.pivot_y) ? -(row.bottom - row.top) / 2 : row.pivot_y;
    // unit_scale is the screen length of one world unit divided by 17, so the product is the
    // unit's height on screen: with 34 pixels to a world unit the scale is 2, and height 1.5 gives
    // 51 pixels. The pivot term moves the icon further by its own scaled offset.
    const float py = screen.y - height * 17.0f * unit_scale + display_scale * g;
    backing.set_position(screen.x, py);
    icon.set_position(screen.x, py);
  }
  return fade > 0;
}

void conditions_drawer_t::add_unit(const std::shared_ptr<unit_t>& unit) {
  if (!unit) return;
  std::vector<int> kinds = icon_kinds(*unit);
  if (!marker.expired() && !kinds.empty())
    entries.push_back(std::make_unique<entry_t>(unit, std::move(kinds)));
  else
    waiting.push_back(unit);
}

// Calls made while a handle lives share it, and the icons begin to fade once the last copy is
// released. Each call also reads the conditions again: entries get their current kinds, and
// waiting units that now have some become entries.
std::shared_ptr<void> conditions_drawer_t::show() {
  std::shared_ptr<void> handle = marker.lock();
  if (!handle) {
    handle = std::make_shared<int>(0);
    marker = handle;
  }
  for (auto& entry : entries) {
    std::shared_ptr<unit_t> unit = entry->unit.lock();
    std::vector<int> now = unit ? icon_kinds(*unit) : std::vector<int>{};
    if (now.empty()) {
      // An entry without kinds fades out in update, even while the marker lives.
      entry->kinds.clear();
    } else {
      // Keep the front kind in front when it stays; the rest follow in ascending cycle.
      const int front = entry->kinds.empty() ? now.front() : entry->kinds.front();
      // With kinds 3, 5, 8 and front 5 the cycle becomes 5, 8, 3. If the front was 6, now ended,
      // the next higher kind leads: 8, 3, 5. Past the last kind it starts again at 3.
      auto start = std::lower_bound(now.begin(), now.end(), front);
      if (start == now.end()) start = now.begin();
      std::deque<int> rotated(start, now.end());
      rotated.insert(rotated.end(), now.begin(), start);
      entry->kinds = std::move(rotated);
    }
    entry->picture_changed = true;
    if (entry->kinds.size() < 2) entry->cycle = 0;
  }
  for (auto it = waiting.begin(); it != waiting.end();) {
    std::shared_ptr<unit_t> unit = it->lock();
    if (!unit) {
      it = waiting.erase(it);
      continue;
    }
    std::vector<int> kinds = icon_kinds(*unit);
    if (kinds.empty()) {
      ++it;
      continue;
    }
    entries.push_back(std::make_unique<entry_t>(unit, std::move(kinds)));
    it = waiting.erase(it);
  }
  // prepare does nothing at clock 0, so a tiny value makes it run even if no time passes before
  // it.
  clock = std::max(clock, DBL_MIN);
  return handle;
}

// Time is only gathered here; prepare spends it and sets the clock back to 0.
void conditions_drawer_t::advance(const advancer::advance_context_t& context) {
  if (context.flags & advancer::advance_context_t::kClockRuns) clock += context.elapsed;
}

void conditions_drawer_t::prepare() {
  if (clock == 0) return;
  for (auto& entry : entries) {
    // Once the unit is gone or its points[0] is below 1, the icon stays at the last position
    // taken.
    if (auto unit = entry->unit.lock(); unit && unit->points[0] >= 1.0f) entry->world = unit->position;
    const D3DXVECTOR3 p = project_world(entry->world);
    // A second point one world unit away shows how large a world unit appears at this place.
    const D3DXVECTOR3 q = project_world(entry->world + D3DXVECTOR3(1, 0, 0));
    if (p != entry->screen) {
      entry->screen = p;
      entry->relayout = true;
    }
    const D3DXVECTOR3 d = q - p;
    entry->unit_scale = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 17.0f;
  }
  // Larger screen z is drawn first, so entries with smaller z cover them; the stable sort keeps
  // ties from swapping.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a->screen.z > b->screen.z; });
  const bool visible = !marker.expired();
  for (auto it = entries.begin(); it != entries.end();) {
    if ((*it)->update(clock, visible)) {
      ++it;
      continue;
    }
    // A unit whose icon has faded out waits for a later show to look at it again, unless its
    // points[0] is below 1.
    if (auto unit = (*it)->unit.lock(); unit && unit->points[0] >= 1.0f) waiting.push_back(unit);
    it = entries.erase(it);
  }
  clock = 0;
}

void conditions_drawer_t::draw() {
  if (entries.empty()) return;
  graphic::screen_draw_guard_t guard(D3DTEXF_LINEAR);
  for (auto& entry : entries) {
    entry->backing.update();
    entry->backing.draw();
    entry->icon.update();
    entry->icon.draw();
  }
}

}  // namespace velmora::battle
