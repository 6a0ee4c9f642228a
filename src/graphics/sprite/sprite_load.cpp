// Loading a sprite file into its shared record: the file's records are read and checked
// (sprite_file.h), the pictures beside the file become shared textures, and the animation
// texts are compiled, creating a sound effect for each named sound.
#include <cstring>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "graphics/sprite/sprite_compile.h"
#include "graphics/sprite/sprite_data.h"
#include "graphics/sprite/sprite_resources.h"
#include "platform/files/mbcs.h"

namespace {

bool Refuse(const char* path, const std::string& why) {
  LogPrint("LoadSpriteData: error: %s \"%s\"", why.c_str(), path);
  return false;
}

// File texture i goes to slot i, because parts refer to their texture and its blend mode by that
// number. The first picture that fails ends the loading, with the earlier ones already in the
// record.
bool LoadTextures(const char* path, const SpriteFileContents& file, SpriteData* record) {
  const std::string folder(path, platform::FileNameOffset932(path));
  for (std::size_t i = 0; i < file.textures.size(); ++i) {
    const std::string picture = folder + file.textures[i].name;
    record->textures[i] = GetSpriteResources().LoadTexture(picture.c_str());
    if (!record->textures[i]) return false;
    record->blendModes[i] = file.textures[i].blend;
  }
  return true;
}

// Joins all lists into one array and gives each non-empty list a pointer into it. Lists of 2, 0
// and 3 points start at element 0, nowhere and element 2.
void FillPointLists(const SpriteFileContents& file, SpriteData* record) {
  std::size_t total = 0;
  for (const auto& list : file.pointLists) total += list.size();
  // Reserving the full total keeps the inserts below from reallocating, which would leave the
  // pointers already stored dangling. It covers only this file's points, so record->points must be
  // empty on entry.
  record->points.reserve(total);
  record->pointLists.resize(file.pointLists.size());
  for (std::size_t j = 0; j < file.pointLists.size(); ++j) {
    const auto& list = file.pointLists[j];
    record->pointLists[j].count = static_cast<std::int32_t>(list.size());
    if (!list.empty()) record->pointLists[j].points = record->points.data() + record->points.size();
    record->points.insert(record->points.end(), list.begin(), list.end());
  }
}

// Parts and resolved transforms are matched by index, so ResolvePartTransforms has to yield an
// entry for each part.
void FillParts(const SpriteFileContents& file, SpriteData* record) {
  const std::vector<SpritePartTransform> transforms = ResolvePartTransforms(file.parts, file.transforms);
  record->parts.resize(file.parts.size());
  for (std::size_t i = 0; i < file.parts.size(); ++i) {
    const SpritePartRecord& in = file.parts[i];
    SpritePart& out = record->parts[i];
    out.pattern = in.pattern;
    out.texture = in.texture;
    out.offsetX = in.offsetX;
    out.offsetY = in.offsetY;
    // The file stores a corner and a size, the record two corners: x 10 with width 32 becomes left
    // 10, right 42.
    out.source = RECT{in.sourceX, in.sourceY, in.sourceX + in.sourceWidth, in.sourceY + in.sourceHeight};
    std::memcpy(out.rotation, transforms[i].rotation, sizeof out.rotation);
    std::memcpy(out.scale, transforms[i].scale, sizeof out.scale);
  }
}

}  // namespace

// On false the record may be partly filled, for instance with textures loaded before the failure,
// so the caller must not draw with it. The family flag has to be set before the animations are
// compiled, since CompileSpriteDataAnimations reads it from the record.
bool LoadSpriteData(const char* path, SpriteData* record) {
  const FileBuffer buffer = LoadFileBuffer(path);
  if (!buffer) return false;
  SpriteFileContents file;
  std::string error;
  if (!ReadSpriteFile(buffer.data(), buffer.size(), &file, &error)) return Refuse(path, error);
  record->spx = file.version->spx ? 1 : 0;
  record->textureCount = static_cast<std::int32_t>(file.textures.size());
  record->partCount = static_cast<std::int32_t>(file.parts.size());
  record->pointListCount = static_cast<std::int32_t>(file.pointLists.size());
  record->animationCount = static_cast<std::int32_t>(file.animations.size());
  // Writes at most all but the last byte, which keeps its earlier value; a path that fills the
  // rest is terminated only if that byte was already zero.
  std::strncpy(record->path, path, sizeof record->path - 1);
  if (!LoadTextures(path, file, record)) return false;
  FillPointLists(file, record);
  FillParts(file, record);
  std::string why;
  if (!CompileSpriteDataAnimations(file, record, &why)) return Refuse(path, why);
  return true;
}

bool CompileSpriteDataAnimations(const SpriteFileContents& file, SpriteData* record, std::string* error) {
  // Called back during compilation, so sounds land in the record's slots before the compiled words
  // do. A false result tells the compiler that the sound could not be created.
  auto makeSound = [record](const std::string& name, int slot) {
    record->sounds[slot] = GetSpriteResources().CreateSound(name.c_str());
    return record->sounds[slot] != nullptr;
  };
  CompiledSpriteAnimations compiled;
  if (!CompileSpriteAnimations(file.animations, record->spx != 0, makeSound, &compiled, error)) return false;
  record->soundCount = static_cast<std::int32_t>(compiled.soundNames.size());
  // The words must reach their final place before the loop takes addresses in them. Each animation
  // points at its block inside record->commands, so resizing that array later would invalidate
  // them all.
  record->commands = std::move(compiled.words);
  record->animations.resize(file.animations.size());
  for (std::size_t i = 0; i < file.animations.size(); ++i) {
    record->animations[i] = SpriteAnimation{compiled.lengths[i], record->commands.data() + compiled.blocks[i]};
    // Names are keyed in the form UpperSpriteName returns, so a lookup has to pass its name
    // through the same function.
    record->animationIndex.emplace(UpperSpriteName(file.animations[i].name), static_cast<int>(i));
  }
  record->animationCount = static_cast<std::int32_t>(file.animations.size());
  return true;
}
