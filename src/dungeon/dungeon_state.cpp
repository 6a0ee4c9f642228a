#include "dungeon/dungeon_state.h"

DungeonState& DunState() {
  static DungeonState state;
  return state;
}

void ClearDungeonState(bool clearBoxes) {
  DungeonState& s = DunState();
  if (clearBoxes) s.BoxFlags.clear();
  s.DoorFlags.clear();
  s.MoverTable.clear();
  s.leaderX = s.leaderY = 0;
  s.leaderDirection = -1;
  s.ArriveByFall = s.ArriveByWarp = 0;
}
