// The UNIT_ family of the script API: dungeon units picked by a selector (−r: the units of
// record r; any other value: the units of that event number) are found, moved, turned,
// tinted, animated and deleted. Setters act on every picked unit in list order; getters read
// the first one (0 when none is picked, UNIT_GetDirID 2).
#include <cstdlib>

#include "core/log.h"
#include "dungeon/dun_unit.h"
#include "dungeon/dungeon_script_apis.h"
#include "script/script_api_families.h"
#include "script/script_binding.h"
#include "script/script_wait_bound.h"

namespace {

using D = double;
using F = float;
using script_binding::NilableText;

// The size is read again on each pass, so a matching unit added by the body is visited in the same
// call.
template <class Body>
void ForEachPicked(int selector, Body body) {
  // By index: a body may add units to the list, never remove them.
  for (std::size_t i = 0; i < DunUnitList.size(); ++i)
    if (MatchesUnitSelector(DunUnitList[i], selector)) body(*DunUnitList[i]);
}

CBaseUnit* FirstPicked(int selector) {
  for (CBaseUnit* unit : DunUnitList)
    if (MatchesUnitSelector(unit, selector)) return unit;
  return nullptr;
}

// The sign of the old number is dropped, so -5 and 5 both mean event 5, unlike a selector, where
// -5 means record 5.
void SetEventNo(int old, int now) {
  const int wanted = old < 0 ? -old : old;
  for (CBaseUnit* unit : DunUnitList)
    if (unit->eventNo == wanted) unit->eventNo = now;
}

int GetEventNoCount(int no) {
  int count = 0;
  for (const CBaseUnit* unit : DunUnitList) count += unit->eventNo == no;
  return count;
}

// Takes a plain event number, not a selector, so a negative value does not pick units by record
// here.
void SetEventEnable(int no, bool enable) {
  for (CBaseUnit* unit : DunUnitList)
    if (unit->eventNo == no) unit->eventActive = enable ? 1 : 0;
}

int GetEventEnableCount(int no, bool enable) {
  int count = 0;
  for (const CBaseUnit* unit : DunUnitList) count += unit->eventNo == no && (unit->eventActive != 0) == enable;
  return count;
}

// The first match is looked up afresh after each delete, because the list changes under the loop.
// It ends only because a deleted unit leaves DunUnitList.
void Release(int selector) {
  while (CBaseUnit* unit = FirstPicked(selector)) delete unit;
}

void SetWait(int selector, D time) {
  // The time is passed through ScriptWaitSeconds once, before the loop, so all picked units queue
  // the same wait.
  time = ScriptWaitSeconds("UNIT_SetWait", time);
  ForEachPicked(selector, [time](CBaseUnit& u) { u.QueueWait(time); });
}

void SetPos(int selector, F x, F y, F z, D time, int ease) {
  const float target[3] = {x, y, z};
  // The queue copies the three numbers into its entry, so the local array may end with this call
  // while the move still runs.
  ForEachPicked(selector, [&](CBaseUnit& u) { u.QueueMove(target, time, ease); });
}

D GetPosX(int selector) {
  const CBaseUnit* u = FirstPicked(selector);
  return u ? u->position[0] : 0.0;
}
D GetPosY(int selector) {
  const CBaseUnit* u = FirstPicked(selector);
  return u ? u->position[1] : 0.0;
}
D GetPosZ(int selector) {
  const CBaseUnit* u = FirstPicked(selector);
  return u ? u->position[2] : 0.0;
}

void SetOffset(int selector, F x, F y, F z, D time, int ease) {
  const float target[3] = {x, y, z};
  ForEachPicked(selector, [&](CBaseUnit& u) { u.QueueOffset(target, time, ease); });
}

void SetScale(int selector, F x, F y, F z, D time, int ease) {
  const float target[3] = {x, y, z};
  ForEachPicked(selector, [&](CBaseUnit& u) { u.QueueScale(target, time, ease); });
}

// The angle is in radians and is approached straight from the current yaw, with no search for the
// shorter way round; SetDirID turns through TurnTo, which does make that search.
void SetDir(int selector, F yaw, D time, int ease) {
  ForEachPicked(selector, [&](CBaseUnit& u) { u.QueueDirection(yaw, time, ease); });
}

// A negative direction number is taken modulo 8 into 0..7 like any other.
void SetDirID(int selector, int dir, D time) {
  // The remainder of a negative number is negative in C++, hence the added 8: -1 gives 7, -9 gives
  // 7 and 10 gives 2.
  const int d = ((dir % 8) + 8) % 8;
  // The time here is that of a half turn, so a quarter turn takes half of it.
  ForEachPicked(selector, [&](CBaseUnit& u) { u.TurnToDirection(d, time); });
}

int GetDirID(int selector) {
  const CBaseUnit* u = FirstPicked(selector);
  return u ? u->GetDirection() : 2;
}

void SetColor(int selector, int a, int r, int g, int b, D time, int ease) {
  // Each part is masked, not clamped: 256 becomes 0 and -1 becomes 255.
  const std::uint32_t argb = static_cast<std::uint32_t>(a & 0xFF) << 24 | static_cast<std::uint32_t>(r & 0xFF) << 16 |
                             static_cast<std::uint32_t>(g & 0xFF) << 8 | static_cast<std::uint32_t>(b & 0xFF);
  ForEachPicked(selector, [&](CBaseUnit& u) { u.QueueColor(argb, time, ease); });
}

void SetAlpha(int selector, int alpha, D time, int ease) {
  ForEachPicked(selector, [&](CBaseUnit& u) {
    // Each unit keeps its own red, green and blue as they are at the time of the call. A colour
    // change still running at that point does not alter this entry's target.
    u.QueueColor(static_cast<std::uint32_t>(alpha & 0xFF) << 24 | (u.color & 0x00FFFFFFu), time, ease);
  });
}

// A nil name passes the type check but names no motion: the call is refused.
void SetAnime(int selector, NilableText name, bool loop, D time) {
  if (!name.text) {
    LogPrint("_UNIT_SetAnime: no motion name (selector %d)", selector);
    return;
  }
  ForEachPicked(selector, [&](CBaseUnit& u) {
    // With a time of 0 the motion is requested at once; otherwise it joins the unit's queue and
    // the time becomes the entry's duration.
    u.PlayMotion(name.text, loop, 0.0, time);
    // The lock keeps CDunUnit::Update from replacing this motion with STAND or RUN; UNIT_SetMotion
    // lifts it.
    u.motionLocked = 1;
  });
}

void SetMotion(int selector, NilableText name) {
  // A nil name is allowed here: a dungeon unit without a fixed motion takes it as STAND.
  ForEachPicked(selector, [&](CBaseUnit& u) { u.SetMotion(name.text); });
}

// These strings are the names scripts call, leading underscore included, so changing one breaks
// the scripts that use it.
constexpr ScriptApiEntry kUnitScriptApiEntries[] = {
    Function<"UNIT_SetEventNo", &SetEventNo>(),
    Function<"UNIT_GetEventNoCount", &GetEventNoCount>(),
    Function<"UNIT_SetEventEnable", &SetEventEnable>(),
    Function<"UNIT_GetEventEnableCount", &GetEventEnableCount>(),
    Function<"UNIT_Release", &Release>(),
    Function<"UNIT_SetWait", &SetWait>(),
    Function<"_UNIT_SetPos", &SetPos>(),
    Function<"UNIT_GetPosX", &GetPosX>(),
    Function<"UNIT_GetPosY", &GetPosY>(),
    Function<"UNIT_GetPosZ", &GetPosZ>(),
    Function<"_UNIT_SetOffset", &SetOffset>(),
    Function<"_UNIT_SetScale", &SetScale>(),
    Function<"_UNIT_SetDir", &SetDir>(),
    Function<"_UNIT_SetDirID", &SetDirID>(),
    Function<"UNIT_GetDirID", &GetDirID>(),
    Function<"_UNIT_SetColor", &SetColor>(),
    Function<"_UNIT_SetAlpha", &SetAlpha>(),
    Function<"_UNIT_SetAnime", &SetAnime>(),
    Function<"UNIT_SetMotion", &SetMotion>(),
};

}  // namespace

// The table has static storage, so a list that merely refers to it stays valid after the return.
ScriptApiList FieldUnitApi() { return kUnitScriptApiEntries; }
