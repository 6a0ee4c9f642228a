/*
 * Keeps the cursor's picture in step with the requested kind, the chosen set and the animation
 * clock. Once a frame, DrawFrameCursor runs DrawCursor, which rebuilds the cell only when
 * something changed, then the glide, and then draws the software texture if there is one. What has
 * been built is recorded in the CursorState behind Cursor(); the request is the separate global
 * g_cursorKind, so a plain write to it takes effect at the next DrawCursor.
 */
#include "core/cursor.h"

#include <cmath>

#include "core/cursor_state.h"
#include "core/settings.h"
#include "graphics/d3d_texture.h"

int g_cursorKind = 14;
POINT MousePointerTarget{-1, -1};

namespace {

CursorPlatform g_enginePlatform;
CursorPlatform* g_platform = &g_enginePlatform;

// The frame of an animation at `time` seconds: frames advance every interval and wrap.
int FrameAt(const CursorAnimation& animation, double time) {
  // An interval of 0 would divide by zero below, so such an animation stays on its first row.
  if (animation.frameCount < 2 || animation.intervalMs == 0) return 0;
  // With 4 frames of 100 ms, 0.95 s gives trunc(9.5) = 9, and 9 mod 4 is row 1. The remainder is
  // taken before the cast, so a long running time cannot overflow the int.
  double n = std::trunc(time / (animation.intervalMs / 1000.0));
  if (!std::isfinite(n)) return 0;
  return static_cast<int>(std::fmod(n, animation.frameCount));
}

bool ForcedHidden() {
  const CursorRecord* record = CurrentCursorRecord();
  return !record || record->UsesSystemCursor() || Cursor().shownKind == kCursorKindNone;
}

// deviceVisible holds what the device was last told, so it changes only along with a ShowCursor
// call. Without a device the wish stays in wantedVisible for a later call.
void ApplyVisibility(bool force) {
  CursorState& s = Cursor();
  bool show = s.wantedVisible && !ForcedHidden();
  if (show == s.deviceVisible && !force) return;
  if (!g_d3dApp || !g_d3dApp->device) return;
  g_d3dApp->device->ShowCursor(show ? TRUE : FALSE);
  s.deviceVisible = show;
}

}  // namespace

CursorState& Cursor() {
  static CursorState state;
  return state;
}

int NormalizedCursorKind(int kind) { return kind >= 0 && kind < kCursorKinds ? kind : 1; }

CursorPlatform& GetCursorPlatform() { return *g_platform; }
void SetCursorPlatform(CursorPlatform* platform) { g_platform = platform ? platform : &g_enginePlatform; }

bool HardwareCursorEnabled() { return g_Settings.HWCursor != 0; }

bool CursorImageApplies() {
  const CursorRecord* record = CurrentCursorRecord();
  return record && !record->UsesSystemCursor();
}

void SetCursorKind(int kind) {
  if (kind != kCursorKindRebuild) {
    g_cursorKind = kind;
    return;
  }
  Cursor().shownKind = kCursorKindRebuild;
  // Forgetting the failures lets a refused column be tried again; the step of 0 leaves the
  // animation where it was.
  Cursor().failedColumns = 0;
  DrawCursor(0.0);
}

bool DrawCursor(double step) {
  CursorPlatform& platform = GetCursorPlatform();
  // Leaving here also skips the animation clock, which stands still while the pointer is outside.
  if (platform.Framed() && !platform.PointerInWindow()) return false;
  CursorState& s = Cursor();
  if (CursorSet() != s.builtSet) {
    // ReleaseCursorImages sets g_cursorKind to 14, so the request is carried across it; without
    // this a change of set would lose the kind asked for.
    int requested = g_cursorKind;
    ReleaseCursorImages();
    g_cursorKind = requested;
  }
  int e = NormalizedCursorKind(platform.DisguiseActive() ? kCursorKindNone : g_cursorKind);
  int column = CursorColumn(e);
  const CursorRecord* record = CurrentCursorRecord();
  bool picture = record && !record->UsesSystemCursor();
  int oldFrame = 0, newFrame = 0;
  if (picture) {
    const CursorAnimation& animation = record->animations[column];
    oldFrame = FrameAt(animation, s.animationTime);
    s.animationTime += step;
    newFrame = FrameAt(animation, s.animationTime);
  }
  // The frames compared are those before and after this step, so a step of exactly one whole cycle
  // rightly counts as no change.
  if (CursorSet() == s.builtSet && s.shownKind != kCursorKindRebuild && s.shownKind == e && oldFrame == newFrame)
    return true;
  if (!picture) {
    platform.SetSystemCursor(e != kCursorKindNone && e != kCursorKindRebuild);
  } else {
    if (!g_d3dApp || !g_d3dApp->device) return false;
    bool hardware = HardwareCursorEnabled();
    if (s.failedSet != CursorSet() || s.failedHardware != hardware) {
      s.failedColumns = 0;
      s.failedSet = CursorSet();
      s.failedHardware = hardware;
    }
    if (s.failedColumns & (1u << column)) return false;
    bool wholeSet = false;
    if (!BuildCursorCell(*record, column, newFrame, &wholeSet)) {
      // A fault of the whole set bars every column. Otherwise a failure in column 3 sets only the
      // bit of value 8, and the other kinds can still be built.
      s.failedColumns |= wholeSet ? ~0u : 1u << column;
      ReleaseCursorImages();
      return false;
    }
  }
  s.shownKind = e;
  s.builtSet = CursorSet();
  s.frame = newFrame;
  ApplyVisibility(false);
  return true;
}

void ShowDeviceCursor(bool show, bool force) {
  Cursor().wantedVisible = show;
  ApplyVisibility(force);
}

// The wanted visibility is dropped as well, so the device cursor stays hidden after a release
// until ShowDeviceCursor asks for it again.
void ReleaseCursorImages() {
  CursorState& s = Cursor();
  ReleaseCursorSurfaces();
  // The device still shows its last picture until it is told otherwise.
  if (s.deviceVisible && g_d3dApp && g_d3dApp->device) g_d3dApp->device->ShowCursor(FALSE);
  g_cursorKind = kCursorKindRebuild;
  s.shownKind = kCursorKindRebuild;
  s.builtSet = -1;
  s.wantedVisible = false;
  s.deviceVisible = false;
  s.animationTime = 0.0;
  GetCursorPlatform().SetSystemCursor(false);
}

void DrawFrameCursor(double step, bool dialogMode) {
  DrawCursor(step);
  UpdateCursorAutoMove(step);
  if (!g_softwareCursorTexture || dialogMode || !g_d3dApp || !g_d3dApp->device) return;
  // Kind 0 hides the software cursor as it hides the hardware one.
  if (Cursor().shownKind == kCursorKindNone) return;
  POINT at = GetCursorPlatform().PointerPosition();
  if (at.x < 0 || at.y < 0) return;
  IDirect3DDevice9* device = g_d3dApp->device;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  CursorHotSpot hot{0, 0};
  if (const CursorRecord* record = CurrentCursorRecord())
    hot = record->hotSpots[NormalizedCursorKind(g_cursorKind)];
  // The hot spot must land on the pointer: at (100, 50) with hot spot (4, 2) the picture's corner
  // goes to (96, 48).
  D3D_DrawSoftwareCursor(at.x - hot.x, at.y - hot.y);
}

CursorStatus GetCursorStatus() {
  const CursorState& s = Cursor();
  return CursorStatus{s.shownKind,
                      s.builtSet,
                      s.frame,
                      s.wantedVisible,
                      s.deviceVisible,
                      s.animationTime,
                      s.image != nullptr,
                      g_hardwareCursorPlane != nullptr,
                      g_softwareCursorTexture != nullptr,
                      MousePointerTarget,
                      s.autoMoveX,
                      s.autoMoveY};
}
