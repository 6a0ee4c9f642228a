/*
 * Lays out and draws a square panel with a frame, the cells of an area, an arrow on each cell for
 * a movement, and a caption. The constructor does all the measuring once, around (0, 0): it fits
 * the cells and the room for the arrow into the given size, then fills one list of images with
 * cells first and arrows after them. From then on move_by only shifts the finished pieces and draw
 * shows them in list order, so the arrows lie over the cells.
 */
#include "battle/preview/area_panel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "battle/battle_helpers.h"
#include "battle/grid/grid_layers.h"
#include "battle/phase/phase_support.h"
#include "core/files/resource_path.h"
#include "core/settings.h"
#include "core/view.h"
#include "framework/graphic/file_texture.h"
#include "framework/graphic/state_guards.h"
#include "framework/shape/image_info.h"
#include "gamedata/bt_text.h"
#include "graphics/d3d_texture.h"
#include "menu2/draw_context.h"

namespace velmora::battle {

namespace {

// Text 41 is a printf format for one integer; a text with any other conversion is shown
// as it stands (a format from data never reads an argument it was not given).
std::string format_reach(const std::string& format, int value) {
  // "%%" counts as no conversion, and flags and width digits are skipped, so "%3d%%" passes as one
  // integer. "%.2d" or "%ld" fails the test, as does a lone "%" at the end, and the text comes
  // back unformatted.
  int conversions = 0;
  bool integer_only = true;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
      continue;
    }
    ++conversions;
    std::size_t j = i + 1;
    while (j < format.size() && std::strchr("-+ #0123456789", format[j])) ++j;
    if (j >= format.size() || !std::strchr("diuxX", format[j])) integer_only = false;
    i = j;
  }
  if (conversions > 1 || !integer_only) return format;
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format.c_str(), value);
  return buffer;
}

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

}  // namespace

area_panel_t::area_panel_t(std::int32_t size, std::int32_t caption_value, cell_list_t cells, grid_t direction,
                           std::int32_t quality) {
  const double scale = CurrentView().scale;
  const float S = static_cast<float>(size);

  graphic::set_texture_mip_levels(GetResourcePath(22, arrow_texture), quality);
  graphic::set_texture_mip_levels(GetResourcePath(22, long_arrow_texture), quality);
  // The global level count is changed only while this constructor runs, so that the cell texture
  // loads with it; the last line puts it back. A return added in between would have to do so too.
  const UINT saved_quality = g_textureMipLevels;
  g_textureMipLevels = g_Settings.MipMap ? static_cast<UINT>(std::max(quality, 1)) : 1;
  std::shared_ptr<graphic::file_texture_t> cell_texture = graphic::get_file_texture(GetResourcePath(22, frame_texture));
  if (cell_texture) cell_texture->load();

  // Size 200 at view scale 1 gives w = 85: a frame 170 wide whose corner is at -86.
  const int w = round_half_even(S / 2.0 - 15.0 * scale);
  frame = std::make_unique<menu2::CStandardFrameAppearance>(2.0f * static_cast<float>(w), 2.0f * static_cast<float>(w));
  frame_position = D3DXVECTOR2(static_cast<float>(-w - 1), static_cast<float>(-w - 1));
  slide_distance = static_cast<float>(-1.05 * (S + 16.0 * scale));

  // At view scale 1, sizes below 224 get the font of 14 and larger ones that of 20.
  font = get_font(S / 16.0 / scale < 14.0 ? 14.0f : 20.0f);
  if (caption_value == caption_self)
    caption = get_bt_text(39).c_str();
  else if (caption_value == caption_allies)
    caption = get_bt_text(40).c_str();
  else if (caption_value >= 0)
    caption = format_reach(get_bt_text(41).c_str(), caption_value + 1);
  if (!caption.empty() && font) {
    SIZE extent{0, 0};
    font->MeasureText(&extent, caption.c_str());
    // Puts the text's lower right corner at half the size from the centre: a text of 40 by 14 in a
    // panel of 200 starts at (60, 86).
    caption_position = D3DXVECTOR2(static_cast<float>(round_half_even(S / 2.0 - extent.cx)),
                                   static_cast<float>(round_half_even(S / 2.0 - extent.cy)));
  }

  // A single cell with x INT_MIN asks for no cells at all, while an empty list means the origin
  // cell. This must be settled before the mirroring below, as INT_MIN can't be negated.
  const bool no_cells = cells.size() == 1 && cells[0].x == INT_MIN;
  if (no_cells) cells.clear();
  else if (cells.empty()) cells.push_back({0, 0});
  // Columns run the other way on screen; the movement's x is negated below to match.
  for (grid_t& c : cells) c.x = -c.x;
  float min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  // The bounds start from the first cell, not from 0, so an area away from the origin is still
  // centred.
  if (!cells.empty()) {
    min_x = max_x = static_cast<float>(cells[0].x);
    min_y = max_y = static_cast<float>(cells[0].y);
    for (const grid_t& c : cells) {
      min_x = std::min(min_x, static_cast<float>(c.x));
      max_x = std::max(max_x, static_cast<float>(c.x));
      min_y = std::min(min_y, static_cast<float>(c.y));
      max_y = std::max(max_y, static_cast<float>(c.y));
    }
  }
  const float dx = static_cast<float>(direction.x), dy = static_cast<float>(direction.y);
  // Room for the arrow grows with the square root of the movement: 4 columns give fx = -1, which
  // widens the left side by 1.2 cells.
  const float fx = -sign(dx) * std::sqrt(std::fabs(dx)) / 2.0f, fy = sign(dy) * std::sqrt(std::fabs(dy)) / 2.0f;
  if (fx > 0) max_x += fx + 0.2f;
  if (fx < 0) min_x -= -fx + 0.2f;
  if (fy > 0) max_y += fy + 0.2f;
  if (fy < 0) min_y -= -fy + 0.2f;
  // At least six cells fit across, so small areas don't get huge cells: size 240 gives cells of 40
  // pixels for a span of 3 and of 30 for a span of 8.
  const float span = std::max({6.0f, max_y - min_y + 1.0f, max_x - min_x + 1.0f});
  cell_pixels = round_half_even(S / span);
  const float I = static_cast<float>(cell_pixels);
  // Brings the middle of the bounds to the centre: with cells of 40 pixels in columns -2 to 0 the
  // offset is 40, and they stand at -40, 0 and 40.
  offset_x = round_half_even(-I * (min_x + max_x) / 2.0f);
  offset_y = round_half_even(-I * (min_y + max_y) / 2.0f);

  const float texture_width =
      cell_texture && cell_texture->state() == graphic::file_texture_t::kLoaded && cell_texture->image_width()
          ? static_cast<float>(cell_texture->image_width())
          : 1.0f;
  for (const grid_t& c : cells) {
    const D3DXVECTOR2 at(static_cast<float>(c.x) * I + static_cast<float>(offset_x),
                         static_cast<float>(c.y) * I + static_cast<float>(offset_y));
    shape::image_t& image = images.emplace_back(D3DXVECTOR2(I / texture_width, I / texture_width), cell_texture,
                                                D3DXVECTOR2(0.5f, 0.5f), at);
    if (c.x == 0 && c.y == 0) image.set_colour(0xFFFF0000u);
  }

  if ((direction.x != 0 || direction.y != 0) && !cells.empty()) {
    const bool long_arrow = std::abs(direction.x) > 1 || std::abs(direction.y) > 1;
    const image_info_t row900(900), row901(901);
    // The id tells whether the picture row was found; without the chosen row no arrows are made.
    const bool has900 = row900.id == 900;
    const image_info_t& row = long_arrow ? row901 : row900;
    if (row.id == (long_arrow ? 901 : 900)) {
      const float sprite_width = row.right - row.left;
      const float across = sprite_width != 0.0f ? I / sprite_width : 1.0f;
      // The long arrow is stretched to twice the short one's height: with heights of 32 and 48,
      // along is 64 / 48, about 1.33.
      float along = 1.0f;
      if (long_arrow)
        along = has900 && row901.bottom != row901.top ? 2.0f * (row900.bottom - row900.top) / (row901.bottom - row901.top)
                                                       : 2.0f;
      // Movement (0, -1) leaves the picture unturned and (0, 1) turns it by half a circle.
      const float turn = std::atan2(dy, -dx) + static_cast<float>(M_PI) / 2.0f;
      // The count is taken first because the loop appends to the list it reads.
      const std::size_t cell_images = images.size();
      for (std::size_t i = 0; i < cell_images; ++i) {
        shape::image_t& arrow = images.emplace_back(D3DXVECTOR2(across, across * along), row, images[i].position());
        arrow.set_rotation(turn);
      }
    }
  }
  g_textureMipLevels = saved_quality;
}

// offset_x and offset_y keep their values from the layout, so they remain relative to the panel's
// centre.
void area_panel_t::move_by(float dx, float dy) {
  frame_position += D3DXVECTOR2(dx, dy);
  for (shape::image_t& image : images) image.set_position(image.position() + D3DXVECTOR2(dx, dy));
  caption_position += D3DXVECTOR2(dx, dy);
}

void area_panel_t::draw() {
  graphic::screen_draw_guard_t screen(D3DTEXF_LINEAR);
  if (frame) frame->Render(menu2::SDrawContext(frame_position.x, frame_position.y, 1.0f, 1.0f));
  {
    // The mip filter is set for cells and arrows only; the inner block ends the guard before the
    // caption is drawn.
    graphic::sampler_state_guard_t mip(0, D3DSAMP_MIPFILTER,
                                       static_cast<DWORD>(g_Settings.MipMap ? D3DTEXF_LINEAR : D3DTEXF_NONE));
    for (shape::image_t& image : images) {
      image.update();
      image.draw();
    }
  }
  if (!caption.empty() && font)
    draw_edged_text(font.get(), static_cast<int>(caption_position.x), static_cast<int>(caption_position.y), caption.c_str());
}

}  // namespace velmora::battle
