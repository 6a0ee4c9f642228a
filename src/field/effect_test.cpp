/*
 * Runs an interactive field scene: a map with mirrored copies, one character and a following
 * camera, plus a way to launch effects by typed number. Create builds the objects and lets them
 * settle; afterwards each Update reads one input snapshot, runs Control only while the process is
 * on top, updates the objects and then places the camera. Control turns the snapshot into leaving,
 * camera, walking, jumping and motion, in that order, with early returns that skip later stages.
 * The selected motion and test mode live in one global state outside the scene object, while the
 * camera angles and distance live in the shared g_FieldMapInfo.camera record.
 */
#include "field/effect_test.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/cursor.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/input/di_application.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/view.h"
#include "core/window_host.h"
#include "core/window_procedure.h"
#include "field/camera_object.h"
#include "field/field_map.h"
#include "field/field_map_info.h"
#include "field/field_map_object.h"
#include "field/field_model.h"
#include "field/model_object.h"
#include "field/object_list.h"
#include "field/scene_direction.h"
#include "field/sprite_object.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/effect_environment.h"
#include "framework/effect/sound_cue.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "platform/input/key_codes.h"
#include "script/script_vars.h"

namespace brosselt {

namespace {

// Longest step the scene takes, applied after the Ctrl speed-up: a 1/60 step becomes 4/60 and
// passes, a 1/30 step becomes 4/30 and is cut to 1/12.
constexpr double kMaxStep = 1.0 / 12.0;
constexpr float kViewHeight = 2.6666667f;
constexpr float kDegree = 0.017453292f;
constexpr const char* kProcessName = "EffTest";

bool LiveIsTop() { return IsTopProcess(kProcessName); }

// Shift+digit: DIK_1 ... DIK_9, DIK_0 give motions 1 ... 10.
int DigitMotion(const EffTestInput& in) {
  // Relies on the scan codes of 1 to 9 and 0 being consecutive. If two digits go down in the same
  // frame, the lower motion number wins.
  for (int i = 0; i < 10; ++i)
    if (in.keyDown[DIK_1 + i]) return i + 1;
  return 0;
}

}  // namespace

// Lives as long as the program, so a selected looping motion and test mode carry over when a scene
// is released and another is created.
EffTestGlobals& EffTestState() {
  static EffTestGlobals state;
  return state;
}

// Returned by reference because callers set and clear the slot through it. The process also keeps
// its address and nulls it on destruction, if it still points to that process.
CEffTestProc*& EffTestProcess() {
  static CEffTestProc* process = nullptr;
  return process;
}

const char* EffTestMotionName(int motion) {
  static const char* const kNames[] = {"ATTACK0_%d", "ATTACK10_%d", "CAST0_%d", "CAST1_%d", "DAMAGE_%d",
                                       "DEFENSE_%d", "JUMP0_%d",    "JUMP1_%d", "FAINT_%d",  "BASIC_%d"};
  // The range check keeps 0 (no motion) and stray numbers from indexing outside the table; they
  // give an empty name.
  return motion >= 1 && motion <= 10 ? kNames[motion - 1] : "";
}

bool EffTestHiddenWordAllowed() {
#ifdef VOSTREL_DEVELOPER_BUILD
  return true;
#else
  return g_Settings.DeveloperOverlay != 0;
#endif
}

// Builds the snapshot by comparing the present device state with the previous one, so "down" and
// "up" flags hold for a single frame. Without an input object the defaults come back: nothing
// pressed and a pad threshold of 500.
EffTestInput ReadEffTestInput() {
  EffTestInput in;
  DIApplication* di = g_diApp;
  if (!di) return in;
  for (int k = 0; k < 256; ++k) {
    // DirectInput marks a held key or button by the high bit of its byte.
    in.key[k] = (di->keys[k] & 0x80) != 0;
    in.keyDown[k] = in.key[k] && !(di->prevKeys[k] & 0x80);
  }
  for (int b = 0; b < 3; ++b) {
    const bool now = (di->mouse.buttons[b] & 0x80) != 0;
    const bool before = (di->prevMouse.buttons[b] & 0x80) != 0;
    in.mouse[b] = now;
    in.mouseDown[b] = now && !before;
    in.mouseUp[b] = !now && before;
  }
  in.wheel = di->mouse.wheel;
  in.padPresent = di->pad != nullptr;
  if (in.padPresent) {
    const DIJOYSTATE2& js = di->padState.js;
    in.padX = js.lX;
    in.padY = js.lY;
    in.prevPadY = di->prevPadState.js.lY;
    for (int b = 0; b < 128; ++b) {
      const bool now = (js.rgbButtons[b] & 0x80) != 0;
      // Covers all 128 buttons, since the idle test in Control must notice any of them; only the
      // first four are kept one by one.
      in.anyPadButton = in.anyPadButton || now;
      if (b < 4) {
        in.padButton[b] = now;
        in.padButtonDown[b] = now && !(di->prevPadState.js.rgbButtons[b] & 0x80);
      }
    }
  }
  in.padThreshold = di->axisThreshold;
  in.cursor = GetCursorPlatform().PointerPosition();
  const RECT view = CurrentView().rect;
  in.cursorInClient = in.cursor.x >= 0 && in.cursor.y >= 0 && in.cursor.x < view.right && in.cursor.y < view.bottom;
  return in;
}

// The outline callbacks capture nothing and look the process up on each call, so after this object
// is gone they answer false and an empty list instead of reaching into freed memory.
CEffTest::CEffTest() : CGameMain(kProcessName), isTop(LiveIsTop) {
  g_outlineSource.enabled = [] {
    CEffTestProc* p = EffTestProcess();
    return p && p->mode && p->mode->outlineSwitch;
  };
  g_outlineSource.rectangles = [] {
    CEffTestProc* p = EffTestProcess();
    return p && p->mode ? p->mode->outlines : std::vector<RECT>{};
  };
}

// Empties the global collections before dropping the members' own references to the camera,
// character and field.
CEffTest::~CEffTest() {
  ClearObjects();
  ClearSceneDirections();
  ResetEffects();
  outlines.clear();
  camera.reset();
  character.reset();
  field.reset();
}

// Also false when there is no character, because the cast of a null pointer gives null.
bool CEffTest::IsSprite() const { return dynamic_cast<CSpriteObj*>(character.get()) != nullptr; }

void CEffTest::StartLoop(const char* sprite, const char* model) {
  if (character) character->SetAnime(IsSprite() ? sprite : model, true, 0.0);
}

// Loads what it can and reports only at the end: a missing field or character still leaves the
// camera and the other objects in place, and the caller gets false.
bool CEffTest::Create(const char* fieldName, const char* characterName) {
  // 1. The field and its mirrored copies on either side.
  auto map = std::make_shared<CEffFieldObj>();
  LoadFieldEnvironment(fieldName);
  if (map->Load(fieldName)) {
    AddObject(map);
    map->id = kFieldId;
    for (float x : {70.0f, -70.0f}) {
      D3DXMATRIX mirror, move;
      D3DXMatrixScaling(&mirror, -1.0f, 1.0f, 1.0f);
      D3DXMatrixTranslation(&move, x, 0.0f, 0.0f);
      // With row vectors the mirror acts first and the move second. For a move of 70, a point at x
      // = 10 goes to -10 and then to 60; the opposite order would put it at -80.
      const D3DXMATRIX placement = mirror * move;
      if (auto added = map->AddMap(fieldName, placement); added && added->model)
        added->model->flags |= CModel::kMirrored;
    }
    field = map;
  }
  // 2. The character: a sprite when its sprite file exists, else a model.
  const char* spritePath = characterName ? GetResourcePath(11, characterName) : nullptr;
  std::shared_ptr<CObject> body;
  if (spritePath && *spritePath && LocateFile(spritePath, nullptr, nullptr))
    body = std::make_shared<CSpriteObj>();
  else
    body = std::make_shared<CModelObj>();
  if (body->Load(characterName)) {
    AddObject(body);
    character = body;
    const bool sprite = IsSprite();
    body->id = kCharacterId;
    body->definition.directionMode = sprite ? 4 : 0;
    body->definition.halfWidth = sprite ? 2.0f : 1.0f;
    body->definition.headHeight = 8.0f;
    body->SetPos(0.0f, 2.0f, 0.0f);
    body->SetScale(2.0f, 2.0f, 2.0f);
    body->SetDirID(sprite ? 4 : 2);
    StartLoop("STAND_%d", "STAND");
  }
  // 3. The camera on the character.
  camera = std::make_shared<CCameraObj>();
  AddObject(camera);
  camera->id = kCameraId;
  // The lock must name the id given to the character above, as Update follows the character only
  // when the locked id resolves to it.
  camera->SetLock(kCharacterId);
  // 4. The scene settles before it is shown.
  for (int i = 0; i < 30; ++i) Update(1.0 / 30.0);
  if (!field || !character) {
    LogPrint("error: is not 3d-data. %d %d", field ? 1 : 0, character ? 1 : 0);
    return false;
  }
  return true;
}

void CEffTest::Update(double dt) {
  // Sampled before Control, which may hand the top place to the script; the second query near the
  // end of this method detects that change.
  const bool top = isTop && isTop();
  const EffTestInput in = readInput();
  const bool ctrl = in.key[DIK_LCONTROL] || in.key[DIK_RCONTROL] || in.padButton[3];
  if (ctrl) dt *= 4.0;
  dt = std::min(dt, kMaxStep);
  if (top) Control(dt, in);
  const auto objects = Objects();
  for (const auto& o : objects) {
    // The camera is left out here and handled below, so that it sees the position the character
    // has reached in this step.
    if (o->definition.kind == CCameraObj::kKind) continue;
    o->Update(o == character ? dt * characterSpeed : dt);
  }
  if ((in.key[DIK_LSHIFT] || in.key[DIK_RSHIFT]) && in.keyDown[DIK_H]) outlineSwitch = !outlineSwitch;
  if (camera) {
    // A scene direction on the camera takes precedence: the camera then advances by its own Update
    // and the follow code leaves the shared record's target alone.
    if (FindSceneDirection(camera.get()) != nullptr) {
      camera->SetViewOffset(0.0f, kViewHeight, 0.0f);
      camera->Update(dt);
    } else if (character && FindObject(camera->GetLock()) == character.get()) {
      const D3DXVECTOR3& p = character->GetPos();
      g_FieldMapInfo.camera.targetX = p.x;
      // Heights up to 9 leave the view still, so a single jump from the ground does not move it.
      // At p.y = 12 the target height is 3 + 2.667 = 5.667.
      g_FieldMapInfo.camera.targetY = std::max(0.0f, p.y - 9.0f) + kViewHeight;
      g_FieldMapInfo.camera.targetZ = p.z;
      camera->TakeFieldCamera();
    }
  }
  // Stops at exactly 0, which Control depends on: it compares the timer with 0.0 to allow walking
  // and a new motion.
  motionTimer = std::max(0.0, motionTimer - dt);
  // On losing the top place, the recorded position is cleared and control is held back until all
  // watched input is released, so the press that left the scene does not act again on return.
  if (top && !(isTop && isTop())) {
    recordedCursor = {-1, -1};
    waitForRelease = true;
  }
  // Comes last, when neither the object loop nor the camera step is still using the list.
  SweepRemovedObjects();
}

// Handles one frame of input. The stages depend on their order: the cameras run before walking
// because a moved camera suppresses it, and the jump runs before the motion choice because that
// reads jumpCount and jumpTime.
void CEffTest::Control(double dt, const EffTestInput& in) {
  const bool shift = in.key[DIK_LSHIFT] || in.key[DIK_RSHIFT];
  const bool ctrl = in.key[DIK_LCONTROL] || in.key[DIK_RCONTROL] || in.padButton[3];
  // 1. Idle input, and the wait for everything to be released.
  static constexpr BYTE kWatched[] = {DIK_LSHIFT,  DIK_RSHIFT,  DIK_LMENU,   DIK_RMENU,  DIK_UP,      DIK_DOWN,
                                      DIK_LEFT,    DIK_RIGHT,   DIK_RETURN,  DIK_ESCAPE, DIK_SPACE,   DIK_NUMPAD1,
                                      DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD4, DIK_NUMPAD5, DIK_NUMPAD6, DIK_NUMPAD7,
                                      DIK_NUMPAD8, DIK_NUMPAD9, DIK_NUMPADENTER};
  bool idle = !in.mouse[0] && !in.mouse[1] && !in.mouse[2] && in.wheel == 0;
  for (BYTE k : kWatched) idle = idle && !in.key[k];
  if (in.padPresent) idle = idle && std::abs(in.padX) <= 500 && std::abs(in.padY) <= 500 && !in.anyPadButton;
  // Stored before the early return, so the flag stays current even while waiting for release.
  inputIdle = idle;
  if (waitForRelease) {
    if (!idle) return;
    waitForRelease = false;
  }
  // 2. The leave button's position.
  if (in.mouseDown[1] || in.keyDown[DIK_ESCAPE] || in.padButtonDown[2]) recordedCursor = in.cursor;
  // 3. Leaving.
  if (in.mouseUp[1] || in.keyDown[DIK_ESCAPE] || in.padButtonDown[2]) {
    // The right button records its position on press and leaves on release, so a drag that turns
    // the camera does not leave: pressed at (100, 100), a release at (102, 99) leaves and one at
    // (103, 100) does not. Escape and the pad button record and compare in the same frame, so
    // their distance is 0.
    if (!in.mouse[0] && std::abs(in.cursor.x - recordedCursor.x) <= 2 && std::abs(in.cursor.y - recordedCursor.y) <= 2) {
      BringProcessToTopByName("Script");
      SetScriptVar("Result", 1);
      PlaySoundCue("se001", 100, 0.0);
      LogPrint("EffTest: left");
    }
    StartLoop("STAND_%d", "STAND");
    // The rest of the step is skipped in this frame even when the cursor had moved too far to
    // leave.
    return;
  }
  // 4. The cursor.
  const bool mouseInUse = in.mouse[0] || in.mouse[1] || in.mouse[2] || in.wheel != 0;
  // A hidden cursor is left hidden here; Message brings it back on the next mouse movement.
  if (g_cursorKind == 2) {
    if (!mouseInUse) SetCursorKind(1);
  } else if (g_cursorKind != kCursorKindNone) {
    SetCursorKind(1);
  }
  // 5. Walking input.
  const long t = in.padThreshold;
  int x = 0;
  if (in.key[DIK_LEFT] || (in.padPresent && in.padX <= -t)) x = -1;
  else if (in.key[DIK_RIGHT] || (in.padPresent && in.padX >= t)) x = 1;
  // The stick jumps once per push: it must now be at or past the threshold and have been inside
  // both thresholds a frame ago. With 500, going from 0 to -600 jumps; staying at -600 does not.
  const bool jump = in.keyDown[DIK_UP] || (in.padPresent && in.padY <= -t && in.prevPadY > -t && in.prevPadY < t);
  const bool stick = in.padPresent && (std::abs(in.padX) > 500 || std::abs(in.padY) > 500);
  bool numpad = false;
  for (BYTE k : {DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD4, DIK_NUMPAD6, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9})
    numpad = numpad || in.key[k];
  if (!shift && !in.mouse[0] && (in.key[DIK_LEFT] || in.key[DIK_RIGHT] || in.key[DIK_UP] || in.key[DIK_DOWN] || numpad || stick))
    SetCursorKind(kCursorKindNone);
  // 6. The cameras.
  bool cameraMoved = false;
  // Holding Ctrl, which quadruples the step, stops both cameras. Otherwise both are called before
  // the results are joined, so mouse and keys can act in one frame.
  if (!ctrl) {
    const bool byMouse = MouseCamera(in, dt);
    const bool byKeys = KeyCamera(in, dt);
    if (byKeys) SetCursorKind(kCursorKindNone);
    cameraMoved = byMouse || byKeys;
  }
  // 7. Motions.
  EffTestGlobals& g = EffTestState();
  if (shift) {
    if (const int m = DigitMotion(in)) {
      g.motion = m;
      g.motionLoop = in.key[DIK_Z];
    }
  }
  // 8.-9. Walking.
  const bool moving = x != 0 && !cameraMoved;
  // Walking ends a looping motion, which would otherwise keep its priority in stage 11 with
  // nothing to finish it.
  if (moving && g.motion && g.motionLoop) g.motion = 0;
  // While a one-shot motion plays, the character neither walks nor turns, but the jump below still
  // advances.
  if (character && motionTimer == 0.0) {
    if (moving) {
      D3DXVECTOR3 p = character->GetPos();
      // 24 units a second at normal speed, so a 1/60 step moves 0.4 units.
      p.x += static_cast<float>(x * 24.0 * characterSpeed * dt);
      character->SetPos(p);
    }
    if (x != 0) character->SetDirID(x < 0 ? 6 : 2);
  }
  // 10. Jumping.
  if (character) {
    D3DXVECTOR3 p = character->GetPos();
    if (jumpCount != 0) {
      jumpTime += dt;
      const double h = jumpCount == 1 ? 9.0 : 12.0;
      // Rises along a square root for half a second, then falls along a parabola. A first jump
      // from 0 is at 4.5 after 0.125 seconds, at 9 after 0.5 and back at 0 after 1. The fall goes
      // on until height 0, not until jumpBase, so a jump begun in the air lands later.
      double y = jumpTime < 0.5 ? jumpBase + h * std::sqrt(2.0 * jumpTime)
                                : jumpBase + h * (1.0 - std::pow(2.0 * (jumpTime - 0.5), 2.0));
      if (y <= 0.0) {
        y = 0.0;
        jumpCount = 0;
      }
      p.y = static_cast<float>(y);
      character->SetPos(p);
    }
    if (jump) {
      ++jumpCount;
      jumpTime = 0.0;
      // Uses the height just computed for this frame, so a press in the air starts a new arc from
      // there: pressed at the 9-unit peak, the second jump reaches 9 + 12 = 21.
      jumpBase = p.y;
    }
  }
  // 11. The motion.
  if (character && motionTimer == 0.0) {
    const bool sprite = IsSprite();
    const char* name = nullptr;
    bool loop = true;
    // Priority runs from the selected motion through jumping and walking to standing.
    if (g.motion) {
      name = EffTestMotionName(g.motion);
      loop = g.motionLoop;
    } else if (jumpCount != 0) {
      name = jumpTime < 0.5 ? "JUMP_b" : "JUMP_d";
    } else if (moving) {
      name = sprite ? "RUN_%d" : "RUN";
    } else {
      name = sprite ? "STAND_%d" : "STAND";
    }
    character->SetAnime(name, loop, 0.0);
    if (g.motion && !loop) {
      char formatted[32];
      // The motion name serves as the format string, so each table entry must hold exactly one %d.
      // "ATTACK0_%d" becomes "ATTACK0_1", whose length then blocks walking and new motions.
      std::snprintf(formatted, sizeof formatted, name, 1);
      motionTimer = character->GetAnimeTime(formatted);
      // Cleared at once so the motion plays once; when the timer reaches 0, the choice falls back
      // to jumping, walking or standing.
      g.motion = 0;
    }
  }
  // 12. The hidden word.
  if (EffTestHiddenWordAllowed() && CheckTypedText("testmode")) {
    g.testMode = !g.testMode;
    GetWindowHost().PlaySoundEffect(g.testMode ? "se001" : "se002");
  }
  // Developer aid: in test mode Enter launches the effect whose number was typed last.
  if (g.testMode && in.keyDown[DIK_RETURN]) LaunchTypedEffect();
}

// Walks back from the end of the text over at most nine digits, which always fit an int. "ab2100"
// gives 2100, "12a" gives 0, and "1234567890" gives 234567890.
int TypedEffectNumber() {
  const std::string& typed = WindowProcState().typed_text;
  std::size_t from = typed.size();
  while (from > 0 && typed.size() - from < 9 && std::isdigit(static_cast<unsigned char>(typed[from - 1]))) --from;
  const int number = from < typed.size() ? std::atoi(typed.c_str() + from) : 0;
  // Must follow the conversion, because typed refers to the live text that this call clears.
  CheckTypedText(nullptr);
  return number;
}

EffectRequest TrialRequest(int number, const D3DXVECTOR3& at, float direction) {
  EffectRequest request;
  request.number = number;
  // The general case starts and ends at the character's feet; the table below replaces both points
  // for its numbers.
  request.position = request.target = at;
  request.direction = direction;
  request.scale = 1.0f;
  request.param1 = 1.0f;  // one second where the effect reads a life, delay or duration
  // Shots fly from above the walker to a point ahead of it; a few effects want their own sizes.
  struct Shaped {
    int number;
    float scale, param1, param2;
  };
  static constexpr Shaped kShaped[] = {
      {703, 1, 0.6f, 4}, {20472, 1, 0.6f, 2}, {706, 1, 0.5f, 0}, {2511, 10, 0, 0}, {1000, 1, 1, 0},
      {500, 1, 0, 0},    {502, 1, 0, 0},      {504, 1, 0, 0},    {505, 1, 0, 0},  // drains into the walker's air
  };
  for (const Shaped& s : kShaped)
    if (s.number == number) {
      // The direction must be +1 or -1, as it scales the reach. For 703 at (10, 0, 0) facing -1,
      // the shot goes from (10, 4, 0) to (-20, 2, 0).
      request.position = at + D3DXVECTOR3(0, 4, 0);
      request.target = at + D3DXVECTOR3(30 * direction, 2, 0);
      request.scale = s.scale;
      request.param1 = s.param1;
      request.param2 = s.param2;
    }
  // A rising column plays only for a param1 of 0 (the rainbow one one unit high, with its
  // aura); the strong revival bursts into eight sparkle pairs.
  if ((number >= 2100 && number <= 2105) || number == 13772 || number == 2500) {
    request.param1 = 0;
    request.param2 = 1;
  }
  if (number == 2002) request.param1 = 8;
  return request;
}

void CEffTest::LaunchTypedEffect() {
  // Read before the character check, so the typed digits are used up even when nothing can be
  // launched.
  const int number = TypedEffectNumber();
  if (number <= 0 || !character) return;
  const EffectRequest request = TrialRequest(number, character->GetPos(), character->GetDirID() == 6 ? -1.0f : 1.0f);
  // An effect handed back to its caller is given to the effect table, which the scene runs.
  CEffect* effect = CreateEffect(request);
  if (effect && !(effect->flags & CEffect::kEntered)) effect->Register(1);
  LogPrint("EffTest: effect %d", number);
}

// Applies dragging and wheel zoom to the shared camera record and tells whether it changed.
// Control then withholds walking for that frame, which includes frames where only a pending zoom
// is still running out.
bool CEffTest::MouseCamera(const EffTestInput& in, double dt) {
  SFieldCamera& c = g_FieldMapInfo.camera;
  const SFieldCamera before = c;
  const bool shift = in.key[DIK_LSHIFT] || in.key[DIK_RSHIFT];
  if (!dragging && (in.mouseDown[0] || in.mouseDown[1] || in.mouseDown[2]) && in.cursorInClient) {
    dragging = true;
    // Makes the first movement of a drag zero, so the view does not jump from an older cursor
    // position. A drag must begin in the client area but may go on outside it.
    lastCursor = in.cursor;
  }
  if (dragging) {
    const long dx = in.cursor.x - lastCursor.x, dy = in.cursor.y - lastCursor.y;
    lastCursor = in.cursor;
    if (shift && in.mouse[1] && !in.mouse[0]) {
      // A quarter degree of yaw and an eighth of pitch per pixel: 40 pixels turn 10 degrees
      // sideways or 5 up and down.
      c.yaw += static_cast<float>(dx) * 0.25f * kDegree;
      c.pitch += static_cast<float>(dy) * 0.125f * kDegree;
    }
    if (in.mouse[2] || (in.mouse[0] && in.mouse[1])) c.distance += static_cast<float>(dy) * 64.0f * kDegree;
    if (in.mouseUp[1] || (!in.mouse[0] && !in.mouse[1] && !in.mouse[2])) dragging = false;
  }
  // Only the sign of the wheel counts: 5 units closer or farther per frame with wheel movement,
  // added to what is still pending.
  if (in.wheel != 0) pendingZoom += in.wheel < 0 ? 5.0f : -5.0f;
  if (pendingZoom != 0.0f) {
    const float flow = static_cast<float>(100.0 * dt);
    // Pays out the zoom at 100 units a second, about 1.67 units in a 1/60 step, and takes the
    // whole remainder at the end so that pendingZoom reaches exactly 0.
    const float part = std::abs(pendingZoom) <= flow ? pendingZoom : std::copysign(flow, pendingZoom);
    c.distance += part;
    pendingZoom -= part;
  }
  return std::memcmp(&before, &c, sizeof c) != 0;
}

// Acts only with Shift held. Two opposite keys cancel in the record but still count as moved, so
// walking stays suppressed.
bool CEffTest::KeyCamera(const EffTestInput& in, double dt) {
  if (!(in.key[DIK_LSHIFT] || in.key[DIK_RSHIFT])) return false;
  SFieldCamera& c = g_FieldMapInfo.camera;
  const float s = static_cast<float>(dt);
  bool moved = false;
  auto turn = [&](bool held, float& value, float rate) {
    if (!held) return;
    value += rate * s;
    moved = true;
  };
  // The pitch rate is 25 degrees a second, in radians.
  turn(in.key[DIK_UP], c.pitch, 0.43633232f);
  turn(in.key[DIK_DOWN], c.pitch, -0.43633232f);
  turn(in.key[DIK_LEFT], c.yaw, 90.0f * kDegree);
  turn(in.key[DIK_RIGHT], c.yaw, -90.0f * kDegree);
  turn(in.key[DIK_PRIOR], c.distance, -100.0f);
  turn(in.key[DIK_NEXT], c.distance, 100.0f);
  return moved;
}

void CEffTest::Draw() {
  IDirect3DDevice9* d = g_d3dApp ? g_d3dApp->device : nullptr;
  D3D_SetRenderTarget(nullptr);
  if (d) d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  if (field) {
    const RECT view = CurrentView().rect;
    field->RenderScene(&view, nullptr);
  }
}

LRESULT CEffTest::Message(UINT message, WPARAM, LPARAM) {
  // Only the top process restores the cursor that walking or the camera keys have hidden.
  if (message == WM_MOUSEMOVE && isTop && isTop() && g_cursorKind == kCursorKindNone) SetCursorKind(1);
  return 1;
}

}  // namespace brosselt
