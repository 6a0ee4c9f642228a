// The records of one sprite file as they are stored, read from bytes with every count and
// offset checked against the data, and written back in any version the reader accepts.
// Loading (sprite_data.h) builds the shared sprite record from these; the sprite writer
// tool writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/sprite/sprite_format.h"

struct SpriteTextureRecord {
  std::string name;  // CP932, the picture's file name beside the sprite file
  std::int32_t blend = 0;
};

struct SpritePoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

struct SpritePartRecord {
  std::uint16_t texture = 0;
  std::uint16_t pattern = 0;
  std::int16_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
  std::int16_t offsetX = 0, offsetY = 0;
};

struct SpriteTransformRecord {
  std::uint16_t pattern = 0;
  std::uint16_t index = 0;  // k-th part counted from the pattern's first part
  float rotation[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
};

struct SpriteAnimationRecord {
  std::string name;  // at most 31 bytes are written (the field keeps its zero)
  std::string text;  // the command text, compiled by sprite_compile.h
};

struct SpriteFileContents {
  const sprite_format::Version* version = nullptr;
  std::vector<SpriteTextureRecord> textures;
  std::vector<std::vector<SpritePoint>> pointLists;  // list j belongs to pattern j
  std::vector<SpritePartRecord> parts;               // drawing order
  std::vector<SpriteTransformRecord> transforms;     // version 5 only
  std::vector<SpriteAnimationRecord> animations;
};

// Parses a whole file. False with a short English reason in *error when the magic is
// unknown, a count is negative or above the record's tables, a section or text lies
// outside the data, a part names a texture the file does not have, or a picture name
// would leave the sprite's folder.
bool ReadSpriteFile(const unsigned char* data, std::size_t size, SpriteFileContents* out, std::string* error);

// The bytes of a file in the version of `contents.version`. False with a reason when the
// contents do not fit that version (point lists or transforms it cannot hold, names too
// long, counts above the tables, texts beyond the first 64 KiB).
bool WriteSpriteFile(const SpriteFileContents& contents, std::vector<std::uint8_t>* out, std::string* error);

// Rotation and scale per part (rotations 0, scales 1 without a record), by the rule that a
// record's k counts parts from the first part of its pattern through the parts that follow,
// whatever their pattern, and applies only when the part reached belongs to the pattern.
struct SpritePartTransform {
  float rotation[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
};
std::vector<SpritePartTransform> ResolvePartTransforms(const std::vector<SpritePartRecord>& parts,
                                                       const std::vector<SpriteTransformRecord>& transforms);
