// The battle log: the text panel in the lower-left corner of the view listing what happened,
// newest line at the bottom. During actions it shows the last three lines on a small
// background; while a command screen browses it, seven lines on a larger one that scroll.
// It fades in on a write and out when its group hides it or, while browsing, five seconds
// after the last write or scroll. Shown only while the setting "BtlLogVisible" is on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/value/basic_string.h"
#include "framework/advancer.h"
#include "framework/shape/image.h"
#include "graphics/d3d_font.h"

namespace velmora::battle {

class log_drawer_t : public advancer::advancable_t, public drawer::drawable_t {
 public:
  // The value a group token holds: -1 hides the log, 0 browses it (visible while the hold
  // timer runs), a positive value keeps it visible.
  using state_t = std::int32_t;
  static constexpr double kHoldSeconds = 5.0;

  log_drawer_t();

  // Adds a line (null: only the hold timer is set again). Every line also goes to the
  // program's log as "battle log: <line>", which program runs and their tests read.
  void push(const char* text);
  void push(const std::string& text) { push(text.c_str()); }
  // An empty string adds no line (as null).
  void push(const basic_string_t<char>& text);
  void push_formatted(const char* text) { push(text); }
  void push_formatted(const std::string& text) { push(text.c_str()); }
  // Formats into a 4096-byte buffer (a line keeps at most 4095 characters) and adds it.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // A token holding the state while the caller keeps it; the newest live token is the
  // log's current group. Acquiring the state the current group holds returns that token.
  std::shared_ptr<state_t> acquire_group(state_t state);
  // The state of the current group; false when no token lives.
  bool live_group(state_t* state = nullptr);

  // Each moves the view and tells whether it moved: to the oldest full page, one line
  // older, one line newer, back to the newest line.
  bool scroll_to_last_page();
  bool scroll_forward();
  bool scroll_back();
  bool scroll_to_first();

  void advance(const advancer::advance_context_t& context) override;
  void draw() override;
  // Where the i-th visible line (0 the newest, drawn lowest) is drawn: its left and top edge.
  POINT line_origin(std::size_t i) const;
  // The bottom edge the lines and backgrounds stand on.
  static int floor();

  struct background_t {
    bool show;
    double fade = 0;
    shape::image_t image;
  };

  std::int32_t mode = 3;
  std::unordered_set<basic_string_t<char>, basic_string_t<char>::hasher> text_pool;
  std::deque<basic_string_t<char>> line_list;  // newest first
  std::size_t first_shown_index = 0;           // the newest line in view
  std::vector<basic_string_t<char>> visible_lines;
  std::shared_ptr<D3DFont> font;
  std::int32_t line_height = 1;
  double text_fade = 0;
  std::uint32_t text_colour = 0x00FFFFFFu;
  bool lines_changed = false;
  background_t short_background, scroll_background;
  float bottom_margin = 8.0f;
  std::vector<std::weak_ptr<state_t>> groups;  // oldest first
  double hold_timer = 0;

 private:
  // Expired tokens at the end go; the current group is then the last entry.
  std::shared_ptr<state_t> current_group();
  // `present` false: no string, only the hold timer is set again.
  void push_line(const basic_string_t<char>& text, bool present);
  void rebuild();
  void switch_to_short_view();
  void switch_to_scroll_view();
  bool visible();
  // The scroll requests' common start: a browsing group shows the seven-line view.
  void begin_scroll();
  // The view moved: rebuilt and reported; true.
  bool moved();
};

}  // namespace velmora::battle
