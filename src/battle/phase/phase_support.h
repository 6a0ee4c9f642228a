// Small routines that the phases and the battle's screens share: the battle font, the
// edged text painter, the help texts of item and skill rows, and a uniform random double.
#pragma once

#include <functional>
#include <memory>

#include "core/value/basic_string.h"
#include "gamedata/bt_rows.h"
#include "graphics/d3d_font.h"

namespace velmora::battle {

// The menu font of the point size times the view scale (face 1, not bold, icons measured
// and tinted) with the battle icon sheet; empty when no font could be made.
std::shared_ptr<D3DFont> get_font(float point_size);
std::shared_ptr<D3DFont> get_font(int point_size);

// A black outline two pixels wide, a half-transparent white pass and the white text: the
// text is drawn 14 times; alpha testing is off meanwhile and the font's flags and the
// device's alpha-test state are as before afterwards.
void draw_edged_text(D3DFont* font, int x, int y, const char* text);

// The font draw call the painter uses (tests record through it); null restores the font's own.
using text_draw_t = std::function<HRESULT(D3DFont*, int x, int y, const D3DXVECTOR2* offsets, UINT count,
                                          const char* text)>;
void set_text_draw(text_draw_t draw);

// Entry 2 of the row's text list in group 1 of the battle text table when it has one that is
// not empty, else the row's comment (entry 1). Skills are keyed as their names are.
basic_string_t<char> item_description(const item_row_t& row);
basic_string_t<char> skill_description(const skill_row_t& row);

// In [0, 1): a 53-bit integer of the global generator times 2^-53.
double random_unit_double();

}  // namespace velmora::battle
