// The dungeon's state kept between floors and scenes: where the leader stood and faced,
// the opened boxes and doors, where pushed blocks were left, the global time speed, and
// beside them the two arrival flags. One instance for the program.
#pragma once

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
  double GlobalTimeSpeed = 1.0;
  std::vector<MoverEntry> MoverTable;
  // Not saved.
  std::int32_t ArriveByFall = 0, ArriveByWarp = 0;
};

DungeonState& DunState();

// A new game (clearBoxes) or a carry-over of the battle data: the opened doors, the pushed
// blocks, the leader's place and the arrival flags are forgotten; the opened boxes only
// with clearBoxes. The time speed stays.
void ClearDungeonState(bool clearBoxes);
