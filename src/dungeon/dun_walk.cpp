// The walking step and the menu countdown of the dungeon process: the keys, pad and mouse
// walk the leader one cell at a time; slide and moving floors carry him; blocks are pushed;
// units in front of him, under him or reached by a pushed block hand an event to the
// scripts; steps count towards the next encounter; poison steps are queued.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/audio/sound_cache.h"
#include "core/cursor.h"
#include "core/input/di_application.h"
#include "core/main_window.h"
#include "core/random.h"
#include "dungeon/dun_field.h"
#include "dungeon/dun_main.h"
#include "dungeon/dun_map_layer.h"
#include "dungeon/dun_unit.h"
#include "dungeon/dungeon_state.h"
#include "dungeon/town/menu_window.h"
#include "field/geometry.h"
#include "gamedata/gamedata_access.h"
#include "graphics/d3d_application.h"
#include "platform/input/key_codes.h"
#include "platform/video/cursor.h"
#include "platform/video/window.h"

namespace {

// The dungeon's own cursor kind, shown while the mouse is not used.
constexpr int kDungeonCursorKind = 14;
// Kind 1 is the cursor set while the mouse moves or a mouse button is held, and UpdateWalk
// replaces it with 0 when the keys or the pad lead.
constexpr int kArrowCursorKind = 1;
// The length of one straight step, which UpdateWalk divides by the walking speed to get the step's
// duration.
constexpr double kCellLength = 5.0;
constexpr double kEventWait = 0.2;
constexpr double kShowFade = 0.5;
// A factor on the walking speed: block and leader both step at half speed, so they stay together
// during a push.
constexpr double kPushSpeed = 0.5;
constexpr double kFaceMouseTime = 0.2;
constexpr long kAxisDeadZone = 500;
// One held key counts like a pad axis at 1000, twice the dead zone, because keys and pad are added
// into the same pair of numbers.
constexpr long kKeyAxis = 1000;

// DirectInput sets the high bit of a key's byte while the key is down. Without an input device the
// key counts as up.
bool KeyDown(int key) { return g_diApp && (g_diApp->keys[key] & 0x80) != 0; }
bool MouseDown(int button) { return g_diApp && (g_diApp->mouse.buttons[button] & 0x80) != 0; }
// True only in the frame where the button goes down, so holding it does not repeat the request.
bool MousePressed(int button) {
  return MouseDown(button) && (g_diApp->prevMouse.buttons[button] & 0x80) == 0;
}

// The cell at column x and row y, stored row by row: with a width of 10, cell (3, 2) is entry 23.
// Null without a layer, outside the grid, or when the cell list is shorter than width times
// height, so callers must test the result.
const FieldCell* GridCell(std::int32_t x, std::int32_t y) {
  const CDunMapLayer* layer = DunMapLayer;
  if (!layer || x < 0 || y < 0 || x >= layer->width || y >= layer->height) return nullptr;
  const std::size_t i =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(layer->width) + static_cast<std::size_t>(x);
  return i < layer->cells.size() ? &layer->cells[i] : nullptr;
}

bool IsMovingFloor(std::int32_t kind) { return kind >= 6 && kind <= 9; }

// The time left of the running step. Exactly 0 means the unit stands still, which UpdateWalk tests
// before facing events and before turning him to the cursor.
double WalkTime(const CBaseUnit* unit) { return unit->GetRemainingTime(kUnitPosition); }

// The cursor in back-buffer pixels: the projection's viewport lies in the back buffer, so a
// letterboxed view still gives the right direction.
bool CursorInBackBuffer(float* x, float* y) {
  if (!g_mainWindow || !g_d3dApp) return false;
  POINT p{};
  RECT client{};
  if (!GetCursorPos(&p) || !ScreenToClient(g_mainWindow, &p) || !GetClientRect(g_mainWindow, &client)) return false;
  const LONG width = client.right - client.left, height = client.bottom - client.top;
  // A client area without width or height would make the scaling below divide by zero.
  if (width <= 0 || height <= 0) return false;
  const D3DPRESENT_PARAMETERS& back = g_d3dApp->presentParams;
  *x = static_cast<float>(p.x) * static_cast<float>(back.BackBufferWidth) / static_cast<float>(width);
  *y = static_cast<float>(p.y) * static_cast<float>(back.BackBufferHeight) / static_cast<float>(height);
  return true;
}

// Keys and pad as a world direction: "up" leads away from the camera.
bool KeyPadVector(const CDunField* field, D3DXVECTOR3* v) {
  long x = 0, y = 0;
  if (g_diApp) {
    x = g_diApp->padState.js.lX;
    y = g_diApp->padState.js.lY;
  }
  // The pad is dropped only when both axes are small: (600, 100) keeps its 100, (400, 400) becomes
  // (0, 0).
  if (std::labs(x) < kAxisDeadZone && std::labs(y) < kAxisDeadZone) x = y = 0;
  struct KeyAxis {
    int key;
    long dx, dy;
  };
  static constexpr KeyAxis kKeys[] = {
      {DIK_DOWN, 0, kKeyAxis},           {DIK_NUMPAD2, 0, kKeyAxis},       {DIK_NUMPAD5, 0, kKeyAxis},
      {DIK_UP, 0, -kKeyAxis},            {DIK_NUMPAD8, 0, -kKeyAxis},      {DIK_RIGHT, kKeyAxis, 0},
      {DIK_NUMPAD6, kKeyAxis, 0},        {DIK_LEFT, -kKeyAxis, 0},         {DIK_NUMPAD4, -kKeyAxis, 0},
      {DIK_NUMPAD9, kKeyAxis, -kKeyAxis}, {DIK_NUMPAD3, kKeyAxis, kKeyAxis}, {DIK_NUMPAD1, -kKeyAxis, kKeyAxis},
      {DIK_NUMPAD7, -kKeyAxis, -kKeyAxis},
  };
  // Held keys add up, so down and left together give a diagonal, while left and right cancel out
  // and leave no direction.
  for (const KeyAxis& k : kKeys)
    if (KeyDown(k.key)) x += k.dx, y += k.dy;
  if (x == 0 && y == 0) return false;
  const float pitch = field ? field->GetCamera().pitch : 0.0f;
  // Screen y becomes depth, shortened by the camera's pitch. At a pitch of 0.5 the up key's −1000
  // turns into +479 on z, so up together with right leans towards the right.
  D3DXVECTOR3 flat(static_cast<float>(x), 0.0f, -std::trunc(std::sin(pitch) * static_cast<float>(y)));
  D3DXVec3Normalize(&flat, &flat);
  float yaw = 0;
  // The first column of the view matrix is the camera's right axis, so for a camera heading of h
  // this yields −h. Turning by −yaw below then carries +z onto the direction the camera looks
  // along.
  if (g_d3dApp) yaw = std::atan2(g_d3dApp->view._31, g_d3dApp->view._11);
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, -yaw);
  D3DXVec3TransformNormal(v, &flat, &turn);
  return true;
}

// The unit's point, record, event and parameters into params[0..6].
void FillEventParams(std::int32_t params[8], const CDunUnit* unit) {
  // A unit off the grid reports point 0 and a unit without a record reports id 0. The last slot,
  // params[7], keeps its old value.
  const FieldCell* c = GridCell(unit->cell[0], unit->cell[1]);
  params[0] = c ? c->point : 0;
  params[1] = unit->record ? static_cast<std::int32_t>(unit->record->id) : 0;
  params[2] = unit->eventNo;
  for (int i = 0; i < 4; ++i) params[3 + i] = unit->params[i];
}

// The device's view, projection and viewport are the floor's while it lives: the walking step
// runs before this frame's drawing, after whatever else was drawn last.
class FieldViewScope {
 public:
  // Whether there is anything to swap is decided once and kept in active_, so the destructor puts
  // back exactly what was saved here, on whichever path the function is left.
  explicit FieldViewScope(const CDunMain& d) : active_(g_d3dApp && d.fieldViewKnown) {
    if (!active_) return;
    view_ = g_d3dApp->view, projection_ = g_d3dApp->projection, viewport_ = g_d3dApp->viewport;
    g_d3dApp->view = d.fieldView, g_d3dApp->projection = d.fieldProjection, g_d3dApp->viewport = d.fieldViewport;
  }
  ~FieldViewScope() {
    if (active_) g_d3dApp->view = view_, g_d3dApp->projection = projection_, g_d3dApp->viewport = viewport_;
  }
  // A copy would restore the saved matrices a second time, so copying is ruled out.
  FieldViewScope(const FieldViewScope&) = delete;
  FieldViewScope& operator=(const FieldViewScope&) = delete;

 private:
  bool active_;
  D3DXMATRIX view_, projection_;
  D3DVIEWPORT9 viewport_{};
};

// The leader and the cell next to him in direction d (null without a leader).
CDunUnit* LeaderAndNextCell(std::int32_t d, std::int32_t* x, std::int32_t* y) {
  // On a null result x and y stay unset, so callers must test the leader before they read them.
  auto* leader = dynamic_cast<CDunUnit*>(DunLeader);
  if (!leader) return nullptr;
  std::int32_t dx, dy;
  DirectionDelta(d, &dx, &dy);
  *x = leader->cell[0] + dx;
  *y = leader->cell[1] + dy;
  return leader;
}

double TurnTime(std::int32_t modelKind) {
  // Sprite and articulated models turn in 0.1, the X kind in 0.2; for the rest the turning time is
  // 0.
  if (modelKind == CBaseUnit::kModelSprite || modelKind == CBaseUnit::kModelArticulated) return 0.1;
  if (modelKind == CBaseUnit::kModelX) return 0.2;
  return 0.0;
}

}  // namespace

// Weighted choice: r lies in 0 .. total−1 and the first entry whose running sum exceeds it wins.
// With weights 3 and 7, r = 0..2 takes entry 0 and r = 3..9 takes entry 1. Returns the entry's
// index; without a winner it returns −1 and leaves *id alone.
std::int32_t EncountTable::Pick(std::int32_t* id) const {
  if (total <= 0) return -1;
  const std::uint32_t r = (g_Random.Next() >> 1) % static_cast<std::uint32_t>(total);
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < weights.size() && i < ids.size(); ++i) {
    sum += weights[i];
    if (sum > static_cast<std::int64_t>(r)) {
      if (id) *id = ids[i];
      return static_cast<std::int32_t>(i);
    }
  }
  return -1;
}

// Draws the distance to the next encounter from encountMin up to but not including encountMax: 20
// and 30 give 20 to 29. When the maximum is not above the minimum, the minimum is used, which also
// keeps the modulo away from zero.
void CDunMain::ResetEncount() {
  encountSteps = 0;
  encountThreshold = encountMin;
  if (encountMax > encountMin)
    encountThreshold +=
        static_cast<double>((g_Random.Next() >> 1) % static_cast<std::uint32_t>(encountMax - encountMin));
}

bool CDunMain::CheckEncount() {
  if (!encountEnable || DunDebugNoEncount) return false;
  // Holding Tab with a Shift key holds encounters off and throws away the steps counted so far.
  if (KeyDown(DIK_TAB) && (KeyDown(DIK_LSHIFT) || KeyDown(DIK_RSHIFT))) {
    encountSteps = 0;
    return false;
  }
  if (encountRatio <= 0) {
    encountSteps = 0;
    return false;
  }
  if (encountThreshold <= 0) return false;
  // The ratio shortens the distance: a threshold of 20 with a ratio of 2 is reached after 10
  // counted steps.
  if (encountSteps < encountThreshold / encountRatio) return false;
  // The next distance is drawn at once, so the counter starts from zero again after this
  // encounter.
  ResetEncount();
  // Without groups the encounter still starts; params[0] is then −1 (no group).
  std::int32_t group = -1;
  groups.Pick(&group);
  params[0] = group;
  return true;
}

// Looks for an active event on the cell ahead, before the leader moves. Pushable blocks are left
// out, since TryPushBlock deals with them. The first match fills params, and the caller sets the
// result.
bool CDunMain::CheckFacingEvent(std::int32_t d) {
  std::int32_t x, y;
  CDunUnit* leader = LeaderAndNextCell(d, &x, &y);
  if (!leader) return false;
  for (CBaseUnit* base : DunUnitList) {
    auto* unit = dynamic_cast<CDunUnit*>(base);
    if (!unit || unit == leader || unit->pushable || !unit->eventActive) continue;
    if (unit->cell[0] != x || unit->cell[1] != y) continue;
    // A passable unit on a cell whose flag bit 0 is set does not answer from in front;
    // CheckStepEvent finds it once the leader stands on that cell.
    if (unit->passable) {
      const FieldCell* c = GridCell(x, y);
      if (c && (c->flags & 1)) continue;
    }
    FillEventParams(params, unit);
    unit->SetVisible(true, kShowFade);
    return true;
  }
  return false;
}

// Relies on the leader's cell already being the one he enters, so it has to run after his Step.
bool CDunMain::CheckStepEvent() {
  auto* leader = dynamic_cast<CDunUnit*>(DunLeader);
  if (!leader) return false;
  for (CBaseUnit* base : DunUnitList) {
    auto* unit = dynamic_cast<CDunUnit*>(base);
    if (!unit || unit == leader || !unit->eventActive) continue;
    if (unit->cell[0] != leader->cell[0] || unit->cell[1] != leader->cell[1]) continue;
    FillEventParams(params, unit);
    unit->SetVisible(true, kShowFade);
    return true;
  }
  return false;
}

// Runs after the leader's step, when the cell ahead of him in direction m is where a pushed block
// has gone. It needs both a block and an active event unit on that cell; a block alone, or an
// event alone, reports nothing.
bool CDunMain::CheckEnterEvent(std::int32_t m) {
  std::int32_t x, y;
  CDunUnit* leader = m < 0 ? nullptr : LeaderAndNextCell(m, &x, &y);
  if (!leader) return false;
  bool block = false;
  CDunUnit* event = nullptr;
  for (CBaseUnit* base : DunUnitList) {
    auto* unit = dynamic_cast<CDunUnit*>(base);
    if (!unit || unit == leader || unit->cell[0] != x || unit->cell[1] != y) continue;
    if (unit->pushable)
      block = true;
    else if (unit->eventActive && !event)
      event = unit;
  }
  if (!block || !event) return false;
  FillEventParams(params, event);
  event->SetVisible(true, kShowFade);
  return true;
}

// Moves the block first and tests the leader second, because the block has to be off the cell
// before he can be tested against it. On true the block is already on its way and its new cell is
// recorded; on false nothing has moved for good.
bool CDunMain::TryPushBlock(std::int32_t d) {
  std::int32_t x, y;
  CDunUnit* leader = LeaderAndNextCell(d, &x, &y);
  if (!leader) return false;
  for (CBaseUnit* base : DunUnitList) {
    auto* block = dynamic_cast<CDunUnit*>(base);
    if (!block || block == leader || !block->pushable || block->cell[0] != x || block->cell[1] != y) continue;
    if (IsDiagonalDirection(d) && !block->pushableDiagonal) continue;
    if (!block->IsStepFree(d)) continue;
    const std::uint8_t wasSliding = block->sliding;
    block->sliding = 1;
    block->Step(d, kPushSpeed);
    std::int32_t taken = -1;
    if (leader->TestMove(x - leader->cell[0], y - leader->cell[1], &taken)) {
      // Recorded only once the leader is able to follow, so a push that is taken back leaves no
      // entry for RestoreMovers.
      RecordMoverPosition(block->eventNo, block->cell[0], block->cell[1]);
      return true;
    }
    // The leader cannot follow: the block stays where it was.
    block->SetCell(x, y);
    block->sliding = wasSliding;
    return false;
  }
  return false;
}

// One frame of walking. A new step may start only when the running one ends within this frame;
// floor movement overrides the player's direction, and a started step is followed by the event,
// encounter and poison checks in that order. The outcome is left in result: 1 for an event, 2 for
// an encounter.
void CDunMain::UpdateWalk(double step) {
  if (skipFrames > 0) {
    --skipFrames;
    return;
  }
  if (inputWait) {
    const bool held = MouseDown(0) || KeyDown(DIK_UP) || KeyDown(DIK_DOWN) || KeyDown(DIK_LEFT) ||
                      KeyDown(DIK_RIGHT) ||
                      (g_diApp && (g_diApp->padState.js.lX >= kAxisDeadZone ||
                                   g_diApp->padState.js.lY >= kAxisDeadZone));
    if (held) return;
    inputWait = 0;
  }
  auto* leader = dynamic_cast<CDunUnit*>(DunLeader);
  if (KeyDown(DIK_LMENU) || KeyDown(DIK_RMENU) || !leader) return;

  if (MousePressed(1) || (g_diApp && (g_diApp->IsKeyTriggered(DIK_ESCAPE) || g_diApp->IsKeyTriggered(DIK_SPACE) ||
                                      g_diApp->IsPadButtonTriggered(1)))) {
    menuPending = 1;
    // The menu waits until the running step is over: with 0.3 left and a frame of 0.016 the delay
    // is 0.284. The lower limit of 0.01 matters for a standing leader, because UpdateMenuRequest
    // takes a delay of 0 as no request.
    menuDelay = std::max(0.01, WalkTime(leader) - step);
    return;
  }

  // Must stay alive to the end of the function: the key direction and the projection of the leader
  // both read the device's view.
  const FieldViewScope fieldView(*this);
  int cursorKind = kDungeonCursorKind;
  bool mouseUsed = IsMouseMovingXY();
  for (int b = 0; b <= 4; ++b) mouseUsed = mouseUsed || MouseDown(b);
  if (mouseUsed) cursorKind = kArrowCursorKind;

  D3DXVECTOR3 v(0, 0, 0);
  float cx = 0, cy = 0;
  // A held left button leads only while the main window has the mouse capture. It goes before keys
  // and pad, which are read when this condition fails.
  if (MouseDown(0) && g_mainWindow && GetCapture() == g_mainWindow && CursorInBackBuffer(&cx, &cy)) {
    const D3DXVECTOR3 at(leader->position[0], leader->position[1], leader->position[2]);
    D3DXVECTOR3 ground;
    ScreenDirectionOnGround(&ground, &at, cx, cy);
    v = D3DXVECTOR3(ground.x, 0, ground.z);
  } else if (KeyPadVector(field, &v)) {
    cursorKind = 0;
  }

  const double walking = WalkTime(leader);
  const double speedFactor = GlobalTimeSpeed();
  // Accepting a step that ends within this frame, not just one that has ended, lets steps follow
  // each other without a standing frame between them.
  if (walking <= step) {
    const std::int32_t kind = GetCellKind(leader->cell[0], leader->cell[1]);
    // On kind 5 the slide goes on and replaces the player's direction. When it cannot go on, the
    // player's own direction stays in v, so he can walk off.
    if (kind == 5) {
      float slide[3];
      if (leader->CanContinue(slide))
        v = D3DXVECTOR3(slide[0], slide[1], slide[2]);
      else
        blocked = 1;
    } else if (IsMovingFloor(kind) && speedFactor > 0) {
      // Both tables are indexed by kind − 6 and must agree: kind 9 has direction 2 and vector (1,
      // 0, 0), which the angle below turns into a quarter turn from +z.
      static constexpr std::int32_t kCarry[4] = {0, 4, 6, 2};
      static constexpr float kCarryVector[4][3] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
      if (leader->IsStepFree(kCarry[kind - 6])) {
        const float* c = kCarryVector[kind - 6];
        v = D3DXVECTOR3(c[0], c[1], c[2]);
      } else {
        blocked = 1;
      }
    }
  }

  if (D3DXVec3Length(&v) > 0) {
    const std::int32_t d = AngleToDirection(std::atan2(v.x, v.z));
    std::int32_t m = -1;
    if (walking <= step) {
      double s = 1.0, u = 1.0;
      // Only a standing leader sets off the event ahead. In a chain of steps the time left is
      // above 0, so he tries to walk on first.
      if (walking == 0 && CheckFacingEvent(d)) {
        result = 1;
        wait = std::max(wait, kEventWait);
      } else {
        // This has to come before TestMove, which would otherwise meet the block still on its
        // cell.
        if (TryPushBlock(d)) u = kPushSpeed;
        std::int32_t dx, dy;
        DirectionDelta(d, &dx, &dy);
        // TestMove hands back the direction taken in m, and the step, its length and the turn all
        // follow m rather than d. On failure m returns to −1, so the leader still turns towards d.
        if (!leader->TestMove(dx, dy, &m)) {
          m = -1;
          blocked = 1;
        } else {
          // Read before Step, because afterwards the leader's cell is the one he enters. Leaving a
          // slide or a running moving floor marks the step as sliding, which suppresses turning
          // and poison.
          const std::int32_t leaving = GetCellKind(leader->cell[0], leader->cell[1]);
          leader->sliding = (leaving == 5 || (IsMovingFloor(leaving) && speedFactor > 0)) ? 1 : 0;
          leader->Step(m, u);
          blocked = 0;
          if (IsDiagonalDirection(m)) s = 1.41421356;
          u *= leader->WalkSpeed();
          bool found = false;
          // An event goes before an encounter, and its step is not counted. The second check runs
          // only if the first finds nothing, so params hold a single unit's values.
          if (CheckStepEvent() || CheckEnterEvent(m)) {
            result = 1;
            found = true;
          } else if (encountEnable && !DunDebugNoEncount) {
            const std::int32_t entered = GetCellKind(leader->cell[0], leader->cell[1]);
            // Only cells of kinds 2 to 4 count towards an encounter. A diagonal step adds 1.414
            // instead of 1, in keeping with its longer way.
            if (entered >= 2 && entered <= 4) {
              encountSteps += s;
              if (CheckEncount()) {
                result = 2;
                found = true;
              }
            }
          }
          // Waits for at least the step's own duration: at speed 10 a straight step takes 5 / 10 =
          // 0.5, a diagonal one about 0.71, and a straight push at half speed 1.0.
          if (found) wait = std::max(wait, s * kCellLength / u);
          if (gamedata::IsAnyPlayerPoisoned() && result == 0 && !leader->sliding)
            poisonSteps.push_back(s * kCellLength / u);
        }
      }
    }
    if (!leader->sliding) {
      const double turn = TurnTime(leader->ModelKind());
      // A step turns him its own way. Without one he turns towards the wanted direction, for
      // example to face the unit whose event was just found; input in the middle of a step turns
      // nothing.
      if (m != -1)
        leader->TurnToDirection(m, turn);
      else if (walking <= step)
        leader->TurnToDirection(d, turn);
    }
  } else if (IsMouseMovingXY() && walking == 0 && g_d3dApp && CursorInBackBuffer(&cx, &cy)) {
    // The leader faces the mouse cursor.
    const D3DXVECTOR3 at(leader->position[0], leader->position[1], leader->position[2]);
    D3DXVECTOR3 projected;
    D3DXVec3Project(&projected, &at, &g_d3dApp->viewport, &g_d3dApp->projection, &g_d3dApp->view, nullptr);
    // Screen y grows downwards, so a cursor straight above the leader gives −π/2, and the added
    // quarter turn makes that angle 0; a cursor to his right gives π/2.
    leader->TurnTo(std::atan2(cy - projected.y, cx - projected.x) + 1.5707964f, kFaceMouseTime);
  }
  SetCursorKind(cursorKind);
}

// Counts down the delay set by UpdateWalk and reports result 6 once, when it reaches 0.
// menuPending stays set through that call and is cleared by the next one that finds no menu window
// open; while one is open nothing changes here.
void CDunMain::UpdateMenuRequest(double step) {
  if (MenuWindowCount() > 0) return;
  if (menuDelay <= 0) {
    menuPending = 0;
    return;
  }
  menuDelay = std::max(0.0, menuDelay - step);
  if (menuDelay == 0) {
    velmora::sound::play("se002", 1.0f, 0.0f);
    result = 6;
  }
}
