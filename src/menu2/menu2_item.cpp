#include "menu2/menu2_item.h"

#include <algorithm>

namespace menu2 {
namespace {
constexpr std::uint32_t kDefaultColours[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF7F7F7Fu};

void Bump(std::uint32_t& counter) {
  if (++counter == 0) counter = 1;
}
}  // namespace

std::uint32_t MakeColor(unsigned r, unsigned g, unsigned b, unsigned a) {
  return (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

std::uint32_t DimColor(std::uint32_t argb) { return (argb & 0xFF000000u) | ((argb >> 1) & 0x007F7F7Fu); }

CMenu2Item::CMenu2Item(std::uint32_t f, const char* text, std::uintptr_t v, const std::string& h)
    : caption(text ? text : ""), help(h), flags(f), value(v) {
  std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), colours);
}

CMenu2Item::CMenu2Item(std::uint32_t f, const char* text, std::uint32_t colour, std::uintptr_t v,
                       const std::string& h)
    : caption(text ? text : ""), help(h), colours{colour, colour, DimColor(colour)}, flags(f), value(v) {}

CMenu2Item::CMenu2Item(CMenu2Item&& other) noexcept
    : caption(other.caption), help(other.help), flags(other.flags), value(other.value) {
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
  return *this;
}

void CMenu2Item::SetColor(std::uint32_t argb) {
  const std::uint32_t wanted[3] = {argb, argb, DimColor(argb)};
  for (int i = 0; i < 3; ++i)
    if (colours[i] != wanted[i]) {
      colours[i] = wanted[i];
      Bump(changes);
    }
}

}  // namespace menu2
