// The units' status on screen. Every battle unit has a status drawer: the party's units a
// panel with face, HP and MP (numbers and gauges) and condition icons lined up along an edge
// of the screen, the enemies a small plate over the unit with an HP gauge, a number and
// condition icons. Markers held by the command screens decide where the panels stand and
// whether the plates show. A hit or healed unit pops a small HP gauge that slides from the
// old to the new HP.
#pragma once

#include <cstdint>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/condition_icons.h"
#include "framework/advancer.h"
#include "framework/shape/gauge.h"
#include "framework/shape/image.h"
#include "framework/shape/numbers.h"
#include "framework/suicidable.h"
#include "gamedata/bt_rows.h"
#include "platform/win_types.h"

namespace velmora::battle {

class unit_t;
class grid_manager_t;


// 0 below 1; 1 from the maximum up; else value / maximum kept inside (2^-23, 0.9999999):
// a living unit never shows an empty gauge, a hurt one never a full one.
float gauge_ratio(float value, float maximum);

// "value / maximum" from three pictures: value digits (row 260), maximum digits (row 270)
// and a separator (390), all at one scale.
class fraction_display_t {
 public:
  explicit fraction_display_t(float scale);
  void show(float value, float maximum);
  // The anchor, the offset in unscaled units, the digit room of the value and the scale.
  void layout(const D3DXVECTOR2& anchor, const D3DXVECTOR2& offset, int digits, float scale);
  void set_colour(std::uint32_t colour);
  void update();
  void draw();

  shape::numbers_t value, maximum;
  shape::image_t separator;
};

class status_drawer_t : public advancer::advancable_t, public drawer::drawable_t {
 public:
  // Where the unit shows on the screen, read by the name label and the preview box.
  struct anchor_t {
    status_drawer_t* owner = nullptr;
    std::int32_t x = INT_MAX, y = INT_MAX;
    float scale = 1.0f;
    std::uint32_t changes = 1;
  };
  class has_hide_t {
   public:
    virtual ~has_hide_t() = default;
    virtual void hide() = 0;
  };
  class pop_dummy_drawer_t : public has_hide_t {
   public:
    void hide() override {}
  };
  class pop_text_drawer_t;
  // What `show_label` hands out: the label (none for a unit without a name) lives with it.
  struct label_pair_t {
    std::shared_ptr<pop_text_drawer_t> label;
  };

  explicit status_drawer_t(unit_t& unit);
  ~status_drawer_t() override;
  // Registers the drawer (weakly) with the drawer list and the battle's registries, takes
  // the unit's box centre as its world position, and refreshes it when its marker lives.
  virtual void attach(const std::shared_ptr<status_drawer_t>& self, advancer::advancables_t& advancables,
                      drawer::drawables_t& drawables, grid_manager_t* grid);
  // The expected outcome of a skill on the unit, shown while the handle lives.
  virtual std::shared_ptr<has_hide_t> preview(unit_t& actor, std::int32_t dear_bonus, const skill_row_t* chain,
                                              int& role, float& out, float previous, bool force);
  virtual void refresh_conditions() {}
  virtual double label_offset() const { return 0.0; }
  virtual void notify(int kind) = 0;

  // The marker of that index (1 the party's panels, 2 the enemy plates), made when absent;
  // a made (or forced) marker refreshes every live drawer with the index.
  static std::shared_ptr<void> notify_all(int index, bool force = false);
  static bool marker_alive(int index);
  // The name label over the unit, drawn while the handle lives.
  std::shared_ptr<void> show_label();
  // Projects the world position; whether the anchor changed.
  bool update_anchor();

  unit_t* unit;
  D3DXVECTOR3 world{0, 0, 0};
  std::unique_ptr<condition_icon_row_t> icons;
  anchor_t anchor;
  bool flag = false;
  std::weak_ptr<void> label;
  grid_manager_t* grid = nullptr;
  drawer::drawables_t* drawables = nullptr;

 protected:
  // The row follows the unit's conditions; none while it has none.
  void sync_icons(float scale);
};

class pc_status_drawer_t : public status_drawer_t {
 public:
  // The preview box of a panel: frame, current and expected gauge.
  struct expectancy_t : status_drawer_t::has_hide_t {
    expectancy_t(const anchor_t& anchor, int gauge, float current, float expected, float maximum);
    void hide() override { hidden = true; }
    void place(const anchor_t& anchor);
    void draw();
    std::uint32_t seen_changes = 0;
    bool hidden = false;
    shape::image_t frame;
    shape::gauge_t current, expected;
  };

  pc_status_drawer_t(unit_t& unit, std::int32_t number);
  void advance(const advancer::advance_context_t& context) override;
  void draw() override;
  void notify(int kind) override;
  void refresh_conditions() override;
  std::shared_ptr<has_hide_t> preview(unit_t& actor, std::int32_t dear_bonus, const skill_row_t* chain, int& role,
                                      float& out, float previous, bool force) override;

  // Held by the command screens while the unit is commanded (brighter face, side panels
  // step out).
  std::shared_ptr<void> face_marker();
  // Held while the bottom panels are raised (the target choice of a skill aimed at the
  // enemies holds it).
  static std::shared_ptr<void> raise_marker();
  static bool raised();
  // Someone holds the face marker.
  bool face_held() const;
  // The panel's place among the count of panels.
  void set_place(int index, int count);
  // The highest screen row that a party panel shown along the bottom edge covers (the log
  // keeps its lines above it); +infinity while no such panel is on screen.
  static float bottom_panels_top();

  // Face, frame, number, gauges and fractions at the position.
  void place_pictures(float x, float y);
  void update_face();
  int compute_mode() const;
  // The mode's place before the shifts that hide or step out a panel (not rounded); the
  // mode's target, in whole pixels.
  D3DXVECTOR2 base_target(int mode) const;
  D3DXVECTOR2 target_of(int mode) const;

  float scale;
  bool motion_active = false;
  bool pictures_dirty = false;
  std::weak_ptr<void> face;
  bool bottom_layout = true;
  int index = 0, count = 1;
  int mode = 2;
  double slide_clock = 0;
  D3DXVECTOR2 target{__builtin_nanf(""), __builtin_nanf("")};
  D3DXVECTOR2 current{__builtin_nanf(""), __builtin_nanf("")};
  bool alive = true;
  std::int16_t face_base = 500;
  float expected_value = 0;
  std::weak_ptr<expectancy_t> expectancy;
  shape::image_t face_picture, plate;
  shape::numbers_t number;
  fraction_display_t hp_text, mp_text;
  shape::gauge_t hp_gauge, mp_gauge;
};

class en_status_drawer_t : public status_drawer_t {
 public:
  explicit en_status_drawer_t(unit_t& unit);
  void advance(const advancer::advance_context_t& context) override;
  void prepare() override;
  void draw() override;
  void notify(int kind) override;
  void refresh_conditions() override;
  double label_offset() const override { return 16.0; }
  std::shared_ptr<has_hide_t> preview(unit_t& actor, std::int32_t dear_bonus, const skill_row_t* chain, int& role,
                                      float& out, float previous, bool force) override;
  // Laid out and drawn: marker 2 alive, the unit not dead and visible.
  bool showing() const;
  void end_preview();

  std::shared_ptr<void> plate_marker;
  int placement = 2;
  bool large = false;
  bool shown = true;
  bool dead = false;
  float ratio = 1.0f;
  float max_hp = 1.0f;
  double icon_clock = 0;
  shape::image_t frame, frame2, name_plate;
  shape::gauge_t damage_gauge, hp_gauge;
  shape::numbers_t number;
  bool preview_active = false;
  std::int32_t expected_damage = 0;
  std::weak_ptr<has_hide_t> preview_handle;
};

// The small HP gauge over a hit or healed unit: slides from the old ratio to the new over
// 0.6 s and leaves after 1.2 s.
class hp_gauge_drawer_t : public advancer::advancable_t, public drawer::drawable_t, public suicidable_t {
 public:
  hp_gauge_drawer_t(const std::shared_ptr<unit_t>& unit, double from, double to);
  void advance(const advancer::advance_context_t& context) override;
  void prepare() override;
  void draw() override;

  std::weak_ptr<unit_t> unit;
  double screen_scale;
  bool large;
  D3DXVECTOR3 world;
  float gauge_scale;
  std::int32_t last_x = INT_MIN, last_y = INT_MIN;
  shape::image_t frame;
  shape::gauge_t gauge;
  double life = 1.2;
  double shown, target, speed;
};

// Makes the popped gauge of a unit whose HP went from one value to another and registers it.
std::shared_ptr<hp_gauge_drawer_t> pop_hp_gauge(const std::shared_ptr<unit_t>& unit, float old_hp, float new_hp,
                                                advancer::advancables_t& advancables, drawer::drawables_t& drawables,
                                                suicidables_t& owners);

// The unit's name over its anchor, centred, in a size that follows the anchor's scale.
class status_drawer_t::pop_text_drawer_t : public drawer::drawable_t, public status_drawer_t::has_hide_t {
 public:
  pop_text_drawer_t(const anchor_t& anchor, float vertical_offset, std::string text);
  void hide() override { visible = false; }
  void prepare() override;
  void draw() override;

  const anchor_t* anchor;  // null once the status drawer is gone
  float vertical_offset;
  bool visible = true;
  std::uint32_t seen_changes = 0;
  float text_scale = 1.0f;
  float offset_x = 0, offset_y = 0;
  std::shared_ptr<void> font;
  std::string text;
  std::int32_t font_size = 0;
  std::int32_t x = INT_MAX, y = INT_MAX;
};

// The mip filter the popped HP gauge and the enemy plates draw with: linear while
// mip-mapped textures are on and the current minification filter is better than point,
// else none.
DWORD gauge_mip_filter();

// The rows of a skill's chain a preview counts: with role 1 or more (the acting unit's own
// panel) only the drain rows, else the others (a drain row met sets role to -1). Later rows
// are the ranks for the larger of the first row's level and the acting unit's level.
std::vector<const skill_row_t*> preview_rows(const skill_row_t* head, int level, int& role);

// The screen point of a world point with the last frame's viewport and matrices.
D3DXVECTOR3 project_world(const D3DXVECTOR3& point);
// One log line of where an effect's target unit stands in the view as the effect starts: its
// feet and the top of its head (where its numbers pop) on the screen, and the view's size.
// Program runs check that the camera has the target in view.
void log_effect_view(int number, const unit_t& target);

}  // namespace velmora::battle
