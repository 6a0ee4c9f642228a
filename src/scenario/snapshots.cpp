#include "scenario/snapshots.h"

#include <algorithm>

#include "core/globals.h"
#include "core/view.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_texture.h"
#include "scenario/save/thumbnail_texture.h"
#include "scenario/scenario_items.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/script_state.h"
#include "scenario/system_flags.h"

namespace {

constexpr UINT kSnapshotWidth = 256;
constexpr UINT kSnapshotHeight = 144;

// Whether a layer or sprite runs a transition short enough to wait for.
bool AnyShortItemTransition() {
  auto shortOne = [](const std::vector<ItemTransition>& list) {
    for (const ItemTransition& t : list)
      if ((t.clock.flags & 1) && IsShortSceneTransition(t.clock.duration)) return true;
    return false;
  };
  for (const ScenarioItem* item : ScenarioItems()) {
    if (item->layer && shortOne(item->layer->transitions)) return true;
    if (item->sprite && shortOne(item->sprite->transitions)) return true;
  }
  return false;
}

std::function<bool()> g_shortTransition = AnyShortItemTransition;
std::function<bool()> g_battleBusy;

void ReleaseTexture(D3DTexture*& texture) {
  if (texture) texture->Release();
  texture = nullptr;
}

}  // namespace

SnapshotState& Snapshots() {
  static SnapshotState state;
  return state;
}

bool IsShortSceneTransition(double seconds) { return seconds > 0.0 && seconds <= 3.0; }

void SetShortTransitionQuery(std::function<bool()> query) {
  g_shortTransition = query ? std::move(query) : std::function<bool()>(AnyShortItemTransition);
}
void SetBattleBusyQuery(std::function<bool()> query) { g_battleBusy = std::move(query); }

void CheckSceneStable() {
  SnapshotState& s = Snapshots();
  const bool animating = (g_shortTransition && g_shortTransition()) || (g_battleBusy && g_battleBusy());
  const bool waitSeen = s.waitSeen;
  s.waitSeen = false;
  const bool stable = !IsToplevelMenuOpen() && s.hold == 0 && !animating;
  s.waited = waitSeen;
  s.animating = animating;
  s.slotsPending = stable && !waitSeen;
  if (!waitSeen && stable && (s.forced || !GetSystemFlag(kSystemFlagManualSnapshots))) s.requested = true;
}

namespace {

// A render-target texture of exactly width x height in the format (the frame's own size: a
// power-of-two square would nearly double the memory touched), made once and kept.
bool EnsureTarget(D3DTexture*& texture, UINT width, UINT height, D3DFORMAT format) {
  if (texture && texture->texture && texture->imageWidth == width && texture->imageHeight == height &&
      texture->format == format)
    return true;
  ReleaseTexture(texture);
  if (SUCCEEDED(D3D_CreateExactTexture(&texture, width, height, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT)) &&
      texture && texture->texture)
    return true;
  ReleaseTexture(texture);
  return false;
}

// The thumbnail canvas, made when the first thumbnail is scaled into it (a 16-bit target
// where the device has one, else the back buffer's format).
bool EnsureCanvas(D3DTexture*& canvas) {
  if (canvas) return true;
  for (D3DFORMAT format : {D3DFMT_X1R5G5B5, D3DFMT_UNKNOWN}) {
    if (SUCCEEDED(D3D_CreateTexture(&canvas, kSnapshotWidth, kSnapshotHeight, D3DUSAGE_RENDERTARGET, format,
                                    D3DPOOL_DEFAULT)) &&
        canvas && canvas->texture)
      return true;
    ReleaseTexture(canvas);
  }
  return false;
}

// Scales the frame taken last into the canvas (filtered, as the thumbnail shows it); the
// snapshot then refers to the canvas.
bool ScaleSnapshot() {
  SnapshotState& s = Snapshots();
  if (!s.scalePending) return s.snapshot != nullptr;
  s.scalePending = false;
  if (!s.frame || !g_d3dApp || !g_d3dApp->device || !EnsureCanvas(s.canvas)) return false;
  IDirect3DSurface9* from = nullptr;
  IDirect3DSurface9* top = nullptr;
  bool ok = SUCCEEDED(s.frame->texture->GetSurfaceLevel(0, &from)) && from &&
            SUCCEEDED(s.canvas->texture->GetSurfaceLevel(0, &top)) && top;
  if (ok) {
    D3DSURFACE_DESC topDesc;
    top->GetDesc(&topDesc);
    const RECT source{static_cast<LONG>(s.frameRect[0]), static_cast<LONG>(s.frameRect[1]),
                      static_cast<LONG>(s.frameRect[2]), static_cast<LONG>(s.frameRect[3])};
    const RECT destination{0, 0, static_cast<LONG>(std::min(topDesc.Width, kSnapshotWidth)),
                           static_cast<LONG>(std::min(topDesc.Height, kSnapshotHeight))};
    ok = SUCCEEDED(g_d3dApp->device->StretchRect(from, &source, top, &destination, D3DTEXF_LINEAR));
  }
  if (from) from->Release();
  if (top) top->Release();
  // A frame that could not be scaled gives no snapshot: the canvas still holds an older picture.
  if (ok && !s.snapshot) {
    s.snapshot = s.canvas;
    ++s.snapshot->refCount;
  }
  return ok;
}

}  // namespace

bool CaptureSnapshot() {
  SnapshotState& s = Snapshots();
  ReleaseTexture(s.snapshot);
  s.scalePending = false;
  if (!g_d3dApp || !g_d3dApp->device) return false;
  // The frame is copied as it is (same size and format: no filtering), by the device once the
  // back buffer is about to be drawn over or the copy is read (a frame followed by one that
  // takes its own snapshot is never copied); the canvas is made and gets its scaled picture
  // when a thumbnail is written.
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* copy = nullptr;
  bool ok = SUCCEEDED(g_d3dApp->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && back;
  if (ok) {
    D3DSURFACE_DESC backDesc;
    back->GetDesc(&backDesc);
    RECT source = CurrentView().rect;
    source.left = std::max<LONG>(source.left, 0);
    source.top = std::max<LONG>(source.top, 0);
    source.right = std::min<LONG>(source.right, static_cast<LONG>(backDesc.Width));
    source.bottom = std::min<LONG>(source.bottom, static_cast<LONG>(backDesc.Height));
    ok = source.right > source.left && source.bottom > source.top &&
         EnsureTarget(s.frame, backDesc.Width, backDesc.Height, backDesc.Format) &&
         SUCCEEDED(s.frame->texture->GetSurfaceLevel(0, &copy)) && copy &&
         SUCCEEDED(g_d3dApp->device->CopyBackBufferLater(copy));
    s.frameRect[0] = source.left;
    s.frameRect[1] = source.top;
    s.frameRect[2] = source.right;
    s.frameRect[3] = source.bottom;
  }
  if (back) back->Release();
  if (copy) copy->Release();
  if (!ok) return false;
  s.scalePending = true;
  return true;
}

void ProcessSnapshotRequests() {
  SnapshotState& s = Snapshots();
  s.requested = false;
  s.title = s.text;
  s.taken = true;
  CaptureSnapshot();
  if (!s.slotsPending) return;
  s.slotsPending = false;
  while (!s.pendingSlots.empty()) {
    const int slot = s.pendingSlots.back();
    s.pendingSlots.pop_back();
    save::DeleteSaveThumbnail(slot);
    ScaleSnapshot();
    // An auto save's thumbnail: its file is written beside the frames that follow.
    save::SaveThumbnailLater(s.snapshot, slot, s.title);
  }
}

void AddSnapshotText(const char* text) {
  SnapshotState& s = Snapshots();
  if (s.taken || IsReplayActive()) {
    s.text.clear();
    s.taken = false;
  }
  if (text) s.text += text;
}

void NoteSnapshotWait() {
  SnapshotState& s = Snapshots();
  s.text.clear();
  s.waitSeen = true;
}

void RequestSaveSnapshot(bool force) {
  SnapshotState& s = Snapshots();
  const bool manual = GetSystemFlag(kSystemFlagManualSnapshots);
  if (force) {
    s.requested = true;
    s.forced = true;
    return;
  }
  if ((s.forced || !manual) && s.hold == 0) s.requested = true;
  s.forced = !manual;
}

void SnapshotForSave(bool now) {
  SnapshotState& s = Snapshots();
  if (!now) {
    if (s.requested) ProcessSnapshotRequests();
    return;
  }
  const bool manual = GetSystemFlag(kSystemFlagManualSnapshots);
  const int hold = s.hold;
  SetSystemFlagValue(kSystemFlagManualSnapshots, false);
  s.hold = 0;
  s.requested = true;
  s.forced = true;
  CheckSceneStable();
  if (s.requested) ProcessSnapshotRequests();
  SetSystemFlagValue(kSystemFlagManualSnapshots, manual);
  s.hold = hold;
}

bool WriteSnapshotForSlot(int slot) {
  const SnapshotState& s = Snapshots();
  ScaleSnapshot();
  return save::SaveThumbnail(s.snapshot, slot, s.title) == 0;
}

void QueueSnapshotSlot(int slot) { Snapshots().pendingSlots.push_back(slot); }

namespace {

void DropWaitingCopy() {
  if (g_d3dApp && g_d3dApp->device) g_d3dApp->device->DropBackBufferCopy();
}

}  // namespace

void DropSupersededSnapshot() {
  SnapshotState& s = Snapshots();
  if (!s.requested) return;
  DropWaitingCopy();
  ReleaseTexture(s.snapshot);
  s.scalePending = false;
}

void ClearSnapshots() {
  SnapshotState& s = Snapshots();
  DropWaitingCopy();
  s.title.clear();
  s.text.clear();
  ReleaseTexture(s.snapshot);
  s.scalePending = false;
  s.pendingSlots.clear();
}

void ReleaseSnapshotTextures() {
  SnapshotState& s = Snapshots();
  DropWaitingCopy();
  ReleaseTexture(s.snapshot);
  ReleaseTexture(s.canvas);
  ReleaseTexture(s.frame);
  s.scalePending = false;
}
