// Setting a floor up in the dungeon process: its field and map layer, its models (under the
// floor's own random seed), the units' models, the leader with his arrival, and the camera.
#include <algorithm>
#include <cstring>

#include "core/random.h"
#include "dungeon/dun_field.h"
#include "dungeon/dun_main.h"
#include "dungeon/dun_unit.h"
#include "dungeon/dungeon_state.h"
#include "field/field_map_info.h"
#include "gamedata/gamedata_access.h"
#include "graphics/sprite/sprite.h"

namespace {

constexpr int kEaseLinear = 1;
constexpr double kArrivalHold = 1.0;
constexpr double kArrivalEase = 0.5;

bool HasSeed(const std::int32_t seed[4]) { return seed[0] || seed[1] || seed[2] || seed[3]; }

// Drops in from above (a pit) or grows from a line (a warp) after a hold; the flags are
// cleared and the process waits for the arrival to end.
void Arrive(CDunUnit* leader, CDunMain* process) {
  DungeonState& state = DunState();
  if (!state.ArriveByFall && !state.ArriveByWarp) return;
  if (state.ArriveByFall) {
    std::memcpy(leader->startOffset, leader->offset, sizeof leader->offset);
    const float above[3] = {0, 50, 0}, ground[3] = {0, 0, 0};
    std::memcpy(leader->offset, above, sizeof above);
    leader->QueueWait(kArrivalHold);
    leader->QueueOffset(ground, kArrivalEase, kEaseLinear);
  } else {
    std::memcpy(leader->startScale, leader->scale, sizeof leader->scale);
    const float line[3] = {0, 10, 0}, whole[3] = {1, 1, 1};
    std::memcpy(leader->scale, line, sizeof line);
    leader->QueueWait(kArrivalHold);
    leader->QueueScale(whole, kArrivalEase, kEaseLinear);
  }
  state.ArriveByFall = state.ArriveByWarp = 0;
  process->wait = std::max(process->wait, kArrivalHold + kArrivalEase);
}

}  // namespace

bool CDunMain::CreateDungeonField(const char* fname, const char* fname2, const char* env, std::int32_t columns,
                                  std::int32_t rows, const std::vector<FieldCell>& cells,
                                  const std::int32_t floorSeed[4]) {
  std::memcpy(seed, floorSeed, sizeof seed);
  CBaseField::Release(field);
  field = new CDunField;
  if (!field->CreateMapLayer(columns, rows, cells)) return false;
  this->fname = fname ? fname : "";
  this->fname2 = fname2 ? fname2 : "";
  this->env = env ? env : "";
  return true;
}

bool CDunMain::EnterFloor(std::int32_t point, bool restore) {
  if (!field) return false;
  const char* set2 = fname2.empty() ? nullptr : fname2.c_str();
  const char* envName = env.empty() ? nullptr : env.c_str();
  bool loaded = false;
  if (HasSeed(seed)) {
    // The floor's own numbers pick its variants; the game's generator goes on where it was.
    const Xorshift128 saved = g_Random;
    g_Random = Xorshift128(static_cast<std::uint32_t>(seed[0]), static_cast<std::uint32_t>(seed[1]),
                           static_cast<std::uint32_t>(seed[2]), static_cast<std::uint32_t>(seed[3]));
    loaded = field->LoadFloor(fname.c_str(), set2, envName);
    g_Random = saved;
  } else {
    loaded = field->LoadFloor(fname.c_str(), set2, envName);
  }
  if (!loaded) return false;

  // The list may grow while models load (an effect unit); an index walk stays valid.
  for (std::size_t i = 0; i < DunUnitList.size(); ++i) {
    CBaseUnit* unit = DunUnitList[i];
    if (!unit->LoadModel(nullptr)) continue;
    unit->SetMotion(nullptr);
    PrepareUnitModel(unit);
  }

  DungeonState& state = DunState();
  auto* leader = new CDunUnit(gamedata::GetPlayerID(0));
  if (!leader->LoadModel(nullptr)) {
    delete leader;
    leader = nullptr;
  } else {
    const std::int32_t facing = state.leaderDirection;
    if (restore) {
      // Direction -1: no place was saved; the leader stands on the point instead of on
      // cell (0, 0), which may be a wall or lie outside a small floor. Nor is a cell this
      // floor lets no one stand on a place of it (one saved on another floor, as a save made
      // before a floor's first hand-over kept): the point again.
      if (facing == -1 || !IsCellWalkable(state.leaderX, state.leaderY)) {
        leader->PlaceAtPoint(point, 0, -1);
      } else {
        leader->SetCell(state.leaderX, state.leaderY);
        leader->TurnToDirection(facing, 0.0);
      }
      state.ArriveByFall = state.ArriveByWarp = 0;
    } else {
      leader->PlaceAtPoint(point, 0, facing);
      Arrive(leader, this);
    }
    leader->SetMotion(nullptr);
    DunLeader = leader;
    CameraTargetUnit = leader;
    PrepareUnitModel(leader);
  }

  SFieldCamera camera = field->GetCamera();
  if (leader) {
    camera.targetX = leader->position[0];
    camera.targetY = leader->position[1];
    camera.targetZ = leader->position[2];
  }
  ClampFieldCamera(&camera);
  field->SetCamera(camera);
  return true;
}

void PrepareUnitModel(CBaseUnit* unit) {
  if (!unit) return;
  if (unit->ModelKind() == CBaseUnit::kModelSprite && unit->Sprite()) {
    ISprite* sprite = unit->Sprite();
    if (unit->record->sprite_size < 0) sprite->depthStep = 20.0f * -unit->record->sprite_size;
    sprite->flags |= kSpriteUpright;
    if (unit == DunLeader) unit->eyeOffset = 1.0f;
  } else if (unit->GetArticulated()) {
    unit->eyeOffset = 2.0f;
  }
}
