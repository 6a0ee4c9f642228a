// The dungeon's field: the base field with the units that stand on the floor (advanced with
// the field and drawn inside the field renderer's passes), a camera that follows one unit,
// and the floor's map layer. Also the small rules the dungeon keeps beside its field.
#pragma once

#include <cstdint>
#include <vector>

#include "dungeon/base_field.h"
#include "dungeon/dun_map_layer.h"

class CDunField : public CBaseField {
 public:
  CDunField() = default;
  // Deletes the map layer, then unloads as the base field does.
  ~CDunField() override;

  // Deletes the map layer, then the base field's unload.
  void Unload() override;
  // Units, camera follow, tweens, the base field's update, effects; true.
  bool Update(double dt) override;
  // Units, sprites, effect layers and the map layer for passes 1, 9, 13, 14 and 15; passes
  // drawn into other targets (flags bit 28 or 29) draw nothing. Returns 1.
  int OnRenderPass(int pass, DWORD flags, int value) override;
  // The game viewport when no rectangle is given.
  bool Draw(const RECT* rect) override;
  SFieldCamera GetCamera() const override { return camera_; }
  void SetCamera(const SFieldCamera& camera) override { camera_ = camera; }

  // Unloads, then makes a new live map layer of the floor's size and cells. False only when
  // the layer cannot be allocated.
  bool CreateMapLayer(std::int32_t columns, std::int32_t rows, const std::vector<FieldCell>& cells);
  // Builds the floor of the map layer's grid from the piece set `set` (and `set2` for the
  // cells marked for it; may be null), with the environment beside `env` (null: beside
  // `set`). False only without a map layer; a piece that does not load leaves its cell empty.
  bool LoadFloor(const char* set, const char* set2, const char* env);

 private:
  void FollowCameraTarget();
  void DrawUnitModels(int passIndex);
  void DrawLeaderThroughWalls();

  SFieldCamera camera_;
};

// Both mouse movements of the current input frame are non-zero.
bool IsMouseMovingXY();
// Stores where a pushed block was left (its event number's entry, appended when new).
void RecordMoverPosition(std::int32_t event, std::int32_t x, std::int32_t y);
// Unit record numbers of doors (0x20000000 + 201 to 300) and boxes (+ 301 to 400).
bool IsDoorCode(std::uint32_t record);
bool IsBoxCode(std::uint32_t record);

// The highest camera target y while a unit is followed (the unit's y − 8, held to 0..12).
constexpr float kFollowHeightMax = 12.0f;
