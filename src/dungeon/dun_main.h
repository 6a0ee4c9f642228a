// The dungeon process "Dungeon": one floor of dungeon exploration on the process stack. Scripts
// load it from a map definition, bring it to the top and get control back (a result and its
// parameters) whenever the party meets an event unit, an encounter or asks for the menu.
// While the scenario process runs over it, the scenario process keeps it updating and
// drawing (the topmost active, visible process under "Script"). At most one exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/process.h"
#include "platform/gpu/d3d9_types.h"
#include "platform/gpu/d3dx_math.h"

class CDunField;
class CBaseUnit;

// The floor's weighted encounter groups.
struct EncountTable {
  std::vector<std::int32_t> ids;
  std::vector<std::int32_t> weights;  // thousandths
  std::int32_t total = 0;
  // A group drawn by weight from the game's generator: its index (its id in `id`), or −1
  // when the total weight is 0 (nothing drawn) or no group is reached.
  std::int32_t Pick(std::int32_t* id) const;
};

class CDunMain : public CProcess {
 public:
  // Named "Dungeon", pushed on top of the stack, active and visible.
  CDunMain();
  // Releases the units, the field, the effects and the town menu windows, stops being the
  // instance and releases the mouse capture.
  ~CDunMain() override;

  bool Update(double step) override;
  int Draw() override;
  // The field's background clears the back buffer when it has no picture (see Draw).
  bool DrawClearsScreen() const override;
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Replaces the field with a new one of the floor's size and cells and keeps the floor's
  // model names and seed. False when the map layer cannot be made.
  bool CreateDungeonField(const char* fname, const char* fname2, const char* env, std::int32_t columns,
                          std::int32_t rows, const std::vector<struct FieldCell>& cells, const std::int32_t seed[4]);
  // Loads the floor's models (under the floor's seed when it has one), the units' models and
  // the leader, and points the camera at him. False when the floor's models fail.
  bool EnterFloor(std::int32_t point, bool restore);

  CDunField* Field() const { return field; }

  std::string title, fname, fname2, env;
  CDunField* field = nullptr;
  std::int32_t result = 0;
  std::int32_t params[8] = {};
  std::uint8_t blocked = 0;
  std::uint8_t inputWait = 0;
  double wait = 0;
  double menuDelay = 0;
  std::int32_t skipFrames = 0;
  std::vector<double> poisonSteps;
  double encountSteps = 0;
  double encountThreshold = 0;
  std::uint8_t encountEnable = 0;
  std::int32_t encountMin = 0, encountMax = 0;
  EncountTable groups;
  std::uint8_t menuPending = 0;
  std::uint8_t resetEnable = 0;
  double encountRatio = 1.0;
  std::int32_t seed[4] = {};
  // The view, projection and viewport the floor was last drawn with: the mouse is read
  // against them (the device's own are those of whatever was drawn last, often flat).
  bool fieldViewKnown = false;
  D3DXMATRIX fieldView, fieldProjection;
  D3DVIEWPORT9 fieldViewport{};

  // The walking step: input, moves over the grid, moving and slide floors, pushing, events,
  // encounters and poison steps.
  void UpdateWalk(double step);
  // The menu countdown: result 6 once the leader's step has ended (paused by open menus).
  void UpdateMenuRequest(double step);
  // Events: a unit faced in direction D, one on the leader's cell, one reached by a block
  // pushed in direction M. A hit fills params[0..6] and shows the unit.
  bool CheckFacingEvent(std::int32_t d);
  bool CheckStepEvent();
  bool CheckEnterEvent(std::int32_t m);
  // Pushes the block in front of the leader one cell in D when the leader can follow.
  bool TryPushBlock(std::int32_t d);
  // Step count 0 and a new threshold between encountMin and encountMax.
  void ResetEncount();
  // True when the steps reached the threshold: a new threshold, the group in params[0].
  bool CheckEncount();

 private:
  void ApplyPoisonSteps(double step);
  void HandOver();
  // The typed words on the menu key: only "map" without the developer setting.
  void RunDebugWords(bool developer);
  void ToggleFloorMap();
};

// The one dungeon process, or null.
extern CDunMain* DunMainInstance;
// Developer aids: encounters off; both start off.
extern bool DunDebugNoEncount;

// Deletes a running dungeon and makes a new one for the definition `name`, entered at the
// point (or, with restore, at the leader's saved cell); then the scenario process is brought
// back on top and the floor advances by one second. When anything fails the dungeon that was
// running stays as it was and false is returned.
bool LoadDungeon(const char* name, std::int32_t point, bool restore);
// Brings the dungeon to the top and starts play: result and parameters cleared, the party's
// encounter ratio taken, the script variable "Result" 0. Nothing without a dungeon.
void BeginDungeon();
// Deletes the dungeon process when there is one.
void ReleaseDungeon();
// Sets both the active and the visible flag.
void SetDungeonEnable(bool enable);

// Deletes every unit of `DunUnitList`, first unit first.
void ReleaseDungeonUnits();
// The sprite's size and upright drawing, or the articulated model's eye offset, after a
// unit's model has loaded.
void PrepareUnitModel(CBaseUnit* unit);
// The typed debug words and the dungeon's developer switches are only for developer builds or
// with the developer setting on.
bool DungeonDebugAllowed();
