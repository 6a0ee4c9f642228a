#include "scenario/click_selection.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/cursor.h"
#include "core/frame_tick.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/pointer_hint.h"
#include "core/settings.h"
#include "platform/input/key_codes.h"
#include "platform/messages.h"
#include "scenario/backlog.h"
#include "scenario/enter_cursor.h"
#include "scenario/interface_sound.h"
#include "scenario/message_window.h"
#include "scenario/reader_keys.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_items.h"
#include "scenario/snapshots.h"
#include "scenario/scenario_state.h"
#include "scenario/script_state.h"
#include "script/script_vars.h"

namespace {

constexpr int kClickSelectionFunctionCancel = 5;

struct ClickSelection {
  std::vector<SelectionTarget> targets;
  bool active = false;
  bool cancellable = false;
  int hovered = -1;
  ClickTargetItems* items = ScenarioClickTargets();
  // Pad key emulation.
  int lastKey = 0;
  double countdown = 0.0;
  bool firstPress = false;
  // Keys already held when the selection started: the press that ended the previous wait
  // (a message box closed by Escape) acts once, so its late key message is not taken again.
  std::vector<int> heldAtStart;
};

ClickSelection& State() {
  static ClickSelection state;
  return state;
}

const std::string* Animation(const SelectionTarget& t, int key) {
  auto it = t.animations.find(key);
  return it == t.animations.end() ? nullptr : &it->second;
}

bool HasSprite(const std::string& name) { return State().items && State().items->HasSprite(name); }
bool HasLayer(const std::string& name, POINT* centre = nullptr, SIZE* half = nullptr) {
  POINT c{};
  SIZE h{};
  return State().items && State().items->LayerRect(name, centre ? centre : &c, half ? half : &h);
}

// A target's position: its sprite's, else its layer's centre.
bool TargetPosition(const SelectionTarget& t, POINT* at) {
  if (HasSprite(t.item)) {
    *at = State().items->SpritePosition(t.item);
    return true;
  }
  return HasLayer(t.item, at);
}

// Where the pointer goes to hover a sprite: its position when the sprite is drawn over it,
// else the middle of what was drawn. A sprite's position is only its anchor: a picture drawn
// above or beside it (the star's mark hangs above its own) would leave the pointer beside the
// picture, where the hover test by the drawn bounds misses it and Return then picks nothing.
POINT PointOnSprite(const std::string& name) {
  ClickTargetItems* items = State().items;
  const POINT at = items->SpritePosition(name);
  const RECT r = items->SpriteBounds(name);
  if (r.left >= r.right || r.top >= r.bottom) return at;  // not drawn yet
  if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) return at;
  return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

// The point that hovers a target: a sprite's (above), a layer's centre.
bool PointOnTarget(const SelectionTarget& t, POINT* at) {
  if (HasSprite(t.item)) {
    *at = PointOnSprite(t.item);
    return true;
  }
  return HasLayer(t.item, at);
}

// The pointer shape follows the selection: the link shape while it waits, the normal
// one once it ended.
void SetScenarioCursorShape(int shape) {
  Scenario().cursorShape = shape;
  SetCursorKind(ScenarioCursorKind());
}

void EndSelection() {
  ClickSelection& s = State();
  const bool wasActive = s.active;
  s.targets.clear();
  s.active = false;
  s.cancellable = false;
  s.hovered = -1;
  s.heldAtStart.clear();
  if (wasActive || Scenario().cursorShape != 0) SetScenarioCursorShape(0);
}

// The keyboard key behind a key message the selection takes (0: none).
unsigned KeyboardKey(int virtualKey) {
  switch (virtualKey) {
    case VK_RETURN: return DIK_RETURN;
    case VK_ESCAPE: return DIK_ESCAPE;
    case VK_SPACE: return DIK_SPACE;
    case VK_LEFT: return DIK_LEFT;
    case VK_RIGHT: return DIK_RIGHT;
    case VK_UP: return DIK_UP;
    case VK_DOWN: return DIK_DOWN;
    default: return 0;
  }
}

// Moving the pointer makes the window see a mouse move there, which then hovers the target.
void WarpPointer(POINT client) {
  GetCursorPlatform().MovePointer(client);
  if (g_mainWindow)
    PostMessageA(g_mainWindow, WM_MOUSEMOVE, 0,
                 static_cast<LPARAM>((static_cast<DWORD>(client.y) & 0xFFFF) << 16 | (static_cast<DWORD>(client.x) & 0xFFFF)));
}

void MovePointerTo(POINT client) {
  WarpPointer(client);
  g_pointerMode = 2;
}

}  // namespace

void SetClickTargetItems(ClickTargetItems* items) { State().items = items; }
ClickTargetItems* GetClickTargetItems() { return State().items; }
const std::vector<SelectionTarget>& SelectionTargets() { return State().targets; }
bool ClickSelectionActive() { return State().active; }
bool ClickSelectionCancellable() { return State().cancellable; }
int HoveredTarget() { return State().hovered; }

void AddSelectionTarget(const char* item, int code, const char* const* animations) {
  ClickSelection& s = State();
  const std::string name = item ? item : "";
  if (!HasSprite(name)) {
    LogPrint("click selection: no sprite \"%s\"", name.c_str());
    return;
  }
  SelectionTarget t;
  t.item = name;
  t.code = code;
  for (int k = 0; k < 5 && animations[k] && *animations[k]; ++k) t.animations[k] = animations[k];
  s.active = false;
  s.cancellable = false;
  s.targets.push_back(t);
  const std::string* normal = Animation(t, 0);
  s.items->PlaySprite(name, normal ? *normal : std::string(), false, nullptr);
}

void StartClickSelection(bool cancellable, const char* cursorTarget) {
  ClickSelection& s = State();
  ScenarioState& scenario = Scenario();
  RequestSaveSnapshot(false);
  if (IsReplayActive()) {
    SelectionRecord record;
    int code = 0;
    if (NextReplayAnswer(&record))
      code = record.code, SetScriptVar("Code", code);
    else
      LogPrint("%s", "Script Loading Error. startlink");
    if (!(cancellable && code < 0)) s.targets.clear();
    s.active = false;
    s.cancellable = false;
    s.hovered = -1;
    return;
  }
  // Nothing could ever answer a selection with no target that the reader may not cancel: it
  // answers as a cancel at once (recorded, so that a replay's answers stay in step) and says so.
  if (s.targets.empty() && !cancellable) {
    SetScriptVar("Code", -1);
    RecordSelection(-1, -1);
    LogPrint("%s", "click selection: _startlink has no target to choose and may not be cancelled; it answers -1");
    return;
  }
  HideMessageWindows(false);
  SetEnterCursorVisible(false);
  ++scenario.selectionBusy;
  const std::string target = cursorTarget ? cursorTarget : "";
  if (g_Settings.CursorAutoMove && !target.empty() && s.items) {
    POINT at{};
    if (s.items->MoveTrackStart(target, &at))
      WarpPointer(at);
    else if (s.items->HasSprite(target))
      WarpPointer(PointOnSprite(target));
  }
  s.active = true;
  s.cancellable = cancellable;
  s.hovered = -1;
  s.heldAtStart.clear();
  for (int vk : {VK_RETURN, VK_ESCAPE, VK_SPACE, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
    if (KeyHeld(KeyboardKey(vk))) s.heldAtStart.push_back(vk);
  SetScenarioCursorShape(1);
  LogPrint("click selection: %d targets", static_cast<int>(s.targets.size()));
}

void HoverTargetGroup(int index) {
  ClickSelection& s = State();
  if (index < 0 || index >= static_cast<int>(s.targets.size())) return;
  const int code = s.targets[index].code;
  for (const SelectionTarget& t : s.targets) {
    if (t.code != code) continue;
    if (HasSprite(t.item)) {
      const std::string* start = Animation(t, 3);
      const std::string* hovered = Animation(t, 1);
      if (start) {
        const std::string name = t.item, loop = hovered ? *hovered : std::string();
        s.items->PlaySprite(name, *start, true, [name, loop] {
          if (State().items) State().items->PlaySprite(name, loop, false, nullptr);
        });
      } else if (hovered) {
        s.items->PlaySprite(t.item, *hovered, false, nullptr);
      }
    } else if (HasLayer(t.item)) {
      s.items->SetLayerEmphasis(t.item, 3.0);
    }
  }
  s.hovered = index;
}

void UnhoverTargetGroup() {
  ClickSelection& s = State();
  if (s.hovered < 0 || s.hovered >= static_cast<int>(s.targets.size())) {
    s.hovered = -1;
    return;
  }
  const int code = s.targets[s.hovered].code;
  for (const SelectionTarget& t : s.targets) {
    if (t.code != code) continue;
    if (HasSprite(t.item)) {
      const std::string* end = Animation(t, 4);
      const std::string* normal = Animation(t, 0);
      const std::string loop = normal ? *normal : std::string();
      if (end) {
        const std::string name = t.item;
        s.items->PlaySprite(name, *end, true, [name, loop] {
          if (State().items) State().items->PlaySprite(name, loop, false, nullptr);
        });
      } else {
        s.items->PlaySprite(t.item, loop, false, nullptr);
      }
    } else if (HasLayer(t.item)) {
      s.items->SetLayerEmphasis(t.item, 0.5);
    }
  }
  s.hovered = -1;
}

void ChooseTarget(int index) {
  ClickSelection& s = State();
  ScenarioState& scenario = Scenario();
  if (index < 0) {
    if (!s.cancellable) return;
    EndSelection();
    PlayInterfaceSound("se002");
    SetScriptVar("Code", index);
    if (!IsReplayActive()) RecordSelection(index, index);
    LogPrint("click selection: cancelled");
    return;
  }
  if (index >= static_cast<int>(s.targets.size())) return;
  const int chosen = s.targets[index].code;
  for (std::size_t i = 0; i < s.targets.size(); ++i) {
    const SelectionTarget& t = s.targets[i];
    if (HasSprite(t.item)) {
      s.items->ClearSpriteEndHook(t.item);
      const std::string* picked = Animation(t, 2);
      if (t.code == chosen && picked) {
        ++scenario.selectionBusy;
        s.items->PlaySprite(t.item, *picked, true, [] {
          --Scenario().selectionBusy;
          State().hovered = -1;
        });
      }
    } else if (HasLayer(t.item)) {
      s.items->SetLayerEmphasis(t.item, 0.5);
    }
    if (static_cast<int>(i) == index) SetScriptVar("Code", t.code);
  }
  s.targets.clear();
  --scenario.selectionBusy;
  s.active = false;
  s.cancellable = false;
  s.hovered = -1;
  ClearPointerMode();
  PlayInterfaceSound("se001");
  if (!IsReplayActive()) RecordSelection(index, GetScriptVar("Code"));
  LogPrint("click selection: target %d (code %d)", index, chosen);
}

void HoverAtPointer(POINT p) {
  ClickSelection& s = State();
  if (!s.active || IsBacklogOpen() || s.targets.empty() || !s.items) return;
  int best = -1;
  long long bestDistance = LLONG_MAX;
  for (std::size_t i = 0; i < s.targets.size(); ++i) {
    const SelectionTarget& t = s.targets[i];
    if (s.items->HasSprite(t.item)) {
      const RECT r = s.items->SpriteBounds(t.item);
      if (!(p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)) continue;
      const POINT at = s.items->SpritePosition(t.item);
      const long long dx = static_cast<long long>(p.x) - at.x, dy = static_cast<long long>(p.y) - at.y;
      const long long d = dx * dx + dy * dy;
      if (d < bestDistance) best = static_cast<int>(i), bestDistance = d;
    } else {
      POINT c{};
      SIZE h{};
      if (!s.items->LayerRect(t.item, &c, &h)) continue;
      if (p.x >= c.x - h.cx && p.x < c.x + h.cx && p.y >= c.y - h.cy && p.y < c.y + h.cy) best = static_cast<int>(i);
    }
  }
  if (best != s.hovered) {
    const bool otherGroup = s.hovered < 0 || best < 0 || s.targets[best].code != s.targets[s.hovered].code;
    if (otherGroup) {
      if (s.hovered >= 0) UnhoverTargetGroup();
      if (best >= 0) {
        HoverTargetGroup(best);
        g_pointerMode = 2;
      }
    }
    s.hovered = best;
  }
  const std::string mark = s.hovered >= 0 ? "_" + s.targets[s.hovered].item : std::string();
  for (const std::string& name : s.items->HoverMarks()) {
    if (!mark.empty() && name == mark)
      s.items->HideMark(name);
    else
      s.items->ReshowMark(name);
  }
}

void MoveHoverByKey(int key) {
  ClickSelection& s = State();
  if (!s.active || IsBacklogOpen() || s.targets.empty()) return;
  POINT reference{INT_MIN, INT_MIN};
  // Every hovered target serves as the reference, the first one too: the pointer hovering a
  // target lies where it is drawn, which can be far from the position the other targets are
  // measured by (a figure standing on its position), and a neighbour level with the target
  // would lie outside the key's cone from there.
  if (s.hovered >= 0 && s.hovered < static_cast<int>(s.targets.size()) && HasSprite(s.targets[s.hovered].item))
    reference = s.items->SpritePosition(s.targets[s.hovered].item);
  else if (FrameState().window_active)
    reference = GetCursorPlatform().PointerPosition();
  int winner = -1;
  long long bestCost = LLONG_MAX;
  for (std::size_t i = 0; i < s.targets.size(); ++i) {
    if (static_cast<int>(i) == s.hovered) continue;
    POINT at{};
    if (!TargetPosition(s.targets[i], &at)) continue;
    const long long dx = static_cast<long long>(at.x) - reference.x, dy = static_cast<long long>(at.y) - reference.y;
    const long long ax = std::llabs(dx), ay = std::llabs(dy);
    bool inCone = false;
    switch (key) {
      case VK_LEFT: inCone = dx < 0 && ax >= ay; break;
      case VK_RIGHT: inCone = dx > 0 && ax >= ay; break;
      case VK_UP: inCone = dy < 0 && ay >= ax; break;
      case VK_DOWN: inCone = dy > 0 && ay >= ax; break;
      default: return;
    }
    if (!inCone || ax + ay >= bestCost) continue;
    bestCost = ax + ay;
    winner = static_cast<int>(i);
  }
  // The winner is found by the targets' positions; the pointer goes where the winner is hit,
  // so that the mouse move the pointer makes hovers it.
  POINT onWinner{};
  if (winner >= 0 && PointOnTarget(s.targets[static_cast<std::size_t>(winner)], &onWinner)) MovePointerTo(onWinner);
}

bool ClickSelectionKey(int key) {
  ClickSelection& s = State();
  if (!s.active || IsBacklogOpen()) return false;
  if (std::find(s.heldAtStart.begin(), s.heldAtStart.end(), key) != s.heldAtStart.end()) return true;
  switch (key) {
    case VK_RETURN:
      if (s.hovered >= 0) ChooseTarget(s.hovered);  // nothing hovered: nothing chosen
      return true;
    case VK_ESCAPE:
    case VK_SPACE:
      if (!s.cancellable) return false;
      ChooseTarget(-1);
      --Scenario().selectionBusy;
      return true;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: MoveHoverByKey(key); return true;
    default: return false;
  }
}

void ClickSelectionButton(bool left) {
  ClickSelection& s = State();
  if (!s.active || IsBacklogOpen()) return;
  if (left) {
    if (s.hovered >= 0) ChooseTarget(s.hovered);
  } else if (s.cancellable) {
    ChooseTarget(-1);
    --Scenario().selectionBusy;
  }
}

void ForgetReleasedStartKeys() {
  auto& held = State().heldAtStart;
  held.erase(std::remove_if(held.begin(), held.end(), [](int vk) { return !KeyHeld(KeyboardKey(vk)); }), held.end());
}

int ScenarioCursorKind() { return Scenario().cursorShape != 0 ? 2 : 1; }

void EmulateKeysFromPad(double step) {
  ClickSelection& s = State();
  if (s.targets.empty()) return;
  int key = 0;
  if (PadButtonTriggered(0) || PadButtonTriggered(3))
    key = VK_RETURN;
  else if (FunctionPadTriggered(kClickSelectionFunctionCancel))
    key = VK_SPACE;
  else if (PadAxisBeyond(true, -90))
    key = VK_UP;
  else if (PadAxisBeyond(true, 90))
    key = VK_DOWN;
  else if (PadAxisBeyond(false, -90))
    key = VK_LEFT;
  else if (PadAxisBeyond(false, 90))
    key = VK_RIGHT;
  if (key != s.lastKey) {
    s.countdown = 0.0;
    s.firstPress = true;
    s.lastKey = key;
  } else {
    s.countdown = std::max(0.0, s.countdown - step);
  }
  if (s.countdown > 0.0 || key == 0) return;
  if (g_mainWindow) PostMessageA(g_mainWindow, WM_KEYDOWN, static_cast<WPARAM>(key), s.firstPress ? 0x4001 : 1);
  s.countdown = s.firstPress ? RepeatDelay() : RepeatInterval();
  s.firstPress = false;
}

bool IsClickSelectionTarget(const void* sprite) {
  if (!sprite) return false;
  for (const SelectionTarget& t : State().targets) {
    const ScenarioItem* item = FindScenarioItem(t.item.c_str());
    if (item && item->sprite == sprite) return true;
  }
  return false;
}

void ClearClickSelection() {
  EndSelection();
  ClickSelection& s = State();
  s.lastKey = 0;
  s.countdown = 0.0;
}
