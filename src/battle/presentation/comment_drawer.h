// Battle comments: texts that slide onto the screen while a caller holds their handle. The
// top caption drops in from the view's top edge in a frame; the bottom message rises in a
// text balloon from the bottom edge. Each drawer keeps its texts by weak reference; the
// newest live one is shown, and with none left the panel slides out and removes itself from
// the battle's owner list.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/battle_system.h"
#include "core/value/basic_string.h"
#include "framework/shape/image.h"
#include "framework/suicidable.h"
#include "graphics/d3d_font.h"

class CTextBalloon;

namespace velmora::battle {

class system_t::comment_base_drawer_t : public advancer::advancable_t,
                                        public drawer::drawable_t,
                                        public suicidable_t {
 public:
  struct text_t {
    explicit text_t(basic_string_t<char> text) : text(std::move(text)) {}
    virtual ~text_t() = default;
    basic_string_t<char> text;
  };

  // Slide coordinates (client pixels) and the slide-out speed in client pixels per second.
  comment_base_drawer_t(std::int32_t shown, std::int32_t hidden, std::int32_t cross, double hide_speed);

  void advance(const advancer::advance_context_t& context) override;
  virtual std::shared_ptr<text_t> push(const basic_string_t<char>& text) = 0;
  virtual void show(const std::shared_ptr<text_t>& text) { current = text; }
  virtual void place() = 0;

  std::vector<std::weak_ptr<text_t>> queue;  // oldest first
  // The text now shown. Held weakly so that its memory cannot be reused by a newer text
  // while it is compared with the queue.
  std::weak_ptr<text_t> current;
  bool showing = false;
  std::int32_t shown_position, hidden_position, cross_position;
  float position;
  std::int32_t position_rounded;
  double hide_speed;
  double step_accumulator = 0;
};

// The one-line caption at the top: a frame picture (btImage 850) and an edged text centred on it.
class system_t::comment_drawer_t : public system_t::comment_base_drawer_t {
 public:
  struct text_t : comment_base_drawer_t::text_t {
    using comment_base_drawer_t::text_t::text_t;
    std::int32_t x = INT_MIN;  // left edge in client pixels, INT_MIN until measured
  };

  comment_drawer_t();
  ~comment_drawer_t() override;
  std::shared_ptr<comment_base_drawer_t::text_t> push(const basic_string_t<char>& text) override;
  void show(const std::shared_ptr<comment_base_drawer_t::text_t>& text) override;
  void place() override;
  void draw() override;

  std::shared_ptr<D3DFont> font;
  shape::image_t frame;
  text_t shown_text{basic_string_t<char>()};
};

// The message of up to about three lines at the bottom, in a text balloon without a tail.
class system_t::comment2_drawer_t : public system_t::comment_base_drawer_t {
 public:
  comment2_drawer_t();
  ~comment2_drawer_t() override;
  std::shared_ptr<text_t> push(const basic_string_t<char>& text) override;
  void show(const std::shared_ptr<text_t>& text) override;
  void place() override;
  void draw() override;

  std::shared_ptr<D3DFont> font;
  CTextBalloon* balloon = nullptr;  // null when the balloon could not be made
  text_t shown_text{basic_string_t<char>()};
};

// A carriage return with a line feed, a lone carriage return and a slash each become a line
// feed; a text without any of them comes back as it is.
basic_string_t<char> comment_line_breaks(const basic_string_t<char>& text);

}  // namespace velmora::battle
