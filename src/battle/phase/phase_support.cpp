/*
 * Provides the text and random helpers of the battle screens. Fonts are sized by the current
 * view's scale and given the battle icons, and edged text is built from several passes over the
 * same string. Those passes go through a replaceable drawing function, falling back to the font's
 * own Draw while none is set. Descriptions come from the battle text table, with a second line as
 * fallback.
 */
#include "battle/phase/phase_support.h"

#include <array>

#include "core/files/resource_path.h"
#include "core/random.h"
#include "core/view.h"
#include "framework/graphic/device_access.h"
#include "gamedata/bt_text.h"
#include "menu2/font_cache.h"

namespace velmora::battle {

namespace {

constexpr resource_kind kPictureKind = 22;
constexpr DWORD kEdgeFlags = D3DFONT_NOCOLORTAGS | D3DFONT_NOICONS;

text_draw_t& text_draw() {
  static text_draw_t draw;
  return draw;
}

HRESULT draw_text(D3DFont* font, int x, int y, const D3DXVECTOR2* offsets, UINT count, const char* text) {
  if (const text_draw_t& draw = text_draw()) return draw(font, x, y, offsets, count, text);
  return font->Draw(x, y, offsets, count, text);
}

const std::array<D3DXVECTOR2, 12>& edge_offsets() {
  static const std::array<D3DXVECTOR2, 12> offsets{{{-2, 0},
                                                    {-1, 0},
                                                    {1, 0},
                                                    {2, 0},
                                                    {0, -2},
                                                    {0, -1},
                                                    {0, 1},
                                                    {0, 2},
                                                    {-1, -1},
                                                    {-1, 1},
                                                    {1, -1},
                                                    {1, 1}}};
  return offsets;
}

basic_string_t<char> description(std::int32_t id) {
  const basic_string_t<char>& own = get_bt_text_line(1, id, 2);
  if (!own.empty()) return own;
  return get_bt_text_line(1, id, 1);
}

}  // namespace

void set_text_draw(text_draw_t draw) { text_draw() = std::move(draw); }

std::shared_ptr<D3DFont> get_font(float point_size) {
  // The cast cuts off fractions: 13 points at scale 1.5 give 19.5, so a height of 19.
  const int height = static_cast<int>(point_size * static_cast<float>(CurrentView().scale));
  std::shared_ptr<D3DFont> font = menu2::GetFont(height, 1, false, 0x10400);
  if (font) font->SetIcons(GetResourcePath(kPictureKind, "battle\\bt_icon"));
  return font;
}

std::shared_ptr<D3DFont> get_font(int point_size) { return get_font(static_cast<float>(point_size)); }

void draw_edged_text(D3DFont* font, int x, int y, const char* text) {
  if (!font || !text) return;
  IDirect3DDevice9* device = graphic::device();
  DWORD alpha_test = 0;
  const bool read = device && SUCCEEDED(device->GetRenderState(D3DRS_ALPHATESTENABLE, &alpha_test));
  if (read) device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);

  const DWORD flags = font->flags;
  // Colour tags and icons are turned off for the black edge and the half-transparent pass, so tags
  // cannot recolour them. The old flags return before the last pass, which draws the text itself
  // in white. The font is left white, not in its earlier colour.
  font->flags = flags | kEdgeFlags;
  font->colour = 0xFF000000;
  const auto& offsets = edge_offsets();
  draw_text(font, x, y, offsets.data(), static_cast<UINT>(offsets.size()), text);
  const D3DXVECTOR2 centre{0, 0};
  font->colour = 0x7FFFFFFF;
  draw_text(font, x, y, &centre, 1, text);
  font->flags = flags;
  font->colour = 0xFFFFFFFF;
  draw_text(font, x, y, &centre, 1, text);

  // The alpha test is restored only if its old value was read; otherwise it was never changed.
  if (read) device->SetRenderState(D3DRS_ALPHATESTENABLE, alpha_test);
}

basic_string_t<char> item_description(const item_row_t& row) { return description(row.id); }

basic_string_t<char> skill_description(const skill_row_t& row) { return description(skill_text_id(row)); }

double random_unit_double() {
  // Doubles carry a 53-bit mantissa here already; no precision control is needed.
  return Random53() * (1.0 / 9007199254740992.0);
}

}  // namespace velmora::battle
