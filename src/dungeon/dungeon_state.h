// The dungeon's state kept between floors and scenes: where the leader stood and faced,
// the opened boxes and doors, where pushed blocks were left, the global time speed, and
// beside them the two arrival flags and the scripts' own values. One instance for the
// program. The operations that re-apply it to a floor's units live here as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct MoverEntry {
  std::int32_t event;
  std::int32_t x, y;
};

struct DungeonState {
  std::int32_t leaderX = 0, leaderY = 0;
  std::int32_t leaderDirection = -1;  // 0..7, -1 none saved
  std::vector<std::int32_t> BoxFlags;
  std::vector<std::int32_t> DoorFlags;
  std::vector<MoverEntry> MoverTable;
  // Not saved.
  std::int32_t ArriveByFall = 0, ArriveByWarp = 0;
};

DungeonState& DunState();

// The global time speed (1.0 at start), saved with the dungeon state: the one factor of the
// field's model clock, so the dungeon's field, the field renderables and the field map
// objects all stand still at 0; moving floors carry the party only above 0.
double& GlobalTimeSpeed();

// The scripts' twelve values (indices 0 to 11); nothing clears them.
constexpr std::int32_t kDunUserParamCount = 12;
std::int32_t* DunUserParams();

// A new game (clearBoxes) or a carry-over of the battle data: the opened doors, the pushed
// blocks, the leader's place and the arrival flags are forgotten; the opened boxes only
// with clearBoxes. The time speed stays.
void ClearDungeonState(bool clearBoxes);

// The save block (version 3): the leader's place (taken from the leader when one exists),
// the boxes, the doors, the time speed and the movers, appended to `out`.
bool SaveDungeonState(std::vector<std::uint8_t>& out);
// Reads a block of version 1, 2 or 3 at `pos` that must end by `end`, without changing any
// state; the position after it, or null when the block is damaged (logged).
const std::uint8_t* CheckDungeonState(const std::uint8_t* pos, const std::uint8_t* end);
// Deletes every dungeon unit and takes the block into the state; the position after it. A
// damaged block leaves the state cleared (the opened boxes included), logged, and gives null.
const std::uint8_t* LoadDungeonState(const std::uint8_t* pos, const std::uint8_t* end);

void AddBoxFlag(std::int32_t n);
void AddDoorFlag(std::int32_t n);
bool IsBoxFlag(std::int32_t n);
bool IsDoorFlag(std::int32_t n);
// Opened boxes (doors) among the units show the motion, looping, and their event stops;
// doors also let the party through. Nothing without a motion name.
void CheckBoxUnits(const char* motion);
void CheckDoorUnits(const char* motion);
// The first mover entry of |event|.
bool FindMoverPosition(std::int32_t event, std::int32_t* x, std::int32_t* y);
// Pushable units with a mover entry stand on its cell.
void RestoreMovers();
// The units of the record show motionOn while the time runs, else motionOff.
void ShowSwitchUnits(std::int32_t record, const char* motionOff, const char* motionOn);
// Selected units to cell (x, y), or (y < 0) onto the cells of point x in turn; how many.
std::int32_t SetUnitPoint(std::int32_t selector, std::int32_t x, std::int32_t y);
// Selected units take max(|dx|, |dy|) steps in the direction of the signs.
void MoveUnitPoint(std::int32_t selector, std::int32_t dx, std::int32_t dy);
void SetUnitPassing(std::int32_t selector, bool flag);
// New units of the record on cell (x, y), or (y < 0) on every cell of point x.
void AddDungeonUnits(std::int32_t record, std::int32_t x, std::int32_t y, std::int32_t direction,
                     std::int32_t event, bool passable);
