/*
 * Places, animates and hit-tests the single button, whose look follows the dear value and the
 * interrupt flag. refresh() reads both, picks the state and aims at the shown place; send_out()
 * aims at the hidden one. advance() then moves the picture there in fixed steps, takes the hit
 * rectangle along and removes the button at the end of the way out. A hover lasts as long as
 * somebody holds the token from hover().
 */
#include "battle/command/interrupt_button.h"

#include <cmath>

#include "battle/battle_helpers.h"
#include "framework/graphic/auto_status.h"
#include "framework/graphic/monochrome.h"
#include "framework/graphic/state_guards.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

// Weak, so this pointer does not keep the button alive; lock_interrupt() gives null once the last
// owner has let go.
std::weak_ptr<interrupt_t> g_button;

std::string text(const bt_string_t& s) { return std::string(s.c_str(), s.size()); }

}  // namespace

// The button starts at its hidden place, straight above the shown one. With right 1280, top 0 and
// scale 1 it is shown at (1080, 32) and hidden at (1080, -32).
interrupt_t::interrupt_t(owner_t owner_in, float left, float top, float right, float /*bottom*/, double scale_in)
    : owner(std::move(owner_in)),
      scale(scale_in),
      shown_x(round_half_even(static_cast<double>(right) - 200.0 * scale_in)),
      shown_y(round_half_even(static_cast<double>(top) + 32.0 * scale_in)),
      hidden_x(shown_x),
      hidden_y(round_half_even(static_cast<double>(top) - 32.0 * scale_in)),
      target_x(static_cast<float>(hidden_x)),
      target_y(static_cast<float>(hidden_y)),
      start_x(target_x),
      start_y(target_y),
      x(target_x),
      y(target_y),
      image(D3DXVECTOR2(static_cast<float>(scale_in), static_cast<float>(scale_in)), image_info_t(890),
            D3DXVECTOR2(target_x, target_y)),
      picture(890) {
  (void)left;
  drawer::drawable_t::set_priority(13);
  advancer::advancable_t::set_priority(0);
  // Already aims at the shown place, so a new button slides in without a further call.
  refresh();
}

interrupt_t::~interrupt_t() = default;

// An unchanged target leaves moving as it is, so refreshing a resting button starts no motion.
void interrupt_t::head_for(float tx, float ty) {
  if (tx != target_x || ty != target_y) moving = true;
  target_x = tx;
  target_y = ty;
}

void interrupt_t::refresh() {
  const std::int32_t dear = owner.dear ? owner.dear() : 0;
  const bool flag = owner.interrupt && owner.interrupt();
  const std::int32_t next = dear < 1 ? kUnavailable : (flag ? kOn : kOff);
  const bool available = next != kUnavailable;
  // Compared with the old state, as is the picture below, so state may only be assigned after
  // both.
  if ((next == kUnavailable) != (state == kUnavailable)) image.set_colour(available ? 0xFFFFFFFFu : 0xC4FFFFFFu);
  if (available && next != state) {
    picture = image_info_t(next == kOn ? 891 : 890);
    image.set_texture(picture);
  }
  const float s = static_cast<float>(hovered && available ? scale * 1.1 : scale);
  image.set_scale(D3DXVECTOR2(s, s));
  if (hovered) {
    const std::string caption = available ? text(get_bt_text_line(3, 3, next == kOn ? 2 : 1)) : text(get_bt_text(20));
    comment = owner.comment ? owner.comment(caption) : nullptr;
  } else {
    comment.reset();
  }
  if (!available) {
    if (!grey_filter) grey_filter = std::make_shared<graphic::monochrome_t>(0, 1.0f);
  } else {
    grey_filter.reset();
  }
  state = next;
  head_for(static_cast<float>(shown_x), static_cast<float>(shown_y));
  if (!shown) {
    shown = true;
    update_hit_rect();
  }
}

void interrupt_t::send_out() {
  head_for(static_cast<float>(hidden_x), static_cast<float>(hidden_y));
  shown = false;
}

void interrupt_t::draw() {
  graphic::status_guard_t grey(grey_filter);
  graphic::screen_draw_guard_t flat(D3DTEXF_LINEAR);
  image.update();
  image.draw();
}

void interrupt_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  if (hovered && hover_token.expired()) {
    hovered = false;
    // refresh() aims at the shown place, so calling it on the way out would bring the button back.
    if (shown) refresh();
  }
  if (!moving) return;
  step_time += context.elapsed;
  const double step = 1.0 / 60.0;
  // Whole steps keep the motion independent of the frame rate, and the rest waits for the next
  // call: 0.04 s runs two steps and carries about 0.0067 s.
  while (step_time >= step) {
    step_time -= step;
    if (shown) {
      // At scale 1 each step covers 7/60 of the way left: of 64 pixels about 7.5 first, then less
      // and less. The 0.4 snap below ends the approach.
      y += (target_y - y) * static_cast<float>(scale / 60.0) * 7.0f;
      if (std::fabs(target_y - y) < 0.4f) {
        y = target_y;
        moving = false;
        step_time = 0;
        break;
      }
    } else {
      // The way out is steady, 2.5 pixels a step at scale 1, so 64 pixels take 26 steps.
      y -= static_cast<float>(scale / 60.0) * 150.0f;
      if (y <= target_y) {
        y = target_y;
        moving = false;
        step_time = 0;
        image.set_position(D3DXVECTOR2(static_cast<float>(round_half_even(x)), static_cast<float>(round_half_even(y))));
        suicide();
        return;
      }
    }
  }
  if (image.set_position(D3DXVECTOR2(static_cast<float>(round_half_even(x)), static_cast<float>(round_half_even(y)))))
    update_hit_rect();
}

int interrupt_t::hit(D3DXVECTOR2 p) {
  if (!shown) return 0;
  return p.x >= hit_rect[0] && p.x < hit_rect[2] && p.y >= hit_rect[1] && p.y < hit_rect[3] ? kClickId : 0;
}

std::shared_ptr<void> interrupt_t::hover(int id) {
  if (!shown || id != kClickId) return nullptr;
  std::shared_ptr<int> token = hover_token.lock();
  if (!token) {
    token = std::make_shared<int>(0);
    hover_token = token;
  }
  if (!hovered) {
    hovered = true;
    refresh();
  }
  return token;
}

bool interrupt_t::click(int id) {
  if (id != kClickId || state == kUnavailable) return false;
  if (owner.toggle) owner.toggle();
  return true;
}

void interrupt_t::update_hit_rect() {
  if (!shown) return;
  const float w = picture.right - picture.left, h = picture.bottom - picture.top;
  // A NaN pivot centres the picture. With width 100 and scale 1 the rectangle then runs from 45
  // left to 45 right of the position, a little inside the picture.
  const float px = std::isnan(picture.pivot_x) ? -w / 2 : picture.pivot_x;
  const float py = std::isnan(picture.pivot_y) ? -h / 2 : picture.pivot_y;
  const float k = static_cast<float>(0.9 * scale);
  const D3DXVECTOR2 at = image.position();
  hit_rect[0] = at.x + px * k;
  hit_rect[1] = at.y + py * k;
  hit_rect[2] = at.x + (px + w) * k;
  hit_rect[3] = at.y + (py + h) * k;
}

void interrupt_t::warp_mouse(D3DXVECTOR2 p) {
  if (p.x >= hit_rect[0] && p.x < hit_rect[2] && p.y >= hit_rect[1] && p.y < hit_rect[3]) return;
  if (owner.warp_pointer)
    owner.warp_pointer(static_cast<float>(round_half_even((hit_rect[0] + hit_rect[2]) * 0.5)),
                       static_cast<float>(round_half_even((hit_rect[1] + hit_rect[3]) * 0.5)));
}

std::shared_ptr<interrupt_t> lock_interrupt() { return g_button.lock(); }

std::shared_ptr<interrupt_t> make_interrupt(interrupt_t::owner_t owner, float left, float top, float right,
                                           float bottom, double scale) {
  auto button = std::make_shared<interrupt_t>(std::move(owner), left, top, right, bottom, scale);
  g_button = button;
  return button;
}

}  // namespace velmora::battle
