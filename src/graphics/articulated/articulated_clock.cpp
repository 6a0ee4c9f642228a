// The play clock of a model instance: setting an animation, advancing time with looping, the
// end-of-animation hook, and the tint, opacity and position setters.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "graphics/articulated/articulated.h"

namespace articulated {
namespace {

// A long step with an end hook is cut into slices of at most this, so that an animation the
// hook starts consumes the rest of the time.
constexpr double kSlice = 1.0 / 15;

double LargestBelow(double length) { return std::max(0.0, std::nextafter(length, -HUGE_VAL)); }

}  // namespace

bool CArticulated::SetAnimation(const AnimationPair& pair, bool looping, double start) {
  restartPending_ = false;
  if (!pair.first || !pair.second) return false;
  running_ = true;
  pack_ = pair.first;
  animation_ = pair.second;
  const SsAnimationSettings& settings = animation_->settings;
  // A zero frame count must not give a zero length (the clock divides by it).
  length_ = std::max(static_cast<double>(settings.frameCount) / settings.fps, DBL_MIN);
  if (start < length_) {
    time_ = start;
  } else if (looping) {
    time_ = std::fmod(start, length_);
  } else {
    time_ = length_;
    running_ = false;
  }
  lastFrame_ = (settings.frameCount ? settings.frameCount : 1) - 1;
  looping_ = looping;
  frame_ = -1;
  RecomputeFrame();
  BuildPartStates(pack_, animation_);
  poseDirty_ = true;
  return true;
}

void CArticulated::SetFrame(int frame) {
  if (frame == frame_) return;
  frame_ = frame;
  poseDirty_ = true;
}

void CArticulated::RecomputeFrame() {
  const double f = std::trunc(animation_->settings.fps * time_);
  SetFrame(std::isnan(f) ? 0 : static_cast<int>(std::clamp(f, 0.0, static_cast<double>(lastFrame_))));
}

void CArticulated::ClampToEnd() {
  time_ = LargestBelow(length_);
  SetFrame(lastFrame_);
}

bool CArticulated::Step(double d, std::shared_ptr<CArticulated>& self) {
  time_ += d;
  if (time_ < length_) {
    RecomputeFrame();
    return false;
  }
  if (!looping_ && !endHook) {
    ClampToEnd();
    running_ = false;
    return true;
  }
  double r = time_ - std::trunc(time_ / length_) * length_;
  if (r >= length_) r = LargestBelow(length_);
  if (r < 0) r = 0;
  if (looping_) {
    time_ = r;
    RecomputeFrame();
    return false;
  }
  ClampToEnd();
  running_ = false;
  if (!self) self = weak_from_this().lock();
  endHook(self, r);
  return self.use_count() <= 1 || !running_;
}

void CArticulated::Update(double seconds) {
  if (restartPending_) SetAnimation({pack_, animation_}, looping_, 0);
  if (!running_) return;
  const double t = speed * seconds;
  if (!(t > 0)) return;
  std::shared_ptr<CArticulated> self;  // taken once, when the end hook first needs it
  if (t > kSlice && endHook) {
    for (double remaining = t;;) {
      const bool last = remaining <= kSlice;
      const double slice = last ? remaining : kSlice;
      remaining -= slice;
      if (Step(slice, self) || last) break;
    }
  } else {
    Step(t, self);
  }
}

bool CArticulated::SetColor(std::uint32_t argb) {
  if (argb == tint_) return false;
  tint_ = argb;
  if (!poseDirty_)
    for (SPartState* state : drawList_) ApplyPartColor(*state);
  return true;
}

bool CArticulated::SetAlpha(float alpha) {
  if (alpha == opacity_) return false;
  opacity_ = alpha;
  if (!poseDirty_)
    for (SPartState* state : drawList_) ApplyPartColor(*state);
  return true;
}

bool CArticulated::SetPosition(float x, float y, float z) {
  transform.positionChanged = true;
  if (transform.worldX == x && transform.worldY == y && transform.worldZ == z) return false;
  transform.worldX = x, transform.worldY = y, transform.worldZ = z;
  return true;
}

void CArticulated::Refresh() {
  if (poseDirty_) UpdatePose(pack_, animation_);
  if (transform.matrixDirty) transform.UpdateMatrix(*this);
  if (transformPending_) ApplyTransform();
}

}  // namespace articulated
