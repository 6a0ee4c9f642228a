/*
 * Turns small character maps into 32 x 32 icons and hands them out by resource number.
 * LoadIconResource picks the map, Draw enlarges it and Colour translates each character into a
 * pixel value. Each icon is kept in a static local, so later calls return the same handle.
 */
#include "core/icon_resources.h"

#include <cstdint>
#include <vector>

namespace {

// 16 x 16 maps, drawn at 32 x 32.
constexpr const char* kApplicationMap[16] = {
    "................", "..kkkkkkkkkkkk..", ".kbbbbbbbbbbbbk.", ".kbbbbbyybbbbbk.",
    ".kbbbbbyybbbbbk.", ".kbbbbyyyybbbbk.", ".kyyyyyyyyyyyyk.", ".kbyyyyyyyyyybk.",
    ".kbbyyyyyyyybbk.", ".kbbbyyyyyybbbk.", ".kbbbyyyyyybbbk.", ".kbbyyybbyyybbk.",
    ".kbyyybbbbyyybk.", ".kbbbbbbbbbbbbk.", "..kkkkkkkkkkkk..", "................",
};
constexpr const char* kWindowMap[16] = {
    "................", ".kkkkkkkkkkkkkk.", ".kbbbbbbbbbbbbk.", ".kbbbbbbbbbwbwk.",
    ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.",
    ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kkkkkkkkkkkkkk.", "................",
};
constexpr const char* kNotepadMap[16] = {
    "...g..g..g..g...", "..kgkkgkkgkkgk..", "..kgbbgbbgbbgk..", "..kbbbbbbbbbbk..",
    "..kwwwwwwwwwwk..", "..kwllllllllwk..", "..kwwwwwwwwwwk..", "..kwllllllllwk..",
    "..kwwwwwwwwwwk..", "..kwllllllllwk..", "..kwwwwwwwwwwk..", "..kwllllllwwwk..",
    "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................",
};

std::uint32_t Colour(char c) {
  switch (c) {
    case 'k': return 0xFF303030u;  // outline
    case 'b': return 0xFF3A6EA5u;  // title band
    case 'w': return 0xFFFFFFFFu;  // paper
    case 'l': return 0xFF8CA0C8u;  // ruled line
    case 'g': return 0xFF909090u;  // spiral
    case 'y': return 0xFFE8C040u;  // star
    // The dots around the shapes, like any other unlisted character, become fully transparent.
    default: return 0x00000000u;
  }
}

// The parameter type fixes the row count at 16 when compiling, but each row must itself hold 16
// characters, since the loop indexes up to 15.
HICON Draw(const char* const (&map)[16]) {
  constexpr int kScale = 2;
  std::vector<std::uint32_t> pixels(32 * 32);
  // Integer division makes each map cell a 2 x 2 block: pixel x=5, y=7 reads row 3, column 2,
  // which is 'b' in the application map.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) pixels[static_cast<std::size_t>(y * 32 + x)] = Colour(map[y / kScale][x / kScale]);
  return CreateIconFromPixels(32, 32, pixels.data());
}

}  // namespace

HICON LoadIconResource(int id) {
  if (id == kApplicationIconResource) {
    // Drawn on the first request for this id only. The handle is shared, so a caller that
    // destroyed it would spoil it for later callers.
    static HICON icon = Draw(kApplicationMap);
    return icon;
  }
  if (id == kDisguiseIconResource) {
    static HICON icon = Draw(kWindowMap);
    return icon;
  }
  if (id == kNotepadIconResource) {
    static HICON icon = Draw(kNotepadMap);
    return icon;
  }
  return nullptr;
}
