// Switching animations with a cross-fade, advancing time and the model's matrices.
#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/model/d3d_object.h"
#include "platform/cp932.h"
#include "platform/result_codes.h"

namespace {

// Longest step, in seconds, that AdvanceTime hands to the controller at once.
constexpr double kStep = 1.0 / 30;

}  // namespace

// Two tracks take turns: the new set goes on the idle track, and the current one is faded out or
// cut off. The model's own animation fields change only after the controller calls have succeeded.
HRESULT D3DObject::SetAnimation(double transition, int s) {
  HRESULT hr = controller ? S_OK : E_FAIL;
  std::shared_ptr<d3dx::AnimationSet> set;
  const int other = currentTrack ^ 1;
  if (SUCCEEDED(hr)) hr = s < 0 ? D3DERR_INVALIDCALL : controller->GetAnimationSet(static_cast<UINT>(s), &set);
  if (SUCCEEDED(hr)) {
    d3dx::AnimationController& c = *controller;
    const double now = c.GetTime();
    c.SetTrackAnimationSet(other, set);
    const double period = set->GetPeriod();
    // The fade is no longer than one period of the new set, and it is zero when no animation was
    // set before, as there is nothing to fade from.
    transition = std::min(transition, period);
    if (currentSet == -1) transition = 0;
    // Keys left from an unfinished fade would later disable a track or change its weight in the
    // middle of the new animation.
    c.UnkeyAllTrackEvents(0);
    c.UnkeyAllTrackEvents(1);
    if (transition > 0) {
      d3dx::TrackDesc desc;
      c.GetTrackDesc(currentTrack, &desc);
      // The old animation holds still while it fades; keep it from wrapping to its start.
      if (desc.Position >= currentPeriod)
        c.SetTrackPosition(currentTrack, std::max(0.0, std::nextafter(currentPeriod, 0.0)));
      // ResetAnimation may have disabled the old track, which must be enabled to take part in the
      // blend.
      if (!desc.Enable) c.SetTrackEnable(currentTrack, TRUE);
      c.SetTrackSpeed(currentTrack, 0.0f);
      // With now = 10 and transition = 0.25 the old weight falls to 0 from 10 to 10.25, where the
      // track is switched off, while the new weight rises to 1 over the same span. A key call
      // returning 0 counts as failure.
      const bool keyed = c.KeyTrackEnable(currentTrack, FALSE, now + transition) != 0 &&
                         c.KeyTrackWeight(currentTrack, 0.0f, now, transition, d3dx::TRANSITION_LINEAR) != 0;
      c.SetTrackEnable(other, TRUE);
      c.SetTrackPosition(other, 0);
      c.SetTrackSpeed(other, 1.0f);
      if (!keyed || c.KeyTrackWeight(other, 1.0f, now, transition, d3dx::TRANSITION_LINEAR) == 0) hr = E_FAIL;
    } else {
      c.SetTrackEnable(currentTrack, FALSE);
      c.SetTrackSpeed(currentTrack, 0.0f);
      c.SetTrackWeight(currentTrack, 0.0f);
      c.SetTrackEnable(other, TRUE);
      c.SetTrackPosition(other, 0);
      c.SetTrackSpeed(other, 1.0f);
      c.SetTrackWeight(other, 1.0f);
    }
  }
  if (FAILED(hr)) {
    LogPrint("%s: %s \"%s:%d\"", "D3DObject::SetAnimation", ResultName(hr), name.empty() ? "(no name)" : name.c_str(),
             s);
    return hr;
  }
  currentSet = s;
  currentPeriod = set->GetPeriod();
  clock = 0;
  trackArmed[currentTrack] = 0;
  trackArmed[other] = 1;
  // Makes the next Update evaluate the new set even when it is given zero seconds.
  flags |= kTimeChangePending;
  currentTrack = other;
  return S_OK;
}

HRESULT D3DObject::SetAnimationByName(const char* setName, double transition) {
  // A null name selects set 0. Other names are looked up in lower case, so the index must hold
  // lower-case keys.
  if (!setName) return SetAnimation(transition, 0);
  auto it = animationIndex.find(Cp932ToLower(setName));
  if (it == animationIndex.end() || it->second < 0) {
    LogPrint("%s: %s \"%s:%s\"", "D3DObject::SetAnimation", ResultName(E_FAIL), name.empty() ? "(no name)" : name.c_str(),
             setName);
    return E_FAIL;
  }
  return SetAnimation(transition, it->second);
}

HRESULT D3DObject::ResetAnimation() {
  HRESULT hr = controller ? controller->SetTrackEnable(currentTrack, FALSE) : E_FAIL;
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DObject::ResetAnimation", ResultName(hr));
    return hr;
  }
  // currentSet is kept, so a later SetAnimation can still cross-fade from the pose of the disabled
  // track.
  trackArmed[currentTrack] = 0;
  return S_OK;
}

double D3DObject::GetAnimationPeriod(const char* setName) {
  if (!setName || !controller) return currentPeriod;
  auto it = animationIndex.find(Cp932ToLower(setName));
  // An unknown name gives the current period, like a null one; -1 means the controller has no set
  // for the stored index.
  if (it == animationIndex.end()) return currentPeriod;
  std::shared_ptr<d3dx::AnimationSet> set;
  if (FAILED(controller->GetAnimationSet(static_cast<UINT>(it->second), &set))) return -1.0;
  return set->GetPeriod();
}

void D3DObject::AdvanceTime(double seconds) {
  if (!controller || !std::isfinite(seconds)) return;
  // An event callback may release the model; it stays alive until the advance is over.
  std::shared_ptr<D3DObject> self = SharedReference();
  // A second owner, so the controller outlives the loop even if a callback replaces the model's.
  std::shared_ptr<d3dx::AnimationController> c = controller;
  clock += seconds;
  // For 0.05 s the remainder is about 0.0167 and one full step is made. Rounding keeps a quotient
  // such as 2.9999 from losing a step. The final call is made even with a remainder of zero, so a
  // zero advance still reaches the controller.
  const double remainder = std::fmod(seconds, kStep);
  const long steps = std::lround((seconds - remainder) / kStep);
  for (long i = 0; i < steps; ++i) c->AdvanceTime(kStep, handler.get());
  c->AdvanceTime(remainder, handler.get());
}

// Each stage marks the next as out of date: time, then root matrix, then frame matrices. The order
// lets one call carry a change through to the combined matrices, and the last stage is skipped
// when nothing changed.
void D3DObject::Update(double seconds) {
  if (controller && (seconds > 0 || (flags & kTimeChangePending))) {
    AdvanceTime(seconds);
    flags &= ~kTimeChangePending;
    flags |= kMatricesOutOfDate;
  }
  if (flags & kRootPoseChanged) {
    BuildRootMatrix();
    flags &= ~kRootPoseChanged;
    flags |= kMatricesOutOfDate;
  }
  if (flags & kMatricesOutOfDate) {
    D3D_UpdateFrameMatrices(rootFrame, rootMatrix);
    flags &= ~kMatricesOutOfDate;
  }
}

void D3DObject::BuildRootMatrix() {
  using namespace d3dx;
  // Factors apply from left to right: base, scale, rotation about Y, X and Z, then translation.
  // Without rotation, scale 2 and position 5 take x = 1 to 7; translating first would give 12.
  // Update calls this only under kRootPoseChanged, so whoever edits the placement must set that
  // flag.
  rootMatrix = MatrixMultiply(
      MatrixMultiply(MatrixMultiply(MatrixMultiply(MatrixMultiply(baseMatrix, MatrixScaling(scale[0], scale[1], scale[2])),
                                                   MatrixRotationY(rotation[1])),
                                    MatrixRotationX(rotation[0])),
                     MatrixRotationZ(rotation[2])),
      MatrixTranslation(position[0], position[1], position[2]));
}
