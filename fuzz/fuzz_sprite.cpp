// Sprite files from outside: the reader must refuse or accept every byte string without
// reading past it, the compiler must stay inside its buffer, and every animation that
// compiles must play (long, short and zero steps, looping) without crashing or hanging.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/log.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_compile.h"
#include "graphics/sprite/sprite_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

namespace {

std::int32_t Event(ISprite*, std::int32_t event, void*) { return event == 25 ? 0 : 1; }

void Play(const SpriteFileContents& file) {
  auto* data = new SpriteData();
  data->spx = file.version->spx ? 1 : 0;
  std::string error;
  if (!CompileSpriteDataAnimations(file, data, &error)) {
    data->Release();
    return;
  }
  for (std::size_t i = 0; i < file.animations.size() && i < 8; ++i) {
    auto* sprite = new ISprite();
    data->AddRef();
    sprite->data = data;
    sprite->eventCallback = Event;  // "z" deletes the sprite
    // The sprite is the only one alive: a count of 0 means an event deleted it.
    const std::string name = file.animations[i].name;
    sprite->SetAnimation(name.c_str(), kSpriteVisible | kSpritePlaying | kSpriteLoop | kSpriteMirrorX, 0.01);
    for (double step : {0.016, 0.5, 0.0, 3.0, 0.001})
      if (SpriteCount()) sprite->StepAnimation(step);
    if (SpriteCount()) delete sprite;
  }
  data->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // A copy of exactly the file's bytes, so any read past it is caught.
  const std::vector<std::uint8_t> data(bytes, bytes + size);
  SpriteFileContents file;
  std::string error;
  if (!ReadSpriteFile(data.data(), data.size(), &file, &error)) return 0;
  // Sound slots are counted and named even where no sound can be made.
  CompiledSpriteAnimations compiled;
  auto anySound = [](const std::string&, int) { return true; };
  if (CompileSpriteAnimations(file.animations, file.version->spx, anySound, &compiled, &error)) Play(file);
  // What the writer accepts, the reader reads back.
  std::vector<std::uint8_t> written;
  SpriteFileContents again;
  if (WriteSpriteFile(file, &written, &error) && !ReadSpriteFile(written.data(), written.size(), &again, &error))
    __builtin_trap();
  return 0;
}
