// Scene directions: timed scripts of changes for one field object. A script opens one for an
// object, adds commands (one-shot changes of flags, parameters, time rate, animation, backup
// and restore; tweens of one channel towards a target with a named easing) and closes it with
// an end time. The object's updates advance the direction's clock by the object's step, and
// every evaluation replays all started commands from the snapshot taken when it began, so
// tweens of one channel chain and finished ones keep their end value.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/effect/easing.h"
#include "platform/gpu/d3dx_math.h"

namespace brosselt {

class CObject;

enum SceneCommandKind : std::int32_t {
  kSceneEnd = 1,
  kSceneTimeRate = 2,
  kSceneActive = 3,
  kSceneVisible = 4,
  kSceneRemove = 5,
  kSceneParam = 6,
  kScenePosition = 7,
  kSceneOffset = 8,
  kSceneScale = 9,
  kSceneCenter = 10,
  kSceneAngle = 11,
  kSceneColor = 12,
  kSceneAnime = 13,
  kSceneBackup = 14,
  kSceneRestore = 15,
};

struct SSceneCommand {
  static constexpr std::size_t kEasingSize = 36;  // at most 35 characters and the zero
  static constexpr std::size_t kAnimeSize = 16;   // at most 15 characters and the zero

  std::int32_t kind = 0;
  double start = 0.0;     // on the direction's clock
  double duration = 0.0;  // tweens; stored without effect by the time-rate and animation commands
  velmora::easing::easing_t curve = nullptr;  // from the easing name; null: eased by name
  char easing[kEasingSize] = {};
  float target[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // tweens (angle: pitch, yaw, roll); NaN leaves a component
  bool flag = false;                           // active, visible, remove
  std::int32_t index = 0, value = 0;           // parameter
  double rate = 0.0;                           // time rate
  char anime[kAnimeSize] = {};
  bool loop = false;
};

// Command records as the script functions make them. A name longer than its field is cut to
// fit, with a log line.
SSceneCommand SceneTween(std::int32_t kind, double start, double duration, const char* easing, float x, float y,
                         float z, float w = 0.0f);
SSceneCommand SceneTimeRate(double start, double duration, const char* easing, double rate);
SSceneCommand SceneFlag(std::int32_t kind, double start, bool flag);
SSceneCommand SceneParam(double start, std::int32_t index, std::int32_t value);
SSceneCommand SceneAnime(double start, double duration, const char* name, bool loop);
// End, backup and restore.
SSceneCommand SceneMark(std::int32_t kind, double start);

struct SSceneDirection {
  std::weak_ptr<CObject> object;
  double clock = 0.0;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
  D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 angle{0.0f, 0.0f, 0.0f};
  D3DXCOLOR colour{1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<SSceneCommand> commands;
};

// Ends the object's direction, begins a new one at clock 0 from the object's present channels
// and opens it. False (nothing changes) without an object.
bool BeginSceneDirection(const std::shared_ptr<CObject>& object);
// Appends to the open direction; dropped when none is open.
void AddSceneCommand(const SSceneCommand& command);
// Appends an end command at `time` and closes the open direction; false when none is open.
bool EndSceneDirection(double time);
// The id of the open direction's object; 0 when none is open or the object is gone.
std::int32_t OpenSceneObjectId();
// The object's direction, or null.
std::shared_ptr<SSceneDirection> FindSceneDirection(const CObject* object);
bool RemoveSceneDirection(const CObject* object);
// Moves the object's direction on by `step` and writes its channels to the object; false when
// the object has no direction to play.
bool AdvanceSceneDirection(const std::shared_ptr<CObject>& object, double step);
// Every direction and the open one gone (the scene's end).
void ClearSceneDirections();
std::size_t SceneDirectionCount();

// The eased value of progress p for a command: its curve; else p for an empty name; else the
// global script function of that name called with p (a number it returns, 0 for anything else;
// p when no script runs or the call fails).
float EaseSceneCommand(const SSceneCommand& command, double p);

}  // namespace brosselt
