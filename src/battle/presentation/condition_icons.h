// Condition icons. Over the units on the field (one drawer for the battle, shown while a
// command screen holds its marker) the conditions 10 to 15 show as one icon at a time above
// the unit's head, cycling; inside each status panel or plate a row shows all the others,
// scrolling when it holds four or more. An icon's picture is the btImage row of its
// condition's display kind.
#pragma once

#include <cfloat>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "framework/advancer.h"
#include "framework/shape/image.h"

namespace velmora::battle {

class unit_t;

// The image takes the picture, pivot and region of the btImage row.
void set_picture(shape::image_t& image, std::int32_t image_id);

// The unit's condition ids that show, one per display kind (the lowest id of each), ascending;
// over-unit ids are 10 to 15, row ids all others.
std::vector<int> condition_display_ids(const unit_t& unit, bool over_unit);

class condition_icon_row_t {
 public:
  struct icon_t {
    int id = 0;
    shape::image_t picture;
    float x = __builtin_nanf("");
    float target = __builtin_nanf("");
  };
  explicit condition_icon_row_t(float scale);
  void sync(const unit_t& unit);
  void set_position(float x, float y);
  void set_scale(float scale);
  void advance(double elapsed);
  void draw();

  std::deque<icon_t> icons;
  float scale;
  float x = 0, y = 0;
  double scroll_clock = 0;
  double frame_clock = 0;
  bool layout_dirty = true, order_changed = false, moving = false;

 private:
  void layout();
};

class conditions_drawer_t : public advancer::advancable_t, public drawer::drawable_t {
 public:
  struct entry_t {
    entry_t(const std::shared_ptr<unit_t>& unit, std::vector<int> kinds);
    // One pass of the drawer's clock; false once faded out.
    bool update(double elapsed, bool visible);
    std::weak_ptr<unit_t> unit;
    std::deque<int> kinds;
    D3DXVECTOR3 world{0, 0, 0};
    D3DXVECTOR3 screen{FLT_MAX, 0, 0};
    float height = 0;
    float unit_scale = 0;
    float fade = FLT_MIN;
    float display_scale = 0;
    double cycle = -0.2;
    bool relayout = true, picture_changed = true;
    shape::image_t backing, icon;
  };

  conditions_drawer_t() { drawer::drawable_t::set_priority(6); }
  // A unit that loads: an entry when icons show and it has some, else it waits.
  void add_unit(const std::shared_ptr<unit_t>& unit);
  // The icons show while the handle lives.
  std::shared_ptr<void> show();
  void advance(const advancer::advance_context_t& context) override;
  void prepare() override;
  void draw() override;
  // The over-unit display kinds of the unit, ascending, without repeats.
  static std::vector<int> icon_kinds(const unit_t& unit);

  std::vector<std::weak_ptr<unit_t>> waiting;
  std::vector<std::unique_ptr<entry_t>> entries;
  std::weak_ptr<void> marker;
  double clock = 0;
};

}  // namespace velmora::battle
