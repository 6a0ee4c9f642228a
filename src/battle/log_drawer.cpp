/*
 * Stores battle messages newest first and draws a sliding window of them whose opacity follows the
 * current group. Writes and scrolls move the window and restart the hold timer; advance then
 * decides visibility and turns it into fade values, and draw paints with the values advance left.
 * The mode is both the kind of view and its page size, 3 or 7 lines. Views switch lazily, when a
 * write, a scroll or the visibility check finds the wrong one, and each switch goes back to the
 * newest line.
 */
#include "battle/log_drawer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "battle/phase/phase_support.h"
#include "battle/presentation/status_drawer.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/view.h"
#include "framework/graphic/state_guards.h"
#include "framework/shape/image_info.h"

namespace velmora::battle {

namespace {

float view_scale() { return static_cast<float>(CurrentView().scale); }

shape::image_t background_image(std::int32_t id) {
  const RECT& view = CurrentView().rect;
  shape::image_t image(D3DXVECTOR2(view_scale(), view_scale()), image_info_t(id),
                       D3DXVECTOR2(static_cast<float>(view.left), static_cast<float>(view.bottom)));
  image.set_alpha(0.0f);
  return image;
}

// The fade becomes the alpha byte over white, truncated: 0.5 gives 127, so 0x7FFFFFFF.
std::uint32_t white_with(double fade) { return (static_cast<std::uint32_t>(fade * 255.0) << 24) | 0x00FFFFFFu; }

// Fades up by `up` or down by `down` per second within [0, 1]; true when it changed.
bool fade_towards(double& fade, bool up, double elapsed, double rise, double fall) {
  const double before = fade;
  if (up && fade < 1.0) fade = std::min(1.0, fade + rise * elapsed);
  if (!up && fade > 0.0) fade = std::max(0.0, fade - fall * elapsed);
  return fade != before;
}

}  // namespace

log_drawer_t::log_drawer_t()
    : font(get_font(16)),
      short_background{true, 0, background_image(915)},
      scroll_background{false, 0, background_image(916)} {
  drawer::drawable_t::set_priority(17);
  // In Win32 a negative lfHeight is a valid character height, hence the abs. A height of -16 gives
  // 19.2, cut to a step of 19 pixels.
  if (font) line_height = static_cast<std::int32_t>(std::abs(static_cast<int>(font->record.lfHeight)) * 1.2);
}

std::shared_ptr<log_drawer_t::state_t> log_drawer_t::current_group() {
  while (!groups.empty()) {
    // Only the tail is pruned: an expired token below a live one stays until it becomes the last
    // entry itself.
    if (std::shared_ptr<state_t> group = groups.back().lock()) return group;
    groups.pop_back();
  }
  return nullptr;
}

bool log_drawer_t::live_group(state_t* state) {
  std::shared_ptr<state_t> group = current_group();
  if (group && state) *state = *group;
  return group != nullptr;
}

void log_drawer_t::rebuild() {
  visible_lines.clear();
  // With 5 lines, a first index of 2 and mode 7 the window holds entries 2 to 4; running out of
  // lines just leaves it shorter.
  for (std::size_t i = first_shown_index; i < line_list.size() && visible_lines.size() < static_cast<std::size_t>(mode);
       ++i)
    visible_lines.push_back(line_list[i]);
  lines_changed = true;
}

void log_drawer_t::switch_to_short_view() {
  mode = 3;
  first_shown_index = 0;
  rebuild();
  short_background.show = true;
  scroll_background.show = false;
  bottom_margin = 8.0f;
}

void log_drawer_t::switch_to_scroll_view() {
  mode = 7;
  first_shown_index = 0;
  rebuild();
  scroll_background.show = true;
  short_background.show = false;
  bottom_margin = 6.0f;
}

void log_drawer_t::push(const char* text) {
  push_line(text ? basic_string_t<char>(text) : basic_string_t<char>(), text != nullptr);
}

void log_drawer_t::push(const basic_string_t<char>& text) { push_line(text, !text.empty()); }

void log_drawer_t::push_line(const basic_string_t<char>& text, bool present) {
  std::shared_ptr<state_t> group = current_group();
  // A browsing group, state 0, keeps its view during writes, though a new line still brings it
  // back to the newest entry.
  if (group && *group != 0 && mode != 3) switch_to_short_view();
  hold_timer = kHoldSeconds;
  if (!present) return;
  LogPrint("battle log: %s", text.c_str());
  const basic_string_t<char> interned = *text_pool.insert(text).first;
  line_list.push_front(interned);
  first_shown_index = 0;
  rebuild();
}

void log_drawer_t::printf(const char* format, ...) {
  char buffer[4096];
  // Terminated up front so that a null format yields an empty string; as the buffer's pointer is
  // not null, push adds it as a blank line.
  buffer[0] = '\0';
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
  }
  push_formatted(buffer);
}

std::shared_ptr<log_drawer_t::state_t> log_drawer_t::acquire_group(state_t state) {
  std::shared_ptr<state_t> group = current_group();
  // Clearing the timer keeps a browsing group that becomes current again hidden until the next
  // write or scroll.
  if (state < 0) hold_timer = 0;
  if (group && *group == state) return group;
  group = std::make_shared<state_t>(state);
  groups.push_back(group);
  return group;
}

void log_drawer_t::begin_scroll() {
  std::shared_ptr<state_t> group = current_group();
  // The switch changes the page size and resets the first index, so the scroll methods call this
  // before they read either.
  if (group && *group == 0 && mode != 7) switch_to_scroll_view();
  hold_timer = kHoldSeconds;
}

bool log_drawer_t::moved() {
  rebuild();
  // Program runs and their tests follow the paging in the log; lines count from the newest.
  LogPrint("battle log view: lines %zu-%zu of %zu", first_shown_index + 1, first_shown_index + visible_lines.size(),
           line_list.size());
  return true;
}

bool log_drawer_t::scroll_to_last_page() {
  begin_scroll();
  if (line_list.empty()) return false;
  const std::size_t page = static_cast<std::size_t>(mode);
  const std::size_t start = line_list.size() > page ? line_list.size() - page : 0;
  if (start == first_shown_index) return false;
  first_shown_index = start;
  return moved();
}

bool log_drawer_t::scroll_forward() {
  begin_scroll();
  const std::size_t page = static_cast<std::size_t>(mode);
  // Guards the unsigned subtraction below, which would wrap with fewer lines than a page. Eight
  // lines and a page of 7 allow a first index of at most 1.
  if (line_list.size() < page) return false;
  const std::size_t next = std::min(first_shown_index + 1, line_list.size() - page);
  if (next == first_shown_index) return false;
  first_shown_index = next;
  return moved();
}

bool log_drawer_t::scroll_back() {
  begin_scroll();
  if (first_shown_index == 0) return false;
  --first_shown_index;
  return moved();
}

bool log_drawer_t::scroll_to_first() {
  begin_scroll();
  if (first_shown_index == 0) return false;
  first_shown_index = 0;
  return moved();
}

bool log_drawer_t::visible() {
  if (g_Settings.BtlLogVisible == 0 || line_list.empty()) return false;
  std::shared_ptr<state_t> group = current_group();
  if (!group) {
    // With no group left, the log falls back to the short view and stays shown whatever the hold
    // timer says.
    if (mode != 3) switch_to_short_view();
    return true;
  }
  if (*group == 0) return hold_timer > 0;
  if (*group < 0) {
    hold_timer = 0;
    return false;
  }
  return true;
}

void log_drawer_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  const double elapsed = context.elapsed;
  if (hold_timer > 0) hold_timer -= elapsed;
  const bool shown = visible();
  if (fade_towards(text_fade, shown, elapsed, 4.0, 2.0)) text_colour = white_with(text_fade);
  for (background_t* background : {&scroll_background, &short_background}) {
    // Both backgrounds fade on every pass, so after a view switch the old one sinks over 0.5 s
    // while the new one rises over 0.25 s.
    fade_towards(background->fade, shown && background->show, elapsed, 4.0, 2.0);
    background->image.set_alpha(static_cast<float>(background->fade));
  }
}

int log_drawer_t::floor() {
  // The lower-left corner of the view, or the row above the party's panels while they stand
  // along the bottom edge: the log never covers their faces and gauges.
  const RECT& view = CurrentView().rect;
  // Screen y grows downwards, so the minimum is the higher edge: a view bottom of 720 and panels
  // from 600 give 600.
  return static_cast<int>(std::min(static_cast<float>(view.bottom), pc_status_drawer_t::bottom_panels_top()));
}

POINT log_drawer_t::line_origin(std::size_t i) const {
  // With a floor of 600, margin 8, scale 1 and line height 19 the lowest three lines have their
  // tops at 573, 554 and 535.
  const int bottom = floor() - static_cast<int>(bottom_margin * view_scale());
  return POINT{CurrentView().rect.left + static_cast<int>(12.0f * view_scale()),
               bottom - static_cast<int>(i + 1) * line_height};
}

void log_drawer_t::draw() {
  if ((text_colour >> 24) == 0) return;
  const RECT& view = CurrentView().rect;
  const int floor = log_drawer_t::floor();
  {
    graphic::screen_draw_guard_t guard(D3DTEXF_LINEAR);
    for (background_t* background : {&scroll_background, &short_background}) {
      background->image.set_position(static_cast<float>(view.left), static_cast<float>(floor));
      background->image.update();
      background->image.draw();
    }
  }
  if (!font) return;
  // Alpha testing could discard the faint pixels of half-faded text.
  graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, static_cast<DWORD>(FALSE));
  for (std::size_t i = 0; i < visible_lines.size(); ++i) {
    const POINT at = line_origin(i);
    font->colour = text_colour;
    D3DFont::DrawAt(font.get(), at.x, at.y, visible_lines[i].c_str());
  }
}

}  // namespace velmora::battle
