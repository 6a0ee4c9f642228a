// The dungeon's units as the field sees them: the list of live units in creation order, the
// leader and the unit the camera follows, and the per-frame operations the field calls
// (update, model draw per pass, icon, ground shadow). The models, motions, tweens and grid
// moves of the units build on this base.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gamedata/dun_rows.h"

namespace articulated {
class CArticulated;
}
class ISprite;

class CBaseUnit {
 public:
  // Model kinds of a unit record.
  enum : std::int32_t { kModelSprite = 1, kModelArticulated = 2, kModelX = 3, kModelEffect = 4 };

  // Appended to `DunUnitList`; `record` may be null (no description, no model).
  explicit CBaseUnit(const gamedata::dun_unit_row_t* record);
  // Leaves the list and stops being the leader or the camera target.
  virtual ~CBaseUnit();
  CBaseUnit(const CBaseUnit&) = delete;
  CBaseUnit& operator=(const CBaseUnit&) = delete;

  virtual bool SetMotion(const char*) { return true; }
  virtual void Update(double) {}
  // Draws a sprite or articulated model for one of the field's passes.
  virtual void Render(int, int) {}
  virtual void DrawIcon() {}
  virtual void DrawShadow(bool) {}

  std::int32_t ModelKind() const { return record ? record->motion_kind : 0; }
  // The height of the unit's icon point above its model height.
  float IconHeight() const { return record ? record->body_height : 0.0f; }
  // The articulated model when the record's kind is 2; empty for every other kind.
  std::shared_ptr<articulated::CArticulated> GetArticulated() const;
  // The sprite when the record's kind is 1, else null.
  ISprite* Sprite() const;

  const gamedata::dun_unit_row_t* record = nullptr;
  void* model = nullptr;  // the sprite (kind 1), X-model holder (kind 3) or effect (kind 4)
  std::shared_ptr<articulated::CArticulated> articulated;
  float position[3] = {0, 0, 0};
};

// Every live unit in creation order.
extern std::vector<CBaseUnit*> DunUnitList;
// The unit the player walks, and the unit the camera follows (null when none).
extern CBaseUnit* DunLeader;
extern CBaseUnit* CameraTargetUnit;
