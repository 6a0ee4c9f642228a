// The dungeon process's frame step: fast-forward, the wait, the poison steps with their flash,
// the hand-over to the scripts, the typed developer words, the walking step and the refresh of
// the in-memory save image; then the field advances.
#include <cstring>

#include "core/audio/sound_cache.h"
#include "core/input/di_application.h"
#include "core/window_procedure.h"
#include "dungeon/dun_field.h"
#include "dungeon/dun_main.h"
#include "dungeon/dun_map_layer.h"
#include "dungeon/dun_unit.h"
#include "dungeon/dungeon_state.h"
#include "field/field_render_state.h"
#include "gamedata/gamedata_access.h"
#include "platform/input/key_codes.h"
#include "scenario/save/game_save.h"

namespace {

constexpr double kFastForward = 3.2;
constexpr double kFlashTime = 0.15;
constexpr int kEaseLinear = 1;
constexpr std::int32_t kExitCode = 0x20000065;
constexpr std::int32_t kWarpCode = 0x20000075;
constexpr std::int32_t kPitFirst = 0x20000079, kPitLast = 0x20000082;

// DirectInput sets the high bit of a key's byte while the key is down.
bool KeyHeld(int key) { return g_diApp && (g_diApp->keys[key] & 0x80) != 0; }
bool PadHeld(int button) { return g_diApp && (g_diApp->padState.js.rgbButtons[button] & 0x80) != 0; }

void PlayCue(const char* name) { velmora::sound::play(name, 1.0f, 0.0f); }

// The screen pulses once: the blur widens and shows, then goes back.
void FlashPoison(CBaseField* field) {
  // The calls with time 0 set the starting look; the rise and the return then take 0.15 s each.
  field->SetBlurScale(1.0f, 0.0, 0);
  field->SetBlurAlpha(0.0f, 0.0, 0);
  field->SetBlurCenter(0.5f, 0.3f, 0.0, 0);
  field->SetBlurScale(1.02f, kFlashTime, kEaseLinear);
  field->SetBlurAlpha(0.7f, kFlashTime, kEaseLinear);
  field->SetBlurCenter(0.5f, 0.3f, kFlashTime, kEaseLinear);
  field->SetBlurScale(1.0f, kFlashTime, kEaseLinear);
  field->SetBlurAlpha(0.0f, kFlashTime, kEaseLinear);
  field->SetBlurCenter(0.5f, 0.3f, kFlashTime, kEaseLinear);
  PlayCue("sb003b");
}

// The first unit other than the leader standing on the cell.
CDunUnit* OtherUnitOn(std::int32_t x, std::int32_t y) {
  // Units that are not dungeon units carry no cell of their own, so the cast passes over them.
  for (CBaseUnit* base : DunUnitList) {
    auto* unit = dynamic_cast<CDunUnit*>(base);
    if (unit && base != DunLeader && unit->cell[0] == x && unit->cell[1] == y) return unit;
  }
  return nullptr;
}

}  // namespace

bool CDunMain::Update(double dt) {
  if (!field || GetFieldRenderState().maps.empty()) return false;
  auto* leader = dynamic_cast<CDunUnit*>(DunLeader);
  // Without a leader there is no wait, walking or hand-over; the field still advances, at normal
  // speed.
  if (!leader) return field->Update(dt);
  double step = dt;
  // The scaled step drives the wait, poison, walking and field alike, so they stay in time: 1/60 s
  // becomes about 0.053 s.
  if (KeyHeld(DIK_LCONTROL) || KeyHeld(DIK_RCONTROL) || PadHeld(2)) step = dt * kFastForward;
  // Stopping at exactly 0 matters, because play resumes on the test for equality below.
  if (wait > 0) wait = std::max(0.0, wait - step);
  // Once nobody is poisoned, damage still pending is dropped before it can fall due.
  if (!gamedata::IsAnyPlayerPoisoned()) poisonSteps.clear();
  ApplyPoisonSteps(step);
  if (wait == 0 && ProcessFromTop(0) == this) {
    if (result == 0 && g_diApp && g_diApp->IsKeyTriggered(DIK_APPS)) RunDebugWords(DungeonDebugAllowed());
    // A result left by an earlier frame or by a debug word just typed goes to the scripts here,
    // and the zero step holds the field still for this frame.
    if (result != 0) {
      HandOver();
      step = 0;
    }
    // The stack is asked again because the hand-over may have put the scripts on top, and then the
    // leader must not walk.
    if (ProcessFromTop(0) == this) {
      if (menuPending)
        UpdateMenuRequest(step);
      else
        UpdateWalk(step);
    }
    // The image is refreshed only while the leader has no movement left on any channel, never
    // halfway through a step.
    if (ProcessFromTop(0) == this && DunLeader && DunLeader->GetRemainingTime(kUnitAllChannels) == 0) {
      save::PushGameData(nullptr, nullptr, false);
    }
  }
  return field->Update(step);
}

void CDunMain::ApplyPoisonSteps(double step) {
  // Each entry is the time left after the one before it, so one long step can cause several hits.
  // With entries 0.2, 0.2 and 0.3, a step of 0.5 hits twice and leaves 0.2 on the third.
  double r = step;
  while (!poisonSteps.empty() && r > 0) {
    const double d = poisonSteps.front();
    if (d > r) {
      poisonSteps.front() = d - r;
      break;
    }
    r -= d;
    poisonSteps.erase(poisonSteps.begin());
    gamedata::ApplyPoisonDamage(0.0);
    FlashPoison(field);
  }
}

void CDunMain::HandOver() {
  auto* leader = dynamic_cast<CDunUnit*>(DunLeader);
  DungeonState& state = DunState();
  // The cell and facing are kept outside the process, where EnterFloor reads them when a floor is
  // restored.
  if (leader) {
    state.leaderX = leader->cell[0];
    state.leaderY = leader->cell[1];
    state.leaderDirection = leader->GetDirection();
  }
  // Both flags are cleared first, so an arrival chosen by an earlier result cannot carry over.
  state.ArriveByFall = state.ArriveByWarp = 0;
  // The leader sinks here, and the flag makes the next floor's entry drop him in from above.
  if (result == 1 && leader && params[1] >= kPitFirst && params[1] <= kPitLast) {
    state.ArriveByFall = 1;
    const float down[3] = {0, -20, 0};
    leader->QueueOffset(down, 0.5, kEaseLinear);
  }
  if (result == 1 && leader && params[1] == kWarpCode) {
    state.ArriveByWarp = 1;
    // Zero width and tenfold height is the same line from which Arrive grows him on the next
    // floor.
    const float line[3] = {0, 10, 0};
    leader->QueueScale(line, 0.5, kEaseLinear);
  }
  blocked = inputWait = 1;
  skipFrames = 2;
  BringProcessToTopByName("Script");
}

void CDunMain::RunDebugWords(bool developer) {
  // The floor map is the player's (the README's controls name "map" and the menu key); the
  // words that leave, end, delete or stop encounters stay with the developer setting.
  if (!developer) {
    if (CheckTypedText("map")) ToggleFloorMap();
    return;
  }
  // Update calls this only while the result is 0, so a word never overwrites one that is waiting.
  if (CheckTypedText("esc")) {
    result = 1, params[1] = kExitCode, params[2] = 0;
    PlayCue("se001");
  } else if (CheckTypedText("fin")) {
    result = 1, params[1] = -1, params[2] = -1;
    PlayCue("se001");
  } else if (CheckTypedText("del")) {
    auto* leader = dynamic_cast<CDunUnit*>(DunLeader);
    CDunUnit* target = leader ? OtherUnitOn(leader->cell[0], leader->cell[1]) : nullptr;
    // A unit with an event under the leader is preferred; otherwise the cell he faces is tried.
    if (leader && (!target || target->eventNo == 0)) {
      std::int32_t dx = 0, dy = 0;
      DirectionDelta(leader->GetDirection(), &dx, &dy);
      target = OtherUnitOn(leader->cell[0] + dx, leader->cell[1] + dy);
    }
    bool deleted = false;
    if (target && target->eventNo != 0) {
      // Copied first, since the target itself may be among the units deleted.
      const std::int32_t selector = target->eventNo;
      // Deleting shrinks the list, so the walk runs from the end, and the index is checked again
      // in case one deletion removed several units.
      for (std::size_t i = DunUnitList.size(); i-- > 0;) {
        if (i < DunUnitList.size() && MatchesUnitSelector(DunUnitList[i], selector)) {
          delete DunUnitList[i];
          deleted = true;
        }
      }
    }
    PlayCue(deleted ? "se001" : "se002");
  } else if (CheckTypedText("encount")) {
    // The flag is true when encounters are off, so se002 marks switching off here as it does for
    // the map.
    DunDebugNoEncount = !DunDebugNoEncount;
    PlayCue(DunDebugNoEncount ? "se002" : "se001");
  } else if (CheckTypedText("map")) {
    ToggleFloorMap();
  }
}

void CDunMain::ToggleFloorMap() {
  // The field reads this flag in its last pass; Draw hides the map under other processes without
  // losing the choice made here.
  DunMapShown = !DunMapShown;
  PlayCue(DunMapShown ? "se001" : "se002");
}
