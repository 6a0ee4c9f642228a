/*
 * Converts between tags and kind numbers through one table, and builds the starting inheritance
 * rates indexed by those same numbers.
 */
#include "graphics/articulated/attribute_kind.h"

namespace articulated {
namespace {

// Entries must stay in the order of the AttributeKind enum, because the position is the kind
// number: "ROTX" at index 4 is kROTX.
constexpr std::string_view kTags[kAttributeKindCount] = {
    "CELL", "POSX", "POSY", "POSZ", "ROTX", "ROTY", "ROTZ", "SCLX", "SCLY", "ALPH", "PRIO",
    "FLPH", "FLPV", "HIDE", "VCOL", "VERT", "PVTX", "PVTY", "ANCX", "ANCY", "SIZX", "SIZY",
    "IFLH", "IFLV", "UVTX", "UVTY", "UVRZ", "UVSX", "UVSY", "BNDR", "USER",
};

}  // namespace

int AttributeKindOf(std::string_view tag) {
  for (int kind = 0; kind < kAttributeKindCount; ++kind)
    if (kTags[kind] == tag) return kind;
  return -1;
}

std::string_view AttributeTagOf(int kind) {
  return kind >= 0 && kind < kAttributeKindCount ? kTags[kind] : std::string_view();
}

std::array<float, kAttributeKindCount> DefaultInheritRates() {
  std::array<float, kAttributeKindCount> rates;
  rates.fill(1.0f);
  for (int kind : {kFLPH, kFLPV, kHIDE, kIFLH, kIFLV}) rates[kind] = 0.0f;
  return rates;
}

}  // namespace articulated
