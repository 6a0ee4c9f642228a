// The shared record of one loaded sprite file: its textures with their blend modes, its
// parts, point lists and sound effects, and its animations compiled into one command
// buffer with an index by upper-cased name. Records are reference-counted and kept in one
// registry, which doubles as the cache by path.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/sprite/sprite_file.h"
#include "graphics/sprite/sprite_format.h"
#include "platform/win_types.h"

class D3DTexture;
class DSSound;

struct SpritePart {
  std::uint16_t pattern = 0;
  std::int32_t texture = 0;
  std::int32_t offsetX = 0, offsetY = 0;
  RECT source;  // right = x + width, bottom = y + height
  float rotation[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
};

struct SpritePointList {
  std::int32_t count = 0;
  const SpritePoint* points = nullptr;
};

struct SpriteAnimation {
  std::uint32_t lengthMs = 0;
  const std::uint16_t* block = nullptr;
};

class SpriteData {
 public:
  // Joins the registry with a count of 1.
  SpriteData();
  SpriteData(const SpriteData&) = delete;
  SpriteData& operator=(const SpriteData&) = delete;

  // Drops a reference; at zero or below releases the textures and sounds, leaves the
  // registry and frees the record. Returns the new count.
  std::int32_t Release();
  void AddRef() { ++refCount; }

  // The point list of a pattern (empty when the file has none for it).
  SpritePointList PointList(std::uint32_t pattern) const;

  std::int32_t refCount = 1;
  char path[sprite_format::kPathSize] = {};
  std::int32_t textureCount = 0;
  std::int32_t partCount = 0;
  std::int32_t pointListCount = 0;
  std::int32_t animationCount = 0;
  std::int32_t soundCount = 0;
  std::int32_t spx = 0;
  std::vector<SpritePointList> pointLists;
  std::vector<SpritePoint> points;
  D3DTexture* textures[sprite_format::kMaxTextures] = {};
  std::int32_t blendModes[sprite_format::kMaxTextures] = {};
  DSSound* sounds[sprite_format::kMaxSounds] = {};
  std::vector<SpritePart> parts;
  std::vector<std::uint16_t> commands;
  std::vector<SpriteAnimation> animations;
  std::unordered_map<std::string, int> animationIndex;

 private:
  ~SpriteData();
};

// Parses the file at `path` into a freshly made record; false (with a log line for a file
// that is damaged) when it is missing, damaged or a texture fails to load.
bool LoadSpriteData(const char* path, SpriteData* record);

// Compiles the file's animations into the record (command buffer, lengths, index), creating
// its sound effects; false with a reason when the stream breaks the buffer's limits. Part of
// LoadSpriteData; also builds records in memory.
bool CompileSpriteDataAnimations(const SpriteFileContents& file, SpriteData* record, std::string* error);

// The animation number of a name (upper-cased byte by byte; `length` -1 = up to its zero),
// or -1.
int FindSpriteAnimation(const SpriteData* data, const char* name, int length = -1);

// The registered record of a path (compared without regard to letter case), or null.
SpriteData* FindSpriteData(const char* path);
// Live records (tests and reports).
std::size_t SpriteDataCount();
