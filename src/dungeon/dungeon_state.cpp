/*
 * Holds the dungeon state that outlives a floor, writes it to and reads it from the save block,
 * and applies it to the units on the floor. Flags and mover entries are keyed by a unit's event
 * number without its sign, and the apply functions walk DunUnitList, so they affect only units
 * that already exist. Loading reads into a copy and replaces the shared state only after the whole
 * block has been read. The writer and the reader must keep the same field order. The functions at
 * the end place, move and create units for the scripts.
 */
#include "dungeon/dungeon_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "dungeon/dun_field.h"
#include "dungeon/dun_main.h"
#include "dungeon/dun_unit.h"
#include "field/field_model.h"

namespace {

// The version SaveDungeonState writes. A change of layout needs a new number here and a matching
// branch in ReadBlock, or older saves would be misread.
constexpr std::uint32_t kBlockVersion = 3;

// Appends the low byte first, whatever the machine's byte order: 258 becomes 02 01 00 00. Going
// through unsigned keeps the shifts well defined for negative values.
void PutWord(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads little-endian fields and never past `end`.
struct BlockReader {
  const std::uint8_t* pos;
  const std::uint8_t* end;
  std::size_t Left() const { return static_cast<std::size_t>(end - pos); }
  // On a short block it returns false and leaves both value and pos as they were.
  bool Word(std::int32_t& value) {
    if (Left() < 4) return false;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(pos[i]) << (8 * i);
    value = static_cast<std::int32_t>(v);
    pos += 4;
    return true;
  }
  // The bytes are gathered into an integer and copied over as a bit pattern, the reverse of what
  // SaveDungeonState does, so the double returns exactly.
  bool Double(double& value) {
    if (Left() < 8) return false;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(pos[i]) << (8 * i);
    std::memcpy(&value, &v, sizeof value);
    pos += 8;
    return true;
  }
  // A count whose entries of `size` bytes all lie inside the block.
  bool Count(std::int32_t& count, std::size_t size) {
    // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 20 bytes
    // left and entries of 12, a count of 1 passes and 2 fails, so a damaged count is refused
    // before any list is resized to it.
    return Word(count) && count >= 0 && static_cast<std::size_t>(count) <= Left() / size;
  }
  bool List(std::vector<std::int32_t>& list) {
    std::int32_t n = 0;
    if (!Count(n, 4)) return false;
    list.resize(static_cast<std::size_t>(n));
    // The results need no test, since Count has already shown that all n words are there.
    for (std::int32_t& v : list) Word(v);
    return true;
  }
};

// The block into `out` and `speed` (left as it is before version 3); null (and what is
// wrong in `why`) when it is damaged.
const std::uint8_t* ReadBlock(const std::uint8_t* pos, const std::uint8_t* end, DungeonState& out, double& speed,
                              const char** why) {
  if (!pos || !end || pos > end) {
    *why = "no block";
    return nullptr;
  }
  BlockReader r{pos, end};
  std::int32_t version = 0;
  // From here on `out` may be partly overwritten when a later field fails, which is why both
  // callers pass a copy and not the live state.
  if (!r.Word(version) || !r.Word(out.leaderX) || !r.Word(out.leaderY) || !r.Word(out.leaderDirection)) {
    *why = "the block is cut short";
    return nullptr;
  }
  if (!r.List(out.BoxFlags) || !r.List(out.DoorFlags)) {
    *why = "a box or door count runs past the block";
    return nullptr;
  }
  const auto v = static_cast<std::uint32_t>(version);
  // The speed lies between the doors and the movers, so for version 2 the reader goes straight
  // from the door list to the mover count.
  if (v >= 3 && !r.Double(speed)) {
    *why = "the time speed is cut short";
    return nullptr;
  }
  // LoadDungeonState passes in a copy of the current state, and a version 1 block has no movers;
  // without this the old entries would survive the load.
  out.MoverTable.clear();
  if (v >= 2) {
    std::int32_t k = 0;
    if (!r.Count(k, sizeof(std::int32_t) * 3)) {
      *why = "the mover count runs past the block";
      return nullptr;
    }
    out.MoverTable.resize(static_cast<std::size_t>(k));
    for (MoverEntry& m : out.MoverTable) r.Word(m.event), r.Word(m.x), r.Word(m.y);
  }
  return r.pos;
}

// The sign of n is ignored: −7 finds a stored 7. AddFlag stores the value without its sign to
// match, and a number already present is not added twice.
bool Contains(const std::vector<std::int32_t>& list, std::int32_t n) {
  const std::int32_t a = n < 0 ? -n : n;
  for (std::int32_t v : list)
    if (v == a) return true;
  return false;
}

void AddFlag(std::vector<std::int32_t>& list, std::int32_t n) {
  if (!Contains(list, n)) list.push_back(n < 0 ? -n : n);
}

// A motion that shows a unit's state (an opened box or door, a switch) is held as a script's
// motion is: the automatic choice of standing or running would replace it in the unit's next
// update, before its model ever played it.
void ShowStateMotion(CBaseUnit* unit, const char* motion) {
  unit->PlayMotion(motion, true, 0.0, 0.0);
  unit->motionLocked = 1;
}

// Opened units of a kind show the motion and lose their event; doors also let the party by.
void OpenUnits(const char* motion, bool (*isKind)(std::uint32_t), const std::vector<std::int32_t>& flags, bool door) {
  // Without a motion nothing at all is done: opened units keep their event, and doors do not
  // become passable.
  if (!motion || !*motion) return;
  for (CBaseUnit* base : DunUnitList) {
    if (!base->record || !isKind(base->record->id) || !Contains(flags, base->eventNo)) continue;
    ShowStateMotion(base, motion);
    // The event checks of the walking step skip the unit from now on, so an opened box or door
    // does not trigger again.
    base->eventActive = 0;
    if (door)
      if (auto* unit = dynamic_cast<CDunUnit*>(base)) unit->passable = 1;
  }
}

}  // namespace

// Created on first use and shared by all callers. The reference is to the live state, so writes
// through it take effect at once.
DungeonState& DunState() {
  static DungeonState state;
  return state;
}

// Hands out the model clock's own variable, not a copy, so assigning to it changes the clock
// directly.
double& GlobalTimeSpeed() { return g_modelClockSpeed; }

std::int32_t* DunUserParams() {
  static std::int32_t params[kDunUserParamCount] = {};
  return params;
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

bool SaveDungeonState(std::vector<std::uint8_t>& out) {
  DungeonState& s = DunState();
  // Refreshes the stored place from the living leader. Without one, the place stored earlier is
  // written.
  if (const auto* leader = dynamic_cast<const CDunUnit*>(DunLeader)) {
    s.leaderX = leader->cell[0];
    s.leaderY = leader->cell[1];
    s.leaderDirection = leader->GetDirection();
  }
  PutWord(out, static_cast<std::int32_t>(kBlockVersion));
  PutWord(out, s.leaderX);
  PutWord(out, s.leaderY);
  PutWord(out, s.leaderDirection);
  PutWord(out, static_cast<std::int32_t>(s.BoxFlags.size()));
  for (std::int32_t v : s.BoxFlags) PutWord(out, v);
  PutWord(out, static_cast<std::int32_t>(s.DoorFlags.size()));
  for (std::int32_t v : s.DoorFlags) PutWord(out, v);
  std::uint64_t speed = 0;
  // The speed is saved as its bit pattern, so no rounding takes place.
  std::memcpy(&speed, &GlobalTimeSpeed(), sizeof speed);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(speed >> (8 * i)));
  PutWord(out, static_cast<std::int32_t>(s.MoverTable.size()));
  for (const MoverEntry& m : s.MoverTable) PutWord(out, m.event), PutWord(out, m.x), PutWord(out, m.y);
  return true;
}

// Reads into throwaway variables, so a caller can test a block before LoadDungeonState, which
// deletes the units even if the block turns out to be damaged.
const std::uint8_t* CheckDungeonState(const std::uint8_t* pos, const std::uint8_t* end) {
  DungeonState scratch;
  double speed = 0;
  const char* why = "";
  const std::uint8_t* after = ReadBlock(pos, end, scratch, speed, &why);
  if (!after) LogPrint("dungeon state in the save is refused: %s", why);
  return after;
}

const std::uint8_t* LoadDungeonState(const std::uint8_t* pos, const std::uint8_t* end) {
  ReleaseDungeonUnits();
  DungeonState next = DunState();
  // Starts from the current speed because blocks before version 3 carry none; for those the
  // running speed is kept.
  double speed = GlobalTimeSpeed();
  const char* why = "";
  const std::uint8_t* after = ReadBlock(pos, end, next, speed, &why);
  if (!after) {
    LogPrint("dungeon state in the save is refused: %s; the dungeon state is cleared", why);
    ClearDungeonState(true);
    return nullptr;
  }
  next.ArriveByFall = next.ArriveByWarp = 0;
  // The one point where the loaded values take over, after every read has succeeded.
  DunState() = std::move(next);
  GlobalTimeSpeed() = speed;
  return after;
}

void AddBoxFlag(std::int32_t n) { AddFlag(DunState().BoxFlags, n); }
void AddDoorFlag(std::int32_t n) { AddFlag(DunState().DoorFlags, n); }
bool IsBoxFlag(std::int32_t n) { return Contains(DunState().BoxFlags, n); }
bool IsDoorFlag(std::int32_t n) { return Contains(DunState().DoorFlags, n); }

void CheckBoxUnits(const char* motion) { OpenUnits(motion, IsBoxCode, DunState().BoxFlags, false); }
void CheckDoorUnits(const char* motion) { OpenUnits(motion, IsDoorCode, DunState().DoorFlags, true); }

// On false x and y are not written, so callers set them beforehand or ignore them.
bool FindMoverPosition(std::int32_t event, std::int32_t* x, std::int32_t* y) {
  const std::int32_t a = event < 0 ? -event : event;
  for (const MoverEntry& m : DunState().MoverTable) {
    if (m.event != a) continue;
    *x = m.x;
    *y = m.y;
    return true;
  }
  return false;
}

// Has to run after the floor's units have been created. Pushable units without an entry stay where
// they are.
void RestoreMovers() {
  if (DunState().MoverTable.empty()) return;
  for (CBaseUnit* base : DunUnitList) {
    auto* unit = dynamic_cast<CDunUnit*>(base);
    std::int32_t x = 0, y = 0;
    if (unit && unit->pushable && FindMoverPosition(unit->eventNo, &x, &y)) unit->SetCell(x, y);
  }
}

void ShowSwitchUnits(std::int32_t record, const char* motionOff, const char* motionOn) {
  // Any speed other than 0 counts as on.
  const char* motion = GlobalTimeSpeed() != 0 ? motionOn : motionOff;
  if (!motion || !*motion) return;
  for (CBaseUnit* base : DunUnitList)
    if (base->record && static_cast<std::int32_t>(base->record->id) == record) ShowStateMotion(base, motion);
}

std::int32_t SetUnitPoint(std::int32_t selector, std::int32_t x, std::int32_t y) {
  // Doubles as the index within the point: with y < 0 the first selected unit is given cell 0 of
  // point x, the second cell 1, and so on.
  std::int32_t count = 0;
  // A copy: placing never adds or removes units, but the walk stays valid either way.
  const std::vector<CBaseUnit*> units = DunUnitList;
  for (CBaseUnit* base : units) {
    if (!MatchesUnitSelector(base, selector)) continue;
    if (auto* unit = dynamic_cast<CDunUnit*>(base)) {
      if (y < 0)
        unit->PlaceAtPoint(x, count, -1);
      else
        unit->SetCell(x, y);
    }
    ++count;
  }
  return count;
}

// The larger distance sets the number of steps, and each goes the same way: (3, 0) is three
// straight steps, (3, −1) three steps in one diagonal direction. A delta of (0, 0) does nothing.
void MoveUnitPoint(std::int32_t selector, std::int32_t dx, std::int32_t dy) {
  const std::int32_t d = DirectionFromDelta(dx, dy);
  const std::int32_t n = std::max(std::abs(dx), std::abs(dy));
  if (d < 0 || n == 0) return;
  for (CBaseUnit* base : DunUnitList) {
    auto* unit = dynamic_cast<CDunUnit*>(base);
    if (!unit || !MatchesUnitSelector(base, selector)) continue;
    // The steps are issued one after another in the same call, with no test here of whether the
    // way is free.
    for (std::int32_t i = 0; i < n; ++i) unit->Step(d, 1.0);
  }
}

void SetUnitPassing(std::int32_t selector, bool flag) {
  for (CBaseUnit* base : DunUnitList)
    if (auto* unit = dynamic_cast<CDunUnit*>(base); unit && MatchesUnitSelector(base, selector))
      unit->passable = flag ? 1 : 0;
}

namespace {

// Event number 0 means the unit has no event, so it is left inactive and the walking step's event
// checks pass over it.
void StartUnit(CDunUnit* unit, std::int32_t event, bool passable) {
  unit->passable = passable ? 1 : 0;
  unit->SetVisible(true, 0.0);
  unit->eventNo = event;
  unit->eventActive = event != 0 ? 1 : 0;
}

}  // namespace

void AddDungeonUnits(std::int32_t record, std::int32_t x, std::int32_t y, std::int32_t direction,
                     std::int32_t event, bool passable) {
  const auto id = static_cast<std::uint32_t>(record);
  if (y < 0) {
    // One new unit for each cell of the point, i being the cell it takes; a point without cells
    // creates none.
    for (std::int32_t i = 0; i < CountPointCells(x); ++i) {
      auto* unit = new CDunUnit(id);
      unit->PlaceAtPoint(x, i, direction);
      StartUnit(unit, event, passable);
      if (unit->LoadModel(nullptr)) {
        unit->SetMotion(nullptr);
        PrepareUnitModel(unit);
      }
    }
    return;
  }
  auto* unit = new CDunUnit(id);
  // The model is loaded before the unit is placed or shown, so a record whose model fails leaves
  // no unit behind.
  if (!unit->LoadModel(nullptr)) {
    delete unit;
    return;
  }
  unit->SetCell(x, y);
  // Direction −1 keeps the unit's own facing.
  if (direction != -1) unit->TurnToDirection(direction, 0.0);
  StartUnit(unit, event, passable);
  unit->SetMotion(nullptr);
  PrepareUnitModel(unit);
}
