// The cursor sets of "mainCursor.dat": a plain array of 360-byte records (no header), each
// naming a picture whose grid of cells holds one column per cursor kind and one row per
// animation frame, with a hot spot and an animation per kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kCursorKinds = 16;
constexpr std::size_t kCursorRecordSize = 360;

// What a record may hold; the loader logs a record beyond them as damaged.
constexpr std::int32_t kMaxCursorFrames = 4096;          // rows of a picture no texture could hold
constexpr std::int32_t kMaxCursorCell = 4096;            // pixels (a picture's cell; any for the system arrow)
constexpr std::uint32_t kMaxCursorIntervalMs = 3600000;  // an hour per frame (of an animation of 2 frames or more)

struct CursorAnimation {
  std::int32_t frameCount;
  std::uint32_t intervalMs;
};

struct CursorHotSpot {
  std::int32_t x, y;
};

// The record exactly as stored (little-endian fields).
struct CursorRecord {
  char displayName[64];
  char imageName[32];  // '*' first: no picture, the system arrow
  std::int32_t cellWidth;
  std::int32_t cellHeight;
  CursorHotSpot hotSpots[kCursorKinds];
  CursorAnimation animations[kCursorKinds];

  // The names with a terminating zero even when the file fills the field.
  const char* DisplayName() const;
  const char* ImageName() const;
  bool UsesSystemCursor() const { return imageName[0] == '*'; }
};
static_assert(sizeof(CursorRecord) == kCursorRecordSize);

// size / 360 records (a remainder is ignored), their texts closed with a zero.
std::vector<CursorRecord> ParseCursorRecords(const void* data, std::size_t size);
// The file's bytes for the records (tools and tests write fixtures with it).
std::vector<std::uint8_t> SerializeCursorRecords(const std::vector<CursorRecord>& records);

// The records loaded at start-up (empty when the file is missing).
const std::vector<CursorRecord>& CursorRecords();
// Replaces the records (tests), keeping the cursor set inside them.
void SetCursorRecords(std::vector<CursorRecord> records);

// Loads "mainCursor.dat" (resource kind 10); false when it cannot be loaded, which leaves
// no records. The "CursorImage" setting is kept inside the records that exist.
bool LoadCursorDefinitions();

// The index of the cursor set in use ("CursorImage" at load), and the record it names or
// null. The settings dialog chooses a set with SetCursorSet; an index outside the records
// becomes the nearest one that exists.
int CursorSet();
void SetCursorSet(int index);
const CursorRecord* CurrentCursorRecord();
