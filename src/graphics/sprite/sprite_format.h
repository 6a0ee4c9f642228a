// The sprite file (".spr"): its two families ("SPA": 2D sprites that move in whole screen
// pixels, "SPX": sprites that move by a 3D vector of floats), the versions of each, the
// record layouts, the limits of the loaded record and the words of the compiled animation
// stream. The engine's reader and the sprite writer tool share these definitions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sprite_format {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kSectionTableSize = 24;  // six u32 values (version 5)
constexpr std::size_t kTextureRecordSize = 256;
constexpr std::size_t kTextureNameSize = 252;
constexpr std::size_t kPartRecordSize = 16;
constexpr std::size_t kTransformRecordSize = 28;
constexpr std::size_t kAnimationRecordSize = 36;
constexpr std::size_t kAnimationNameSize = 32;
constexpr std::size_t kPointSize = 4;
constexpr std::size_t kVersion3PointListSize = 8;
// A version-3 point with these four bytes ends its list early.
constexpr std::uint32_t kPointListStop = 0x7FFF7FFF;
// Animation texts are addressed by 16-bit offsets.
constexpr std::size_t kAnimationTextLimit = 0x10000;

// Fixed tables of the loaded record.
constexpr int kMaxTextures = 256;
constexpr int kMaxSounds = 64;
constexpr std::size_t kCommandBufferSize = 0x10000;
constexpr std::size_t kMaxSoundNameLength = 67;
constexpr std::size_t kPathSize = 260;

// Compiled command words.
constexpr std::uint16_t kEndWord = 0xFFFF;
constexpr std::uint16_t kDurationWord = 0xFFFE;
constexpr std::uint16_t kPatternListWord = 0xFFFD;
constexpr std::uint16_t kMoveWord = 0xFFFC;
constexpr std::uint16_t kListEndWord = 0xFF01;
constexpr std::uint16_t kEventWord = 0xFF03;
constexpr std::uint16_t kSoundWord = 0xFF04;
// Pattern numbers stay below the list markers.
constexpr std::uint16_t kFirstMarkerWord = 0xFF00;
constexpr std::uint16_t kDefaultFrameMs = 20;

enum class PointLists { None, TwoPoints, Counted };

struct Version {
  char magic[5];
  bool spx;            // the "SPX" family: movement is three floats
  bool sectionTable;   // version 5
  PointLists points;
  bool transforms;     // the optional part-transform block (version 5)
};

// The version a four-byte magic names, or null for anything the reader refuses.
const Version* FindVersion(const unsigned char* magic);
const Version* FindVersion(const char* magic);

}  // namespace sprite_format
