#include "dungeon/dun_unit.h"

#include <algorithm>

#include "graphics/articulated/articulated.h"

std::vector<CBaseUnit*> DunUnitList;
CBaseUnit* DunLeader = nullptr;
CBaseUnit* CameraTargetUnit = nullptr;

CBaseUnit::CBaseUnit(const gamedata::dun_unit_row_t* row) : record(row) { DunUnitList.push_back(this); }

CBaseUnit::~CBaseUnit() {
  std::erase(DunUnitList, this);
  if (DunLeader == this) DunLeader = nullptr;
  if (CameraTargetUnit == this) CameraTargetUnit = nullptr;
}

std::shared_ptr<articulated::CArticulated> CBaseUnit::GetArticulated() const {
  return ModelKind() == kModelArticulated ? articulated : nullptr;
}

ISprite* CBaseUnit::Sprite() const { return ModelKind() == kModelSprite ? static_cast<ISprite*>(model) : nullptr; }
