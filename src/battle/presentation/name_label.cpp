// The name label over a unit's status anchor, shown while a holder keeps its pair.
#include <cmath>

#include "battle/battle_helpers.h"
#include "battle/phase/phase_support.h"
#include "battle/presentation/status_drawer.h"
#include "battle/unit/unit.h"
#include "core/view.h"
#include "framework/graphic/state_guards.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

// Keeps the address of the anchor, not a copy, so the anchor has to outlive this drawer.
status_drawer_t::pop_text_drawer_t::pop_text_drawer_t(const anchor_t& a, float offset, std::string t)
    : anchor(&a), vertical_offset(offset), text(std::move(t)) {
  drawer::drawable_t::set_priority(7);
}

void status_drawer_t::pop_text_drawer_t::prepare() {
  // The layout is redone just when the anchor's change count has moved on.
  if (!anchor || anchor->changes == seen_changes) return;
  seen_changes = anchor->changes;
  const double screen_scale = CurrentView().scale;
  // The square root softens the shrinking: an anchor at a quarter of the view's scale gives text
  // at half size. Above the view's scale the text grows no further.
  text_scale = static_cast<float>(std::sqrt(std::min(anchor->scale / screen_scale, 1.0)));
  const std::int32_t size = round_half_even(text_scale * screen_scale * 18.0);
  // A new font is fetched and the text measured when the rounded pixel size changes. The offsets
  // are half the measured extent, which centres the text on the anchor.
  if (size != font_size) {
    font_size = size;
    std::shared_ptr<D3DFont> made = get_font(static_cast<float>(text_scale * 18.0f));
    font = made;
    offset_x = offset_y = 0;
    if (made) {
      SIZE extent{0, 0};
      made->MeasureText(&extent, text.c_str());
      offset_x = -static_cast<float>(extent.cx) / 2;
      offset_y = -static_cast<float>(extent.cy) / 2;
    }
  }
  x = round_half_even(static_cast<double>(anchor->x) + offset_x);
  y = round_half_even(static_cast<double>(anchor->y) + offset_y + vertical_offset * text_scale * screen_scale);
}

void status_drawer_t::pop_text_drawer_t::draw() {
  if (!visible || !font || !anchor || anchor->x == INT_MAX) return;
  graphic::screen_draw_guard_t guard(D3DTEXF_LINEAR);
  draw_edged_text(static_cast<D3DFont*>(font.get()), x, y, text.c_str());
}

// Callers share one pair while any of them holds it. Without a name or a drawable list the pair
// stays empty but is still returned, so callers needn't treat that case apart.
std::shared_ptr<void> status_drawer_t::show_label() {
  if (auto live = label.lock()) return live;
  auto pair = std::make_shared<label_pair_t>();
  const bt_string_t& name = get_bt_name(unit->race_id);
  if (!name.empty() && drawables) {
    const float offset = static_cast<float>(label_offset()) + (unit->group == 1 ? 0.0f : 2.0f);
    pair->label = std::make_shared<pop_text_drawer_t>(anchor, offset, name.c_str());
    drawables->add(std::static_pointer_cast<drawer::drawable_t>(pair->label));
  }
  label = pair;
  return pair;
}

}  // namespace velmora::battle
