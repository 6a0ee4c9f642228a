/*
 * Keeps the loaded sprite records in a list that they join on construction and leave on
 * destruction, finds them there by path, and gives their textures and sounds back to the sprite
 * resources when the last reference goes.
 */
#include "graphics/sprite/sprite_data.h"

#include <algorithm>
#include <list>

#include "graphics/sprite/sprite_compile.h"
#include "graphics/sprite/sprite_resources.h"
#include "platform/cp932.h"

namespace {

// Built on first use, so it exists before any record joins it.
std::list<SpriteData*>& Registry() {
  static std::list<SpriteData*> records;
  return records;
}

}  // namespace

SpriteData::SpriteData() { Registry().push_back(this); }

SpriteData::~SpriteData() {
  SpriteResources& resources = GetSpriteResources();
  for (D3DTexture*& t : textures) {
    if (t) resources.ReleaseTexture(t);
    t = nullptr;
  }
  for (DSSound*& s : sounds) {
    if (s) resources.ReleaseSound(s);
    s = nullptr;
  }
  Registry().remove(this);
}

std::int32_t SpriteData::Release() {
  // The count is copied because the member is gone once the record deletes itself.
  const std::int32_t count = --refCount;
  if (count <= 0) delete this;
  return count;
}

SpritePointList SpriteData::PointList(std::uint32_t pattern) const {
  // Also catches the 0xFFFFFFFF that SetAnimation stores before a pattern is chosen.
  if (pattern >= pointLists.size()) return {};
  return pointLists[pattern];
}

int FindSpriteAnimation(const SpriteData* data, const char* name, int length) {
  if (!data || !name) return -1;
  // The stored names are upper-cased the same way, so the lookup ignores ASCII letter case.
  const std::string key = UpperSpriteName(length < 0 ? std::string_view(name) : std::string_view(name, length));
  const auto it = data->animationIndex.find(key);
  return it == data->animationIndex.end() ? -1 : it->second;
}

SpriteData* FindSpriteData(const char* path) {
  for (SpriteData* d : Registry())
    if (Cp932CompareNoCase(d->path, path) == 0) return d;
  return nullptr;
}

std::size_t SpriteDataCount() { return Registry().size(); }
