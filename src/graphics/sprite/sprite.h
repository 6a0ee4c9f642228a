// `ISprite`: one placed, animated instance of a sprite file. Many instances play the same
// shared data (sprite_data.h); each keeps its own position, mirroring, scale, colour,
// animation and time. Every live instance is in one registry in creation order; the frame
// steps and draws the screen sprites (mode 0) through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/sprite/sprite_data.h"
#include "platform/win_types.h"

class SpriteDeathWatch;

// Flag bits of a sprite.
constexpr std::uint32_t kSpriteVisible = 1u << 0;
constexpr std::uint32_t kSpriteMirrorX = 1u << 1;
constexpr std::uint32_t kSpriteMirrorY = 1u << 2;
constexpr std::uint32_t kSpritePlaying = 1u << 3;
constexpr std::uint32_t kSpriteLoop = 1u << 4;
constexpr std::uint32_t kSpriteUpright = 1u << 10;
constexpr std::uint32_t kSpriteLit = 1u << 11;
constexpr std::uint32_t kSpriteNoDepthCull = 1u << 16;

// Modes: stepped and drawn by the global passes, owned by a field object, drawn by the
// dungeon's 3D passes.
constexpr std::int32_t kSpriteModeScreen = 0;
constexpr std::int32_t kSpriteModeField = 1;
constexpr std::int32_t kSpriteModeDungeon = 1000;

class ISprite {
 public:
  // Callbacks: a return of 0 stops the step (the event callback's 0 also deletes the sprite).
  using StepCallback = std::int32_t (*)(ISprite* sprite, double step, void* argument);
  using EndCallback = std::int32_t (*)(ISprite* sprite, double overshoot, void* argument);
  using EventCallback = std::int32_t (*)(ISprite* sprite, std::int32_t event, void* argument);

  // Joins the registry with a fresh serial number and no data.
  ISprite();
  // Releases the data reference and leaves the registry.
  virtual ~ISprite();
  ISprite(const ISprite&) = delete;
  ISprite& operator=(const ISprite&) = delete;

  // A new instance with the file loaded, or null (the instance is deleted again).
  static ISprite* Create(const char* name);
  // Loads the sprite file `name` (path kind 11) through the shared-data cache.
  bool Load(const char* name);
  // Copies every field of `other`, its data pointer without a reference and its serial;
  // callers add the reference and give the copy a fresh serial (NextSpriteSerial).
  void CopyState(const ISprite& other);

  // Starts an animation by name with the given flags (all replaced) and runs its first step.
  bool SetAnimation(const char* name, std::uint32_t newFlags, double step);
  // Advances the animation by `step` seconds. False without data, when a callback stopped
  // the step, or when the sprite was deleted during it.
  bool StepAnimation(double step);
  // Seconds of the named (null: current) animation; 0 when there is none.
  double GetAnimationLength(const char* name) const;

  // 2D drawing of the current pattern (sprite_draw.cpp); `bounds` becomes the screen
  // rectangle it covers and the sprite counts as drawn this frame.
  void Draw(bool applyBlend);
  // What Draw does but the drawing itself: the rectangle into `bounds`, and drawn.
  void Measure() { Draw(false, false); }
  // 3D drawing of the parts of one blend pass (sprite_draw3d.cpp).
  HRESULT Draw3D(std::int32_t pass);
  // The current pattern laid flat on the ground as a shadow (sprite_shadow.cpp).
  void DrawShadow(float groundHeight, std::int32_t alpha);

  SpriteData* data = nullptr;
  std::uint32_t flags = 0;
  float position[3] = {0, 0, 0};
  float offset[3] = {0, 0, 0};
  float moveStep[3] = {0, 0, 0};
  float angle = 0;
  double elapsed = 0;
  double listDuration = 0;
  double listTime = 0;
  std::uint32_t pattern = 0;
  std::uint32_t frameDuration = 0;
  double frameTime = 0;
  std::uint32_t moveCount = 0;
  std::uint32_t movesDone = 0;
  std::int32_t inList = 0;
  std::string animationName;
  const std::uint16_t* commandStart = nullptr;
  const std::uint16_t* listCursor = nullptr;
  const std::uint16_t* commandCursor = nullptr;
  RECT bounds{0x7FFFFFFF, 0x7FFFFFFF, static_cast<LONG>(0x80000001), static_cast<LONG>(0x80000001)};
  std::int32_t drawn = 0;
  std::int32_t blendOverride = 5;
  float scale[3] = {0, 0, 0};
  std::uint32_t colour = 0;
  float brightness = 1.0f;
  float speed = 0;
  std::int32_t filter = 0;
  std::int32_t mode = kSpriteModeScreen;
  float pixelsPerUnit = 64.0f;
  float depthStep = 1.0f;
  std::int32_t soundCount = 0;
  std::uint32_t ownerWords[64] = {};
  StepCallback stepCallback = nullptr;
  void* stepArgument = nullptr;
  EndCallback endCallback = nullptr;
  void* endArgument = nullptr;
  EventCallback eventCallback = nullptr;
  void* eventArgument = nullptr;
  std::int32_t serial = 0;

 private:
  friend class SpriteDeathWatch;
  bool FinishList(SpriteDeathWatch& watch);
  bool AdvanceFrames(bool groupStarted, SpriteDeathWatch& watch);
  bool FireEvent(std::uint16_t event, SpriteDeathWatch& watch);
  void PlaySound(std::uint16_t slot);
  void ApplyMoves(std::uint32_t count);
  // Draw, and without `render` only its rectangle.
  void Draw(bool applyBlend, bool render);

  // The innermost step running on this sprite: a callback may delete the sprite, and the
  // step must then stop without touching it.
  SpriteDeathWatch* watch_ = nullptr;
  // Advanced by every new animation and by loading other data.
  std::uint32_t animationGeneration_ = 0;
};

// The next serial number (the counter every construction also advances).
std::int32_t NextSpriteSerial();

// A frame's step of every screen sprite (mode 0) over a snapshot of the registry; sprites
// deleted during the pass are not stepped. A zero step only clears the drawn flags.
void StepAllSprites(double step);
void ClearSpriteDrawnFlags();
// 2D drawing of every visible screen sprite not yet drawn this frame, with blending.
void DrawAllScreenSprites();
// 3D drawing of every visible dungeon sprite (mode 1000) for one blend pass.
void DrawAllDungeonSprites(std::int32_t pass);

// Live instances in creation order (tests, reports).
std::size_t SpriteCount();
std::vector<ISprite*> SpriteSnapshot();
