/*
 * Builds, moves and draws menu cells and shows their help balloons. SetColor raises a cell's
 * change counter, and DrawText compares that counter, the font and the cell size with its cached
 * layout to decide whether to measure the caption again. The two static defaults serve as menu
 * callbacks: one picks a colour by menu state and passes it to DrawText, the other hands the help
 * text to the widgets.
 */
#include "menu2/menu2_item.h"

#include <algorithm>

#include "graphics/d3d_font.h"
#include "menu2/widgets.h"

namespace menu2 {
namespace {
constexpr std::uint32_t kDefaultColours[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF7F7F7Fu};

// Zero is skipped on overflow because a new layout cache starts at 0 and must not look up to date.
void Bump(std::uint32_t& counter) {
  if (++counter == 0) counter = 1;
}
}  // namespace

std::uint32_t MakeColor(unsigned r, unsigned g, unsigned b, unsigned a) {
  return (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

// The mask drops the bit that each channel's shift pushes into its neighbour: 0xFF8040FF becomes
// 0xFF40207F.
std::uint32_t DimColor(std::uint32_t argb) { return (argb & 0xFF000000u) | ((argb >> 1) & 0x007F7F7Fu); }

CMenu2Item::CMenu2Item(std::uint32_t f, const char* text, std::uintptr_t v, const std::string& h)
    : caption(text ? text : ""), help(h), flags(f), value(v) {
  std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), colours);
}

CMenu2Item::CMenu2Item(std::uint32_t f, const char* text, std::uint32_t colour, std::uintptr_t v,
                       const std::string& h)
    : caption(text ? text : ""), help(h), colours{colour, colour, DimColor(colour)}, flags(f), value(v) {}

// The texts are copied, so the source keeps its own; only the layout cache changes hands, and the
// source measures again when next drawn.
CMenu2Item::CMenu2Item(CMenu2Item&& other) noexcept
    : caption(other.caption), help(other.help), flags(other.flags), value(other.value), cache(std::move(other.cache)) {
  std::copy(std::begin(other.colours), std::end(other.colours), colours);
  other.changes = 1;
}

CMenu2Item& CMenu2Item::operator=(CMenu2Item&& other) noexcept {
  caption = other.caption;
  help = other.help;
  std::copy(std::begin(other.colours), std::end(other.colours), colours);
  flags = other.flags;
  value = other.value;
  changes = 1;
  other.changes = 1;
  cache = std::move(other.cache);
  return *this;
}

// Setting the colours a cell already has leaves the counter alone, so its measured layout stays
// valid.
void CMenu2Item::SetColor(std::uint32_t argb) {
  const std::uint32_t wanted[3] = {argb, argb, DimColor(argb)};
  for (int i = 0; i < 3; ++i)
    if (colours[i] != wanted[i]) {
      colours[i] = wanted[i];
      Bump(changes);
    }
}

void CMenu2Item::DrawText(const SDrawParam& param, std::uint32_t colour, const float* offset) const {
  D3DFont* font = param.font;
  if (!font) return;
  font->colour = colour;
  const std::uint32_t horizontal = flags & (kCellCentre | kCellRight);
  const std::uint32_t vertical = flags & (kCellTop | kCellBottom);
  float x = 0, y = 0;
  // Left and top alignment needs no text size, so nothing is measured or cached for it. With no
  // vertical flag the caption is centred in height.
  if (horizontal != 0 || vertical != kCellTop) {
    if (!cache) cache = std::make_unique<SLayoutCache>();
    SLayoutCache& c = *cache;
    if (c.changes != changes || c.font != font || c.width != param.width || c.height != param.height) {
      const DWORD saved = font->flags;
      // The extra flag is for measuring only; the font is shared, so its flags are put back before
      // the text is drawn.
      font->flags |= 0x10000;
      SIZE size{};
      font->MeasureText(&size, caption.c_str());
      font->flags = saved;
      const float tw = static_cast<float>(size.cx), th = static_cast<float>(size.cy);
      // Centre wins if both flags are set. Text 80 wide in a cell of 200 starts at 60 centred and
      // at 120 on the right.
      c.x = (flags & kCellCentre) ? (param.width - tw) * 0.5f : (flags & kCellRight) ? param.width - tw : 0.0f;
      c.y = vertical == kCellTop ? 0.0f : vertical == kCellBottom ? param.height - th : (param.height - th) * 0.5f;
      c.changes = changes;
      c.font = font;
      c.width = param.width;
      c.height = param.height;
    }
    x = c.x;
    y = c.y;
  }
  const float ex = offset ? offset[0] : 0.0f, ey = offset ? offset[1] : 0.0f;
  D3DFont::DrawAt(font, static_cast<int>(param.x + x + ex + 0.5f), static_cast<int>(param.y + y + ey + 0.5f),
                  caption.c_str());
}

void CMenu2Item::CDefaultDraw(const CMenu2&, const SDrawParam& param) {
  if (!param.cell) return;
  param.cell->DrawText(param, param.cell->colours[std::clamp(param.state, 0, 2)], nullptr);
}

unsigned CMenu2Item::CDefaultBalloon(const CMenu2&, const SBalloonParam& param) {
  if (!param.cell || param.cell->help.empty()) return 0;
  // The anchor is half the cell's height down but at most 16: a height of 20 gives 10, a height of
  // 60 gives 16.
  return GetWidgets().ShowBalloonText(param.cell->help.c_str(), param.x + param.width * 0.5f,
                                      param.y + std::min(param.height * 0.5f, 16.0f));
}

}  // namespace menu2
