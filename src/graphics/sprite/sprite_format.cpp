/*
 * Finds the layout that belongs to a sprite file's magic by searching a constant table; the result
 * points into that table and stays valid for the whole run, or is null for an unknown magic.
 */
#include "graphics/sprite/sprite_format.h"

#include <cstring>

namespace sprite_format {

namespace {

constexpr Version kVersions[] = {
    {"SPA2", false, false, PointLists::None, false},     {"SPA3", false, false, PointLists::TwoPoints, false},
    {"SPA4", false, false, PointLists::Counted, false},  {"SPA5", false, true, PointLists::Counted, true},
    {"SPX0", true, false, PointLists::None, false},      {"SPX3", true, false, PointLists::TwoPoints, false},
    {"SPX4", true, false, PointLists::Counted, false},   {"SPX5", true, true, PointLists::Counted, true},
};

}  // namespace

// Compares exactly four bytes, so no terminating zero is needed.
const Version* FindVersion(const unsigned char* magic) {
  for (const Version& v : kVersions)
    if (std::memcmp(v.magic, magic, 4) == 0) return &v;
  return nullptr;
}

const Version* FindVersion(const char* magic) {
  return FindVersion(reinterpret_cast<const unsigned char*>(magic));
}

}  // namespace sprite_format
