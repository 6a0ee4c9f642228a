/*
 * Shows battle comments in two sliding panels, each alive only while it has something to show or
 * is sliding out. A push goes through comment_drawer_of, which finds or builds the panel and
 * returns a text handle to the caller. On each running clock pass the base advance picks the
 * newest text still held, hands it to show when it changed, moves the panel and calls place. draw
 * then uses the drawer's own copy of the text, so the words stay visible during the slide-out
 * after the handle is gone.
 */
#include "battle/presentation/comment_drawer.h"

#include <cstdlib>

#include "battle/battle_helpers.h"
#include "battle/phase/phase_support.h"
#include "core/view.h"
#include "framework/graphic/file_texture.h"
#include "framework/graphic/state_guards.h"
#include "graphics/balloon/text_balloon.h"

namespace velmora::battle {

namespace {

// The slide-in eases in fixed steps of this length, so its curve does not depend on the frame
// rate.
constexpr double kStep = 1.0 / 60.0;

float view_scale() { return static_cast<float>(CurrentView().scale); }
const RECT& view_rect() { return CurrentView().rect; }
std::int32_t cross_of_view() {
  const RECT& r = view_rect();
  return round_half_even(static_cast<double>(r.left) + static_cast<double>(r.right - r.left) * 0.5);
}
// lfHeight is negative when it gives a character height, hence the absolute value; without a font
// the size is 0.
int font_size(const D3DFont* font) { return font ? std::abs(static_cast<int>(font->record.lfHeight)) : 0; }

}  // namespace

system_t::comment_base_drawer_t::comment_base_drawer_t(std::int32_t shown, std::int32_t hidden, std::int32_t cross,
                                                       double hide_speed)
    : shown_position(shown),
      hidden_position(hidden),
      cross_position(cross),
      position(static_cast<float>(hidden)),
      position_rounded(hidden),
      hide_speed(hide_speed) {
  drawer::drawable_t::set_priority(12);
}

// Expired texts are dropped from the back of the queue only until a live one is met; older dead
// ones stay until they reach the back. When the newest text is released, the one before it returns
// if its handle still lives.
void system_t::comment_base_drawer_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  showing = false;
  while (!queue.empty()) {
    if (std::shared_ptr<text_t> text = queue.back().lock()) {
      if (current.lock() != text) show(text);
      showing = true;
      break;
    }
    queue.pop_back();
  }
  if (showing) {
    if (position_rounded == shown_position) return;
    step_accumulator += context.elapsed;
    while (step_accumulator >= kStep) {
      step_accumulator -= kStep;
      // Each step covers a third of the distance left: from -20 towards 10 the panel goes to -10,
      // -3.33, 1.11 and so on.
      position += (static_cast<float>(shown_position) - position) * 0.33333334f;
    }
    position_rounded = round_half_even(position);
    // The easing alone would only creep towards the goal, so the position snaps once it rounds to
    // it.
    if (position_rounded == shown_position) position = static_cast<float>(shown_position);
  } else {
    if (position_rounded == hidden_position) {
      suicide();  // may destroy this drawer
      // Return at once: no member may be touched after suicide.
      return;
    }
    // The way out runs at constant speed, up or down depending on where the hidden position lies.
    // An overshoot is cut to that position, so the next pass finds the panel there and removes it.
    const double step = hide_speed * context.elapsed;
    const bool down = hidden_position > position_rounded;
    position = static_cast<float>(down ? position + step : position - step);
    position_rounded = round_half_even(position);
    if (down ? position_rounded >= hidden_position : position_rounded <= hidden_position) {
      position = static_cast<float>(hidden_position);
      position_rounded = hidden_position;
    }
  }
  place();
}

system_t::comment_drawer_t::comment_drawer_t()
    : comment_base_drawer_t(round_half_even(view_rect().top + 10.0 * view_scale()),
                            round_half_even(view_rect().top - 20.0 * view_scale()), cross_of_view(),
                            200.0 * view_scale()),
      font(get_font(16)),
      frame(D3DXVECTOR2(view_scale(), view_scale()), image_info_t(850),
            D3DXVECTOR2(static_cast<float>(cross_position), static_cast<float>(hidden_position))) {
  if (font) font->colour = 0xFFFFFFFF;
}

// The drawer closes once its comments are shown; the next comment opens a new one with the
// same frame, whose picture is decoded again on a worker meanwhile.
system_t::comment_drawer_t::~comment_drawer_t() { graphic::request_file_texture_again(frame.texture()); }

// The queue holds the text weakly, so the returned handle is what keeps it alive. The object made
// is this drawer's own text_t, which show relies on for its downcast.
std::shared_ptr<system_t::comment_base_drawer_t::text_t> system_t::comment_drawer_t::push(
    const basic_string_t<char>& text) {
  auto made = std::make_shared<text_t>(text);
  queue.push_back(made);
  return made;
}

void system_t::comment_drawer_t::show(const std::shared_ptr<comment_base_drawer_t::text_t>& text) {
  current = text;
  const auto* caption = static_cast<const text_t*>(text.get());
  shown_text.text = caption->text;
  shown_text.x = caption->x;
  // Without a font the text is neither measured nor drawn, and x keeps the value copied from the
  // caption.
  if (!font) return;
  SIZE size{0, 0};
  font->MeasureText(&size, shown_text.text.c_str());
  // Centres the line: with the middle at 640 and a width of 200 the left edge is 540.
  shown_text.x = round_half_even(static_cast<double>(cross_position) - size.cx * 0.5);
}

void system_t::comment_drawer_t::place() {
  frame.set_position(static_cast<float>(cross_position), static_cast<float>(position_rounded));
}

void system_t::comment_drawer_t::draw() {
  frame.update();
  {
    // The inner block ends the guard before the text is drawn.
    graphic::screen_draw_guard_t guard(frame.filter());
    frame.draw();
  }
  if (font) draw_edged_text(font.get(), shown_text.x, position_rounded, shown_text.text.c_str());
}

system_t::comment2_drawer_t::comment2_drawer_t()
    : comment_base_drawer_t(round_half_even(view_rect().bottom - 72.0 * view_scale()),
                            round_half_even(view_rect().bottom + 80.0 * view_scale()), cross_of_view(),
                            1000.0 * view_scale()),
      font(get_font(18)) {
  if (font) font->colour = 0xFF000000;
  const double s = view_scale();
  const int size = font_size(font.get());
  // The last size grows with the view scale: 3.25 font sizes at scale 1, 3.5 at scale 1.875.
  balloon = CTextBalloon::Create(cross_position, hidden_position, round_half_even(640.0 * s),
                                 round_half_even(size * ((s - 1.0) / 0.875 * 0.25 + 3.25)));
  if (!balloon) return;
  balloon->SetFont(font.get(), static_cast<int>(size * 1.05));
  balloon->noTail = 1;
  balloon->literalSlash = 1;
  balloon->flags |= kBalloonFree;
}

system_t::comment2_drawer_t::~comment2_drawer_t() {
  // The drawer owns the balloon through a plain pointer, so it must close and delete it itself.
  if (!balloon) return;
  balloon->Close();
  delete balloon;
}

std::shared_ptr<system_t::comment_base_drawer_t::text_t> system_t::comment2_drawer_t::push(
    const basic_string_t<char>& text) {
  auto made = std::make_shared<text_t>(text);
  queue.push_back(made);
  return made;
}

void system_t::comment2_drawer_t::show(const std::shared_ptr<text_t>& text) {
  current = text;
  shown_text.text = text->text;
  // The balloon gets the characters of the drawer's copy, which outlives the caller's handle.
  if (balloon) balloon->SetText(shown_text.text.c_str());
}

void system_t::comment2_drawer_t::place() {
  if (balloon) balloon->SetAnchor(cross_position, position_rounded);
}

void system_t::comment2_drawer_t::draw() {
  if (balloon) balloon->Draw();
}

// Bytes suffice: in the battle's double-byte text a carriage return or a slash is never
// the second byte of a character.
basic_string_t<char> comment_line_breaks(const basic_string_t<char>& text) {
  // For example "a\r\nb/c" becomes "a\nb\nc"; a line feed already standing alone passes through
  // unchanged.
  const char* s = text.c_str();
  const std::size_t n = text.size();
  std::string out;
  bool changed = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] == '/' || s[i] == '\r') {
      changed = true;
      // Skips the line feed of a pair, so that the pair gives one break and not two.
      if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
      out.push_back('\n');
    } else {
      out.push_back(s[i]);
    }
  }
  if (!changed) return text;
  return basic_string_t<char>(out.data(), out.data() + out.size());
}

}  // namespace velmora::battle

namespace velmora::battle {

namespace {

// The slot only observes the drawer, while the battle's owned list keeps it after this function
// returns. A push during the slide-out finds the same drawer, which turns back from where it is;
// after its removal the lock fails and a new one is built.
template <class Drawer>
std::shared_ptr<Drawer> comment_drawer_of(system_t& battle, std::weak_ptr<Drawer>& slot) {
  std::shared_ptr<Drawer> drawer = slot.lock();
  if (drawer) return drawer;
  drawer = std::make_shared<Drawer>();
  slot = drawer;
  battle.scene.drawables().add(std::static_pointer_cast<drawer::drawable_t>(drawer));
  battle.advancables.add(std::static_pointer_cast<advancer::advancable_t>(drawer));
  battle.owned.add(drawer);
  return drawer;
}

}  // namespace

// The caller must keep the returned handle: if it is dropped before the next pass, the text is
// never shown.
std::shared_ptr<void> system_t::push_comment(const basic_string_t<char>& text) {
  return comment_drawer_of(*this, comment_drawer)->push(text);
}

std::shared_ptr<void> system_t::push_comment2(const basic_string_t<char>& text) {
  return comment_drawer_of(*this, comment2_drawer)->push(comment_line_breaks(text));
}

}  // namespace velmora::battle
