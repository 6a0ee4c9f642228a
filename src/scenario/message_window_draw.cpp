// Drawing the message windows each frame: the background picture and the frame sprite of
// each window (the other window first), the window buttons, then the text planes.
#include <algorithm>
#include <string>

#include "core/files/resource_path.h"
#include "core/settings.h"
#include "core/view.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_plane.h"
#include "graphics/picture_loader.h"
#include "graphics/sprite/sprite.h"
#include "scenario/message_window.h"
#include "scenario/backlog.h"
#include "scenario/scenario_state.h"
#include "scenario/system_flags.h"
#include "scenario/text_queue.h"
#include "scenario/window_buttons.h"

namespace {

double FadeProgress(const MessageWindow& w) {
  const double t = Scenario().windowFadeTime;
  return w.state == 2 ? t / 0.2 : 1.0 - t / 0.2;
}

// Truncates before clamping, so 0.5 gives 127, and amounts below 0 or above 1 end at 0 or 255.
int Alpha(double amount) { return std::clamp(static_cast<int>(255 * amount), 0, 255); }

// SetSpeakerName puts lineIndex at -1, so a message that has a speaker but no text laid out does
// not count as holding lines.
bool HoldsLines(const MessageWindow& w) { return w.lineIndex > 0; }

std::string BackgroundName(const MessageWindow& w) {
  return w.backgroundName.empty() ? "MsgBack.png" : w.backgroundName;
}

// Loads the background on first need, then places, scales and colours it anew on each call, so a
// changed view or fade shows in the next frame. A name starting with '*' means no background, and
// drops a plane that is already there.
void PrepareBackground(int index) {
  MessageWindow& w = GetMessageWindow(index);
  const std::string name = BackgroundName(w);
  if (name[0] == '*') {
    if (w.background) w.background->Release();
    w.background = nullptr;
    return;
  }
  if (!w.background) {
    w.background = new D3DPlane();
    if (SetupMessageFrame()) w.background->LoadTexture(GetResourcePath(11, name.c_str()), 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
  }
  D3DPlane* plane = w.background;
  // Without a loaded texture there is no height to place the plane by. DrawWindowFrame repeats
  // this test before it draws.
  if (!plane->texture || !plane->texture->texture) return;
  const double m = CurrentView().scale;
  const RECT view = CurrentView().rect;
  ApplyMessageWindowFade();
  const int c = CellSize(), pitch = LinePitch();
  // The y of the plane's bottom edge. Window 0 stands on the bottom of the view; the other hangs
  // from the top: with a cell of 24 and a pitch of 32 its edge is 16 - 12 + 128 + 72 = 204 pixels
  // below view.top.
  const int b = index == 0 ? view.bottom : view.top + pitch / 2 - c / 2 + 4 * pitch + 3 * c;
  // An anchor of (-1, -1) means none is set. One coordinate other than -1 is enough to use the
  // anchor, and it is taken as screen pixels, without scale or view offset.
  if (w.anchor[3].x != -1 || w.anchor[3].y != -1) {
    plane->position[0] = static_cast<float>(w.anchor[3].x);
    plane->position[1] = static_cast<float>(w.anchor[3].y);
  } else {
    plane->position[0] = static_cast<float>(view.left);
    plane->position[1] = static_cast<float>(b - static_cast<int>(plane->height * m));
  }
  plane->scale[0] = plane->scale[1] = static_cast<float>(m);
  // At a scale of exactly 1 each texel falls on one pixel, so point sampling keeps the picture
  // sharp; other scales need smoothing.
  plane->filter = m != 1.0 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  plane->flags |= D3DPLANE_GEOMETRYCHANGED | D3DPLANE_COLORCHANGED;
}

// Step 5 for one window; true when its frame was drawn.
bool DrawWindowFrame(int index) {
  MessageWindow& w = GetMessageWindow(index);
  const double p = FadeProgress(w);
  // Runs before the tests below, so a window that draws nothing this frame still has its
  // background loaded and placed.
  PrepareBackground(index);
  // While this flag is set a window is drawn even without lines; while it is clear the window must
  // hold at least one.
  const bool kept = GetSystemFlag(kSystemFlagMessageWindowsOff);
  if (!(kept || HoldsLines(w)) || !w.layer) return false;
  if (w.background && w.background->texture && w.background->texture->texture) w.background->Draw(TRUE);
  if (!SetupMessageFrame() || !w.frame) return false;
  const int a = Alpha(1.0 - p);
  // Replaces the alpha byte and keeps the frame sprite's own red, green and blue.
  w.frame->colour = (w.frame->colour & 0x00FFFFFFu) | static_cast<std::uint32_t>(a) << 24;
  // With the flag set, a fully faded frame counts as not drawn, which also keeps its face away
  // and, if neither frame was drawn, the button bar. With the flag clear the frame counts as drawn
  // even at alpha 0.
  if (a > 0 || !kept) {
    w.frame->Draw(true);
    return true;
  }
  return false;
}

// Draws a plane at a borrowed position and puts its own back afterwards, so the place given by the
// layout survives and offsets do not add up from frame to frame. The geometry is rebuilt after
// both changes.
void DrawPlaneAt(D3DPlane* plane, bool moved, float x, float y) {
  if (!plane) return;
  const float ox = plane->position[0], oy = plane->position[1];
  if (moved) {
    plane->position[0] = x;
    plane->position[1] = y;
    plane->flags |= D3DPLANE_GEOMETRYCHANGED;
    plane->Update(0.0);
  }
  plane->Draw(TRUE);
  if (moved) {
    plane->position[0] = ox;
    plane->position[1] = oy;
    plane->flags |= D3DPLANE_GEOMETRYCHANGED;
    plane->Update(0.0);
  }
}

void DrawText(int index, bool current) {
  MessageWindow& w = GetMessageWindow(index);
  if (!w.layer || !w.word) return;
  IDirect3DDevice9* d = g_d3dApp->device;
  const bool fading = Scenario().windowFadeTime > 0.0;
  // Sharp point sampling for text at rest, linear while a fade is running.
  d->SetSamplerState(0, D3DSAMP_MINFILTER, fading ? D3DTEXF_LINEAR : D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, fading ? D3DTEXF_LINEAR : D3DTEXF_POINT);
  // The text fades with its window: the planes' grey level scales what they take or add.
  const int level = Alpha(1.0 - FadeProgress(w));
  // The multiplication copies the level into red, green and blue: 128 gives 0xFF808080. Alpha
  // stays at 255.
  const std::uint32_t grey = 0xFF000000u | static_cast<std::uint32_t>(level) * 0x010101u;
  // The window that is not current shows its words at half brightness, 127 instead of 255, while
  // its shadow and mask keep the full level.
  const std::uint32_t wordGrey = current ? grey : 0xFF000000u | static_cast<std::uint32_t>(level / 2) * 0x010101u;
  for (D3DPlane* plane : {w.shadow, w.mask, w.word}) {
    plane->colour = plane == w.word ? wordGrey : grey;
    plane->flags |= D3DPLANE_COLORCHANGED;
  }
  const TextQueue& q = TextQueueState();
  const bool moved = q.drawPointX != kNoDrawPoint;
  const double m = CurrentView().scale;
  const RECT view = CurrentView().rect;
  // Truncated to whole pixels: 1 at scale 1, 2 at 1.5 and 3 at 2.
  const int lift = static_cast<int>(1.99 * m);
  // A LOGFONT height may be negative, which asks for character height rather than cell height, so
  // its size is the absolute value.
  const int fontSize = w.font ? std::abs(static_cast<int>(w.font->record.lfHeight)) : CellSize();
  // Without a draw point the planes stay where the layout put them (and the "none" marker
  // must not be scaled into a position).
  const float x = moved ? static_cast<float>(static_cast<int>(q.drawPointX * m + view.left) - lift) : 0;
  // Raises the text by about half its height: for a font size of 24, -26.4 becomes -26 and 4 * -26
  // / 9 gives -11 pixels, before the lift is taken off.
  const float y = moved ? static_cast<float>(static_cast<int>(q.drawPointY * m + view.top) +
                                             4 * static_cast<int>(-1.1 * fontSize) / 9 - lift)
                        : 0;
  // Bottom to top: the shadow two pixels right and down, then the mask, then the words. When the
  // planes are not moved, the coordinates are ignored.
  DrawPlaneAt(w.shadow, moved, x + 2, y + 2);
  DrawPlaneAt(w.mask, moved, x, y);
  DrawPlaneAt(w.word, moved, x, y);
  // The backlog entry is committed from drawing, on each frame in state 2 that gets this far.
  // FinishBacklogMessage covers messages that were not drawn.
  if (w.state == 2) CommitBacklogEntry();
}

// The faces of the windows drawn (with flag 19) or holding lines (without), sliding with
// their window's fade, with the texture clamped at its edges.
void DrawFaces(const bool* drawn) {
  const bool kept = GetSystemFlag(kSystemFlagMessageWindowsOff);
  IDirect3DDevice9* d = g_d3dApp->device;
  // The initial values are what gets restored should the device fail to report its state.
  DWORD u = D3DTADDRESS_CLAMP, v = D3DTADDRESS_CLAMP;
  d->GetSamplerState(0, D3DSAMP_ADDRESSU, &u);
  d->GetSamplerState(0, D3DSAMP_ADDRESSV, &v);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  for (int index = 0; index < kMessageWindowCount; ++index) {
    MessageWindow& w = GetMessageWindow(index);
    if (!(kept ? drawn[index] : HoldsLines(w)) || !w.layer || !w.face) continue;
    w.face->Update(0.0);
    w.face->Draw(TRUE);
  }
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, u);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, v);
}

}  // namespace

void DrawMessageWindows() {
  ScenarioState& s = Scenario();
  // Any value but 1 counts as window 0, so 1 - current is a valid index too.
  const int current = s.currentWindow == 1 ? 1 : 0;
  bool anyFrame = false;
  bool drawn[kMessageWindowCount] = {};
  for (int index : {1 - current, current}) {
    // SetupMessageFrame takes no window argument, so currentWindow has to name the window being
    // drawn. The real value is put back after each of the two loops.
    s.currentWindow = index;
    drawn[index] = DrawWindowFrame(index);
    anyFrame = drawn[index] || anyFrame;
  }
  s.currentWindow = current;
  DrawFaces(drawn);
  // The bar goes with the window it serves: over the upper window while only that one shows,
  // rather than floating where the lower window would be.
  SetButtonBarLift(!drawn[0] && drawn[1] ? GetMessageWindow(1).originY - GetMessageWindow(0).originY : 0);
  if (anyFrame) {
    // The bar fades with the current window and with its own visibility: a progress of 0.25 and a
    // visibility of 0.5 give 0.375, an alpha of 95.
    const double p = FadeProgress(GetMessageWindow(current));
    DrawWindowButtons(Alpha((1.0 - p) * ButtonBarVisibility()));
  }
  const bool kept = GetSystemFlag(kSystemFlagMessageWindowsOff);
  // Text comes in a second pass, after both frames, faces and buttons, so none of them can cover
  // it.
  for (int index = 0; index < kMessageWindowCount; ++index) {
    const MessageWindow& w = GetMessageWindow(index);
    if (!(kept || HoldsLines(w))) continue;
    s.currentWindow = index;
    DrawText(index, index == current);
  }
  s.currentWindow = current;
}

// Asks for the backgrounds ahead of PrepareBackground, with the same name rule and path kind, so
// that the request is for the file it will load. Windows that have a plane already, or want none,
// are passed over.
void PrefetchMessageBackgrounds() {
  for (int index = 0; index < kMessageWindowCount; ++index) {
    const MessageWindow& w = GetMessageWindow(index);
    const std::string name = BackgroundName(w);
    if (w.background || name[0] == '*') continue;
    PictureRequest request;
    request.path = GetResourcePath(11, name.c_str());
    request.filter = D3DX_FILTER_NONE;  // as the window's plane loads it
    GamePictureLoader().Request(std::move(request));
  }
}
