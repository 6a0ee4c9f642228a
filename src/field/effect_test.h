// The effect test: a small interactive field scene that scripts open as the process "EffTest".
// A field map (with a mirrored copy on each side), a test character (a sprite or an X-file
// model) and a camera that follows it. The user walks and jumps the character, plays its
// motions one by one, turns and zooms the camera, and leaves with a right click, Escape or pad
// button 2, which sets the script variable "Result" to 1 and puts the script back on top.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/process.h"
#include "framework/effect/effect_dispatcher.h"
#include "platform/gpu/d3dx_math.h"
#include "platform/win_types.h"

namespace brosselt {

class CObject;
class CCameraObj;
class CEffFieldObj;

class CGameMain {
 public:
  explicit CGameMain(std::string name) : name_(std::move(name)) {}
  virtual ~CGameMain() = default;
  virtual void OnActivate() {}
  virtual void Update(double dt) = 0;
  virtual void Draw() = 0;
  virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) { return 1; }
  virtual void OnUnwind() {}
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// What the control step reads of the devices this frame; the live one comes from the input
// object, tests give their own.
struct EffTestInput {
  bool key[256] = {};
  bool keyDown[256] = {};  // went down in this frame
  bool mouse[3] = {};      // left, right, middle held
  bool mouseDown[3] = {};
  bool mouseUp[3] = {};
  long wheel = 0;
  bool padPresent = false;
  long padX = 0, padY = 0, prevPadY = 0;
  bool padButton[4] = {};
  bool padButtonDown[4] = {};
  bool anyPadButton = false;
  long padThreshold = 500;
  POINT cursor{0, 0};     // client position
  bool cursorInClient = true;
};
EffTestInput ReadEffTestInput();

class CEffTest : public CGameMain {
 public:
  static constexpr std::int32_t kFieldId = -1;
  static constexpr std::int32_t kCharacterId = -10;
  static constexpr std::int32_t kCameraId = -20;

  CEffTest();
  ~CEffTest() override;

  // The scene: the field f (with its environment) and the character c; false when either
  // cannot be loaded.
  bool Create(const char* field, const char* character);
  void Update(double dt) override;
  void Draw() override;
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The control step and the character's jump, given the input (tests call them directly).
  void Control(double dt, const EffTestInput& in);
  // In test mode: launches the effect of the number typed last at the character (developers
  // try the effect library's numbers on the scene).
  void LaunchTypedEffect();
  // Whether the process is on top: tests set it.
  bool (*isTop)() = nullptr;
  EffTestInput (*readInput)() = ReadEffTestInput;

  bool dragging = false;
  POINT lastCursor{0, 0};
  float pendingZoom = 0.0f;
  POINT recordedCursor{-1, -1};
  bool inputIdle = false;
  bool waitForRelease = false;
  double motionTimer = 0.0;
  std::shared_ptr<CEffFieldObj> field;
  std::shared_ptr<CObject> character;
  double characterSpeed = 1.0;
  std::int32_t jumpCount = 0;
  double jumpTime = 0.0;
  float jumpBase = 0.0f;
  std::shared_ptr<CCameraObj> camera;
  std::vector<RECT> outlines;  // nothing of the system adds to it
  bool outlineSwitch = false;

 private:
  bool IsSprite() const;
  void StartLoop(const char* sprite, const char* model);
  bool MouseCamera(const EffTestInput& in, double dt);
  bool KeyCamera(const EffTestInput& in, double dt);
};

// The global state of the mode: the selected motion (0 none, 1 to 10), its loop flag and
// the test-mode flag typed in as a hidden word.
struct EffTestGlobals {
  int motion = 0;
  bool motionLoop = false;
  bool testMode = false;
};
EffTestGlobals& EffTestState();
// The number at the end of the typed text (at most nine digits; 0 for none); the typed text
// is cleared.
int TypedEffectNumber();
// The motion names of Shift+1 ... Shift+0 (1 to 10).
const char* EffTestMotionName(int motion);
// The hidden word works only in developer builds or with the developer setting on.
bool EffTestHiddenWordAllowed();
// The request of a typed effect number at the character (facing +1 or -1): at its feet with a
// one-second parameter; shots, the catastrophe and the combo fly from above it to a point 30
// units ahead, with their own sizes; the status changes get the values that make them play.
// Each launch is logged ("EffTest: effect N").
EffectRequest TrialRequest(int number, const D3DXVECTOR3& at, float direction);

template <class T>
class CGameProc : public CProcess {
 public:
  CGameProc(const char* name, CGameProc** slot) : CProcess(name), slot_(slot) {}
  ~CGameProc() override {
    if (slot_ && *slot_ == this) *slot_ = nullptr;
  }
  bool Update(double step) override {
    if (mode) mode->Update(step);
    return true;
  }
  int Draw() override {
    if (mode) mode->Draw();
    return 1;
  }
  LRESULT OnWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (!mode) return 1;
    if (message == WM_ACTIVATE && (wParam & 0xFFFF) != 0) mode->OnActivate();
    mode->Message(message, wParam, lParam);
    return 1;
  }
  void OnUnwind() override {
    if (mode) mode->OnUnwind();
  }
  std::shared_ptr<T> mode;

 private:
  CGameProc** slot_;
};

using CEffTestProc = CGameProc<CEffTest>;
// The one effect test process (null when none).
CEffTestProc*& EffTestProcess();

}  // namespace brosselt
