// The message window's frame: its default geometry, the frame sprite "message" (animation
// "FRAME") whose anchor points move the cursor, name and text positions, and for the lower
// window the eight buttons made from the same sprite data.
#include <algorithm>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/view.h"
#include "graphics/d3d_plane.h"
#include "graphics/sprite/sprite.h"
#include "scenario/message_window.h"
#include "scenario/scenario_state.h"
#include "scenario/window_buttons.h"

namespace {

// -1 not looked up, 0 missing, 1 present.
int g_frameFileState = -1;

bool FrameFileExists() {
  if (g_frameFileState < 0) {
    g_frameFileState = LocateFile(GetResourcePath(11, "message"), nullptr, nullptr) ? 1 : 0;
    if (!g_frameFileState) LogPrint("message window: sprite \"message\" is not found; no frame and no buttons");
  }
  return g_frameFileState == 1;
}

void ReadAnchorPoints(MessageWindow& w, const ISprite& sprite) {
  if (!sprite.data) return;
  const SpritePointList list = sprite.data->PointList(sprite.pattern);
  const double m = CurrentView().scale;
  const int left = CurrentView().rect.left, b = w.originY, c = CellSize();
  for (int i = 0; i < list.count && i < 4; ++i) {
    const int x = static_cast<int>(list.points[i].x * m), y = static_cast<int>(list.points[i].y * m);
    switch (i) {
      case 0: w.anchor[0] = {left + x, b + y}; break;
      case 1: w.anchor[1] = {x, b + y - c / 2}; break;
      case 2: w.anchor[2] = {x, b + y}; break;
      case 3: w.anchor[3] = {left + x, b + y}; break;
    }
  }
}

}  // namespace

void ForgetMessageFrameFile() { g_frameFileState = -1; }

void PlaceWindowSprite(ISprite* sprite, int x, int y) {
  const double m = CurrentView().scale;
  sprite->offset[0] = static_cast<float>(x);
  sprite->offset[1] = static_cast<float>(y);
  sprite->offset[2] = 0.0f;
  sprite->scale[0] = sprite->scale[1] = sprite->scale[2] = static_cast<float>(m);
  sprite->filter = m == 1.0 ? 1 : 2;
  // Drawn by the scenario's own pass, not by the screen sprites' global one.
  sprite->mode = kSpriteModeScenario;
}

bool SetupMessageFrame() {
  const int index = CurrentMessageWindowIndex();
  MessageWindow& w = GetMessageWindow(index);
  if (w.frame) return true;
  if (index == 1 && !GetMessageWindow(0).frame) {
    Scenario().currentWindow = 0;
    SetupMessageFrame();
    Scenario().currentWindow = 1;
  }
  const bool computed = w.anchor[2].y == 0;
  if (computed) {
    ComputeDefaultGeometry(index);
    if (index == 0) InvalidateButtonGeometry();
  }
  if (w.frameName == "*" || (w.frameName.empty() && !FrameFileExists())) return false;
  ISprite* sprite = ISprite::Create(w.frameName.empty() ? "message" : w.frameName.c_str());
  if (!sprite) return false;
  PlaceWindowSprite(sprite, CurrentView().rect.left, w.originY);
  sprite->SetAnimation("FRAME", 9, 0.0);
  sprite->flags |= kSpriteVisible;
  w.frame = sprite;
  // The anchors and the bar's separating line come first: placing the buttons asks for the
  // side of their bar.
  if (computed) ReadAnchorPoints(w, *sprite);
  if (index == 0) {
    SetButtonBarSplit(w.anchor[2].y + LinePitch());
    Scenario().windowTopLimit = 2 * std::min(w.anchor[1].y, w.anchor[2].y) - CurrentView().rect.bottom;
    CreateWindowButtons(*sprite);
  }
  return true;
}

void ReleaseMessageFrames() {
  for (int i = 0; i < kMessageWindowCount; ++i) {
    MessageWindow& w = GetMessageWindow(i);
    delete w.frame;
    w.frame = nullptr;
    if (w.background) w.background->Release();
    w.background = nullptr;
    w.originX = w.originY = 0;
    w.anchor[0] = w.anchor[1] = w.anchor[2] = {0, 0};
    w.anchor[3] = {-1, -1};
  }
  DeleteWindowButtons();
}
