// Sprite instances: construction and destruction with the registry, loading through the
// shared-data cache, copying, and the frame's pass over all screen sprites.
#include "graphics/sprite/sprite.h"

#include <algorithm>
#include <list>
#include <string>

#include "core/files/resource_path.h"
#include "graphics/sprite/sprite_watch.h"

namespace {

// A function-local static is built at its first use, so a sprite constructed during static
// initialisation in another source file still finds a live list.
std::list<ISprite*>& Registry() {
  static std::list<ISprite*> sprites;
  return sprites;
}

// Snapshots of the registry being walked by StepAllSprites; a sprite deleted during a walk
// is blanked out of them so that it is not stepped afterwards.
std::vector<std::vector<ISprite*>*>& ActivePasses() {
  // Holds one pointer per walk in progress, so a walk started from inside another is covered too.
  static std::vector<std::vector<ISprite*>*> passes;
  return passes;
}

std::int32_t g_serialCounter = 0;

}  // namespace

std::int32_t NextSpriteSerial() { return ++g_serialCounter; }

ISprite::ISprite() : serial(NextSpriteSerial()) { Registry().push_back(this); }

// Marks every watch in the chain and blanks this sprite in all running walks, so code further up
// the call stack can tell that it is gone before touching it again.
ISprite::~ISprite() {
  for (SpriteDeathWatch* w = watch_; w; w = w->outer) w->deleted = true;
  for (std::vector<ISprite*>* pass : ActivePasses())
    std::replace(pass->begin(), pass->end(), this, static_cast<ISprite*>(nullptr));
  if (data) data->Release();
  data = nullptr;
  Registry().remove(this);
}

// The constructor has already registered the sprite, so a failed load must delete it, which also
// takes it off the registry.
ISprite* ISprite::Create(const char* name) {
  auto* sprite = new ISprite();
  if (!sprite->Load(name)) {
    delete sprite;
    return nullptr;
  }
  return sprite;
}

bool ISprite::Load(const char* name) {
  if (!name) return false;
  const std::string path = GetResourcePath(11, name);
  if (path.empty()) return false;
  SpriteData* loaded = FindSpriteData(path.c_str());
  if (loaded) {
    // The new reference is taken before the old one is released below. Reloading the same file
    // thus never drops the shared data to zero references in between, and its animation cursors
    // stay valid.
    loaded->AddRef();
  } else {
    loaded = new SpriteData();
    if (!LoadSpriteData(path.c_str(), loaded)) {
      loaded->Release();
      return false;
    }
  }
  if (data) {
    // The animation cursors point into the old data's commands: a different file starts
    // with no animation rather than walking freed words.
    if (data != loaded) {
      ++animationGeneration_;
      commandStart = commandCursor = listCursor = nullptr;
      inList = 0;
      flags &= ~kSpritePlaying;
    }
    data->Release();
  }
  data = loaded;
  scale[0] = scale[1] = scale[2] = 1.0f;
  colour = 0xFFFFFFFFu;
  soundCount = data->soundCount;
  filter = 1;
  // Every successful load resets scale, colour, filter and mode, even for the same file, so a
  // caller's own values must be set after it. Position and speed are left alone.
  mode = kSpriteModeScreen;
  return true;
}

// Takes over the drawing and animation state, callbacks and serial included, so the copy
// afterwards has the same serial as its source. The watch chain and the registry place belong to
// the object itself and are not copied.
void ISprite::CopyState(const ISprite& o) {
  if (&o == this) return;
  data = o.data;
  flags = o.flags;
  std::copy_n(o.position, 3, position);
  std::copy_n(o.offset, 3, offset);
  std::copy_n(o.moveStep, 3, moveStep);
  angle = o.angle;
  elapsed = o.elapsed;
  listDuration = o.listDuration;
  listTime = o.listTime;
  pattern = o.pattern;
  frameDuration = o.frameDuration;
  frameTime = o.frameTime;
  moveCount = o.moveCount;
  movesDone = o.movesDone;
  inList = o.inList;
  animationName = o.animationName;
  commandStart = o.commandStart;
  listCursor = o.listCursor;
  commandCursor = o.commandCursor;
  bounds = o.bounds;
  drawn = o.drawn;
  blendOverride = o.blendOverride;
  std::copy_n(o.scale, 3, scale);
  colour = o.colour;
  brightness = o.brightness;
  speed = o.speed;
  filter = o.filter;
  mode = o.mode;
  pixelsPerUnit = o.pixelsPerUnit;
  depthStep = o.depthStep;
  soundCount = o.soundCount;
  std::copy_n(o.ownerWords, 64, ownerWords);
  stepCallback = o.stepCallback;
  stepArgument = o.stepArgument;
  endCallback = o.endCallback;
  endArgument = o.endArgument;
  eventCallback = o.eventCallback;
  eventArgument = o.eventArgument;
  serial = o.serial;
}

void StepAllSprites(double step) {
  // A zero step advances no animation; it only clears the drawn flags, and does so for sprites of
  // every mode.
  if (step == 0) {
    ClearSpriteDrawnFlags();
    return;
  }
  // Stepping may create or delete sprites, which would upset a walk over the registry itself.
  // Sprites created during the walk are not in the snapshot and wait for the next pass.
  std::vector<ISprite*> snapshot(Registry().begin(), Registry().end());
  ActivePasses().push_back(&snapshot);
  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    // Read afresh at each index, because a deletion earlier in the walk may have set this slot to
    // null.
    ISprite* sprite = snapshot[i];
    if (sprite && sprite->mode == kSpriteModeScreen) sprite->StepAnimation(step);
  }
  // The list holds the address of a local vector, so it must be removed before returning; a later
  // sprite destructor would otherwise write to a dead object.
  ActivePasses().erase(std::find(ActivePasses().begin(), ActivePasses().end(), &snapshot));
}

void ClearSpriteDrawnFlags() {
  for (ISprite* sprite : Registry()) sprite->drawn = 0;
}

std::size_t SpriteCount() { return Registry().size(); }

// A plain copy that is not listed in ActivePasses, so sprites deleted later are not blanked out of
// it and their pointers dangle.
std::vector<ISprite*> SpriteSnapshot() { return {Registry().begin(), Registry().end()}; }
