// The dungeon's units: everything that stands on a floor and is drawn as a figure (the
// leader, townspeople, monsters, boxes, doors, blocks, exits). `CBaseUnit` holds the model
// (sprite, articulated model, X model or effect), the placement, the queue of timed changes,
// the motion and the fade; `CDunUnit` adds the cell grid: cell, footprint, the pass and push
// flags and the move tests. Every live unit is in `DunUnitList` in creation order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/effect/easing.h"
#include "gamedata/dun_rows.h"

namespace articulated {
class CArticulated;
}
class ISprite;
class D3DTexture;
class D3DFont;
class CEffect;
class CFieldMap;

// One entry of a unit's tween queue.
struct UnitTween {
  std::int32_t channel = 0;
  // Vectors x, y, z; yaw in [0]; colour R, G, B, A in 0..1.
  float target[4] = {0, 0, 0, 0};
  char motion[16] = {};  // a timed motion's name
  std::uint8_t loop = 0;
  double motionStart = 0;
  bool started = false;  // a wait of duration 0 or more has begun
  // Seconds; negative: a move at the unit's speed, a wait from the moment it was queued, or a
  // timed motion that holds until the motion ends.
  double duration = 0;
  double elapsed = 0;
  velmora::easing::easing_t curve = velmora::easing::t_lerp;
};

// Tween channels.
enum : std::int32_t {
  kUnitWait = 0,
  kUnitPosition = 1,
  kUnitOffset = 2,
  kUnitScale = 6,
  kUnitYaw = 7,
  kUnitColor = 8,
  kUnitMotion = 10,
  kUnitAllChannels = 11,
};

class CBaseUnit {
 public:
  enum : std::int32_t { kModelSprite = 1, kModelArticulated = 2, kModelX = 3, kModelEffect = 4 };
  static constexpr std::int32_t kRecordDirectionMode = 0x7FFFFFFF;

  // Looks the record up by id (null when the table has none, logged), joins `DunUnitList`
  // and makes the shared shadow texture and label font when missing. No model yet.
  explicit CBaseUnit(std::uint32_t recordId);
  // The same with a record at hand (null: no description, no model).
  explicit CBaseUnit(const gamedata::dun_unit_row_t* record);
  // Releases the model, stops being the leader or the camera target, leaves the list; the
  // last unit releases the shared shadow texture and font.
  virtual ~CBaseUnit();
  CBaseUnit(const CBaseUnit&) = delete;
  CBaseUnit& operator=(const CBaseUnit&) = delete;

  // Plays the motion at once without looping; true.
  virtual bool SetMotion(const char* name);
  // Fade, drawn placement, motion choice and the model's own step.
  virtual void Update(double step);
  // Draws a sprite or articulated model for one of the field's passes.
  virtual void Render(int pass, int layer);
  virtual void DrawIcon() {}
  virtual void DrawShadow(bool spriteOwnShadow);
  virtual void DrawLabel(const char* text);

  // Releases any model and loads the record's kind from `name` (null: the record's model
  // file). False without a record or a model kind, or when loading fails.
  bool LoadModel(const char* name);
  void ReleaseModel();
  // Clears motionBusy; delay 0 requests the motion for the next update, else queues a timed
  // motion that holds its channel for `delay` seconds (negative: until the motion ends).
  void PlayMotion(const char* name, bool loop, double startTime, double delay);

  void QueueMove(const float target[3], double duration, int ease);
  void QueueOffset(const float target[3], double duration, int ease);
  void QueueScale(const float target[3], double duration, int ease);
  void QueueDirection(float yaw, double duration, int ease);
  void QueueColor(std::uint32_t argb, double duration, int ease);
  // A wait of `duration` (channel 0; negative waits from now).
  void QueueWait(double duration);
  // The same with a curve already chosen (Step walks linearly).
  void QueueMoveWith(const float target[3], double duration, velmora::easing::easing_t curve);
  // Turns the short way; timePerHalfTurn is the time of a half turn.
  void TurnTo(float yaw, double timePerHalfTurn);
  void TurnToDirection(std::int32_t direction, double timePerHalfTurn);
  // Advances the queue by step; true when a timed position change ran.
  bool UpdateTweens(double step);
  void RemoveTweens(std::int32_t channel);
  // The time the channel's entries (11: all) still need; the largest double when one of
  // them has a negative duration.
  double GetRemainingTime(std::int32_t channel) const;

  std::int32_t GetDirection() const;
  // Shows or hides over `time` seconds, keeping the fraction of a running fade.
  void SetVisible(bool show, double time);
  // The alpha of every mesh container of the X model; 0, or 0x80004005 when one failed.
  std::uint32_t SetModelAlpha(std::int32_t alpha);
  // The articulated model when the record's kind is 2; empty for every other kind.
  std::shared_ptr<articulated::CArticulated> GetArticulated() const;
  ISprite* Sprite() const;
  CEffect* Effect() const;
  CFieldMap* XModel() const;

  std::int32_t ModelKind() const { return record ? record->motion_kind : 0; }
  // The height of the unit's icon point above its model height.
  float IconHeight() const { return record ? record->body_height : 0.0f; }
  std::int32_t DirectionMode() const;
  // The record's walking speed, or the default for a record without a usable one.
  double WalkSpeed() const;
  // 0 .. 1: how far the fade has come (1 when shown and none runs).
  float FadeLevel() const;
  bool HasModel() const { return model != nullptr || articulated != nullptr; }

  const gamedata::dun_unit_row_t* record = nullptr;
  std::int32_t eventNo = 0;
  std::uint8_t eventActive = 0;
  std::int32_t params[4] = {0, 0, 0, 0};
  void* model = nullptr;  // the sprite (kind 1), X-model holder (kind 3) or effect (kind 4)
  std::shared_ptr<articulated::CArticulated> articulated;
  float eyeOffset = 1.0f;
  std::int32_t dirModeOverride = kRecordDirectionMode;
  std::string motionRequested;
  std::string motionCurrent;
  std::uint8_t loop = 0;
  double motionStart = 0;
  std::uint8_t motionBusy = 0;
  std::uint8_t motionLocked = 0;
  float viewAngle = 0;
  std::uint8_t sliding = 0;
  std::uint8_t visible = 1;
  double fadeElapsed = 0;
  double fadeTime = 0;
  float position[3] = {0, 0, 0};
  float offset[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  float yaw = 0;
  std::uint32_t color = 0xFFFFFFFFu;
  float startPosition[3] = {0, 0, 0};
  float startOffset[3] = {0, 0, 0};
  float startScale[3] = {1, 1, 1};
  float startYaw = 0;
  std::uint32_t startColor = 0xFFFFFFFFu;
  std::vector<UnitTween> tweens;
  // The mirror flag the motion choice gave the model.
  bool mirrored = false;

 protected:
  // The picture of sprite and articulated units: view angle, suffix, mirror, motion start.
  void UpdateMotion();

 private:
  void Queue(std::int32_t channel, const float* value, double duration, int ease);
  void QueueWith(std::int32_t channel, const float* value, double duration, velmora::easing::easing_t curve,
                 bool hasCurve);
  void SetChannelValue(std::int32_t channel, const float* value);
  void StoreStart(std::int32_t channel);
  void UpdateXModel(double step, const float drawn[3], const float drawnScale[3], std::uint32_t alpha);
};

class CDunUnit : public CBaseUnit {
 public:
  explicit CDunUnit(std::uint32_t recordId) : CBaseUnit(recordId) {}
  explicit CDunUnit(const gamedata::dun_unit_row_t* record) : CBaseUnit(record) {}

  // The fixed motion, else STAND/RUN by model kind and direction mode (null: "STAND").
  bool SetMotion(const char* name) override;
  // Tweens, the automatic STAND/RUN choice, then the base update.
  void Update(double step) override;

  void SetCell(std::int32_t x, std::int32_t y);
  // One cell in direction d at the speed factor (queued behind earlier moves); true.
  bool Step(std::int32_t d, double factor);
  // The n-th cell of the point (row by row); in front of an exit standing there. A point
  // without such a cell leaves the unit where it is.
  void PlaceAtPoint(std::int32_t point, std::int32_t n, std::int32_t d);
  // May the unit move by (dx, dy) (each −1..1); the direction actually taken, sliding along
  // walls on diagonals.
  bool TestMove(std::int32_t dx, std::int32_t dy, std::int32_t* d) const;
  bool IsStepFree(std::int32_t d) const;
  // Whether the last step may go on one more cell the same way; its world vector.
  bool CanContinue(float v[3]) const;

  std::int32_t prevCell[2] = {0, 0};
  std::int32_t cell[2] = {0, 0};
  std::int32_t footprintWidth = 1, footprintDepth = 1;
  std::uint8_t passable = 0;
  std::uint8_t flag5 = 0;
  std::uint8_t pushable = 0;
  std::uint8_t pushableDiagonal = 0;
  std::uint8_t movedThisFrame = 0;
};

// Every live unit in creation order.
extern std::vector<CBaseUnit*> DunUnitList;
// The unit the player walks, and the unit the camera follows (null when none).
extern CBaseUnit* DunLeader;
extern CBaseUnit* CameraTargetUnit;
// The shared shadow texture and label font (null while no unit lives, or when they failed).
D3DTexture* UnitShadowTexture();
D3DFont* UnitLabelFont();

// Directions 0..7 clockwise from +z (row − 1).
void DirectionDelta(std::int32_t d, std::int32_t* dx, std::int32_t* dy);
float DirectionYaw(std::int32_t d);
std::int32_t AngleToDirection(float yaw);
// The direction of the signs of (dx, dy); −1 for (0, 0).
std::int32_t DirectionFromDelta(std::int32_t dx, std::int32_t dy);
bool IsDiagonalDirection(std::int32_t d);
float WrapAngle(float degrees);
float WrapTwoPi(float radians);

// The view angle with hysteresis near the picture boundaries (radians in and out).
float SnapViewAngle(float previous, float angle);
// The motion suffix and mirror of direction mode `mode` at picture angle P (degrees 0..360).
struct MotionPicture {
  std::int32_t suffix;
  bool mirror;
};
MotionPicture ChooseMotionPicture(std::int32_t mode, float p);
// The name with its trailing conversion ("RUN%d") replaced by the number, at most 31 bytes;
// the name is never used as a format.
std::string FormatMotionName(const std::string& name, std::int32_t number);

// The cells a unit blocks: columns x0..x1 and rows y0..y1.
struct CellRect {
  std::int32_t x0, x1, y0, y1;
};
CellRect UnitFootprint(std::int32_t ox, std::int32_t oy, std::int32_t width, std::int32_t depth,
                       std::int32_t facing);
bool IsCellFree(std::int32_t x, std::int32_t y);
std::int32_t CountPointCells(std::int32_t point);
std::int32_t GetCellKind(std::int32_t x, std::int32_t y);
bool IsCellWalkable(std::int32_t x, std::int32_t y);

// A selector: −r picks the units of record r, any other value the units of that event number.
bool MatchesUnitSelector(const CBaseUnit* unit, std::int32_t selector);
// −2 the camera target, −1 the leader, another −r the first unit of record r, else the first
// unit of that event number.
CBaseUnit* FindCameraTargetUnit(std::int32_t n);
CBaseUnit* FindUnitByModel(const articulated::CArticulated* model);
// Frees the list's nodes at program exit; units still alive are not destroyed.
void ClearDunUnitList();
