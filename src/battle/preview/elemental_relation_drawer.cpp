/*
 * Slides one picture between a home and a target position in fixed steps of 1/60 second.
 * show_elemental_relation returns a token that the panel itself holds weakly, and advance picks
 * the direction by whether that token has expired. Inward, each step closes a quarter of the
 * remaining distance; outward, the speed is constant and the panel ends itself at home. g_panel is
 * weak too, so it finds the current panel without keeping it alive.
 */
#include "battle/preview/elemental_relation_drawer.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_helpers.h"
#include "core/view.h"
#include "framework/core.h"
#include "framework/graphic/state_guards.h"
#include "framework/renderer/renderables.h"
#include "framework/shape/image_info.h"

namespace velmora::battle {

namespace {
std::weak_ptr<elemental_relation_drawer_t> g_panel;
constexpr double kStep = 1.0 / 60.0;
// Whole-pixel positions let advance test for arrival with exact float comparisons.
float whole(float v) { return static_cast<float>(round_half_even(v)); }
}  // namespace

elemental_relation_drawer_t::elemental_relation_drawer_t(float home_x, float home_y, float target_x, float target_y,
                                                         float scale)
    : target_x(whole(target_x)),
      target_y(whole(target_y)),
      home_x(whole(home_x)),
      home_y(whole(home_y)),
      x(this->home_x),
      y(this->home_y),
      scale(scale),
      image(D3DXVECTOR2(scale, scale), image_info_t(910), D3DXVECTOR2(this->home_x, this->home_y)) {
  drawer::drawable_t::set_priority(11);
  advancer::advancable_t::set_priority(0);
}

void elemental_relation_drawer_t::set_position(float px, float py) {
  // The image's setter counts the change (its revision skips 0 on overflow).
  image.set_position(D3DXVECTOR2(px, py));
}

void elemental_relation_drawer_t::draw() {
  graphic::screen_draw_guard_t screen(D3DTEXF_LINEAR);
  image.update();
  image.draw();
}

void elemental_relation_drawer_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  if (!token.expired()) {
    if (x == target_x && y == target_y) return;
    time += context.elapsed;
    while (time >= kStep) {
      time -= kStep;
      // From -280 towards 0 the steps give -210, then -157.5, which rounds to the even -158.
      float nx = whole(x + (target_x - x) * 0.25f), ny = whole(y + (target_y - y) * 0.25f);
      // A quarter of the last pixel or two rounds back to where it was: the panel then
      // takes its target (else it would rest a pixel short of it for good).
      if (nx == x && ny == y) nx = target_x, ny = target_y;
      if (nx != x || ny != y) {
        x = nx;
        y = ny;
        set_position(x, y);
      }
      if (x == target_x && y == target_y) {
        // Drops the unused time, so a later exit starts with a full step to wait.
        time = 0.0;
        break;
      }
    }
    return;
  }
  const float d = std::hypot(x - home_x, y - home_y);
  // NaN marks an exit not yet begun. The speed is fixed once from the starting distance, about ten
  // steps for the whole way: 280 pixels give 28 a step. The minimum of 1 lets short distances
  // finish too.
  if (std::isnan(exit_speed)) exit_speed = std::max(1.0f, d / 10.0f);
  float r = d;
  time += context.elapsed;
  bool moved = false;
  while (time >= kStep) {
    time -= kStep;
    r -= exit_speed;
    moved = true;
    if (r <= 0.0f) break;
  }
  if (!moved) return;
  if (r <= 0.0f) {
    x = home_x;
    y = home_y;
    set_position(x, y);
    // Cleared before the panel ends, so the next show builds a new one.
    if (g_panel.lock().get() == this) g_panel.reset();
    suicide();  // may destroy this object
    return;
  }
  // Keeps the direction from home and shortens the distance to r: 280 pixels to the right of home,
  // one step of 28 leaves the panel 252 away.
  const float a = std::atan2(y - home_y, x - home_x);
  x = whole(home_x + std::cos(a) * r);
  y = whole(home_y + std::sin(a) * r);
  set_position(x, y);
}

std::shared_ptr<int> show_elemental_relation(core_t& battle) {
  if (std::shared_ptr<elemental_relation_drawer_t> panel = g_panel.lock(); panel && panel->owner()) {
    // Forgets the old exit speed, so a panel called back halfway turns round where it is and its
    // next exit measures the distance afresh.
    panel->exit_speed = __builtin_nanf("");
    if (std::shared_ptr<int> token = panel->token.lock()) return token;
    auto token = std::make_shared<int>(0);
    panel->token = token;
    return token;
  }
  const ViewState& view = CurrentView();
  const float s = static_cast<float>(view.scale);
  const float left = static_cast<float>(view.rect.left), top = static_cast<float>(view.rect.top);
  // Home lies 280 scaled pixels left of the target: 420 at scale 1.5.
  auto panel = std::make_shared<elemental_relation_drawer_t>(left - 280.0f * s, top, left, top, s);
  auto token = std::make_shared<int>(0);
  panel->token = token;
  if (battle.renderables) battle.renderables->drawer::drawables_t::add(panel);
  battle.advancables.add(panel);
  battle.owned.add(panel);
  g_panel = panel;
  return token;
}

std::shared_ptr<elemental_relation_drawer_t> current_elemental_relation() { return g_panel.lock(); }

}  // namespace velmora::battle
