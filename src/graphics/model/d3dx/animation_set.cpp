/*
 * Holds animation data, samples it at a given time and finds the callback keys that a stretch of
 * playback passes. Positions and periods are in seconds and key times in ticks, with the ticks per
 * second converting between them. A controller folds its track position with GetPeriodicPosition
 * before calling GetSRT, but gives CollectCallbacks the unfolded positions so that each pass
 * through the period can be told apart. Keyframed and compressed sets share the same data object,
 * and the Create functions sort the keys that the searches rely on.
 */
#include "graphics/model/d3dx/animation_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/result_codes.h"

namespace d3dx {

namespace {

// A track racing through many periods in one step reports the keys of its last periods only.
constexpr int kMaxCallbackPeriods = 64;

// Index of the first key later than ticks, found by binary search, so the keys must be sorted.
// With times 0, 10 and 20, tick 10 gives 2 and tick 25 gives 3, the size.
template <typename Key>
std::size_t KeyAfter(const std::vector<Key>& keys, float ticks) {
  return static_cast<std::size_t>(
      std::upper_bound(keys.begin(), keys.end(), ticks, [](float t, const Key& k) { return t < k.Time; }) -
      keys.begin());
}

// Outside the keys the first or last value is held; there is no blend from the last key back to
// the first. Between keys at 10 and 20, tick 15 blends with 0.5. Where two keys share a time, the
// later one applies from that tick on.
Vector3 SampleVector(const std::vector<KeyVector3>& keys, float ticks, const Vector3& none) {
  if (keys.empty()) return none;
  const std::size_t after = KeyAfter(keys, ticks);
  if (after == 0) return keys.front().Value;
  if (after == keys.size()) return keys.back().Value;
  const KeyVector3& a = keys[after - 1];
  const KeyVector3& b = keys[after];
  const float span = b.Time - a.Time;
  return span > 0 ? Vec3Lerp(a.Value, b.Value, (ticks - a.Time) / span) : b.Value;
}

Quaternion SampleRotation(const std::vector<KeyQuaternion>& keys, float ticks) {
  if (keys.empty()) return QuaternionIdentity();
  const std::size_t after = KeyAfter(keys, ticks);
  if (after == 0) return keys.front().Value;
  if (after == keys.size()) return keys.back().Value;
  const KeyQuaternion& a = keys[after - 1];
  const KeyQuaternion& b = keys[after];
  const float span = b.Time - a.Time;
  return span > 0 ? QuaternionSlerp(a.Value, b.Value, (ticks - a.Time) / span) : b.Value;
}

bool ValidPlayback(PlaybackType p) { return p == PLAYBACK_LOOP || p == PLAYBACK_ONCE || p == PLAYBACK_PINGPONG; }

}  // namespace

double AnimationSet::GetPeriod() const { return data_ ? data_->period : 0; }

// Folds an unbounded track position into the period. With a period of 2, looping maps 4.5 to 0.5,
// and exactly 2 to 0; ping-pong maps 3 to 1, on the way back. fmod keeps the sign of its argument,
// so negative results are lifted by one cycle: looping, -0.5 becomes 1.5. A set without length
// gives 0.
double AnimationSet::GetPeriodicPosition(double position) const {
  const double period = GetPeriod();
  if (period <= 0 || !std::isfinite(position)) return 0;
  switch (playback_) {
    case PLAYBACK_ONCE: return std::clamp(position, 0.0, period);
    case PLAYBACK_PINGPONG: {
      double m = std::fmod(position, 2 * period);
      if (m < 0) m += 2 * period;
      return m > period ? 2 * period - m : m;
    }
    default: {
      double m = std::fmod(position, period);
      if (m < 0) m += period;
      return m;
    }
  }
}

UINT AnimationSet::GetNumAnimations() const { return data_ ? static_cast<UINT>(data_->animations.size()) : 0; }

HRESULT AnimationSet::GetAnimationNameByIndex(UINT index, const char** name) const {
  if (!name || index >= GetNumAnimations()) return D3DERR_INVALIDCALL;
  *name = data_->animations[index].name.c_str();
  return S_OK;
}

HRESULT AnimationSet::GetAnimationIndexByName(const char* name, UINT* index) const {
  if (!name || !index) return D3DERR_INVALIDCALL;
  for (UINT i = 0; i < GetNumAnimations(); ++i)
    if (data_->animations[i].name == name) {
      *index = i;
      return S_OK;
    }
  return D3DERR_NOTFOUND;
}

// The position must already be folded by GetPeriodicPosition. Any of the three results may be null
// if it is not wanted.
HRESULT AnimationSet::GetSRT(double periodicPosition, UINT animation, Vector3* scale, Quaternion* rotation,
                             Vector3* translation) const {
  if (animation >= GetNumAnimations()) return D3DERR_INVALIDCALL;
  const FrameAnimation& a = data_->animations[animation];
  const float ticks = static_cast<float>(periodicPosition * ticksPerSecond_);
  if (scale) *scale = SampleVector(a.scale, ticks, Vector3{1, 1, 1});
  if (rotation) *rotation = SampleRotation(a.rotation, ticks);
  if (translation) *translation = SampleVector(a.translation, ticks, Vector3{});
  return S_OK;
}

// Appends the data of the keys passed between two unfolded positions, in the order playback meets
// them. The starting position counts and the final one does not, so a key on the border of two
// steps fires once, in the second. Playing backwards mirrors this, and a track that did not move
// fires nothing.
void AnimationSet::CollectCallbacks(double from, double to, std::vector<void*>* out) const {
  const double period = GetPeriod();
  if (callbacks_.empty() || from == to || !std::isfinite(from) || !std::isfinite(to)) return;
  const bool forward = to > from;
  // Key k lies at track positions base + time (and, ping-pong, base + 2P - time), base a
  // multiple of the cycle; a key fires when such a position lies in [from, to).
  struct Hit {
    double at;
    void* data;
  };
  std::vector<Hit> hits;
  auto consider = [&](double at, void* data) {
    if (forward ? (at >= from && at < to) : (at <= from && at > to)) hits.push_back({at, data});
  };
  if (playback_ == PLAYBACK_ONCE || period <= 0) {
    // Without repetition a key has just one position, so it fires again only if the track is moved
    // back over it.
    for (const CallbackKey& k : callbacks_) consider(k.Time / ticksPerSecond_, k.pCallbackData);
  } else {
    const double cycle = playback_ == PLAYBACK_PINGPONG ? 2 * period : period;
    // Starts one cycle early because a key exactly at the period falls on the start of the next
    // cycle: with period 2 and from = 2, that key is found as base 0 + 2.
    double k0 = std::floor(std::min(from, to) / cycle) - 1, k1 = std::floor(std::max(from, to) / cycle);
    // The negated test also catches a difference that is not a number. The cycles kept are those
    // nearest to the final position, in either direction.
    if (!(k1 - k0 <= kMaxCallbackPeriods)) {
      if (forward) k0 = k1 - kMaxCallbackPeriods;
      else k1 = k0 + kMaxCallbackPeriods;
    }
    // Counted, so that cycles too small to move a huge position still end the loop.
    for (int i = 0; i <= kMaxCallbackPeriods && k0 + i <= k1; ++i) {
      const double base = (k0 + i) * cycle;
      for (const CallbackKey& k : callbacks_) {
        const double t = k.Time / ticksPerSecond_;
        if (t > period) continue;
        consider(base + t, k.pCallbackData);
        // The way back meets the key a second time: with period 2, a key at 1.5 lies at 1.5 and
        // 2.5. A key at the turning point itself is met once, hence the strict comparison.
        if (playback_ == PLAYBACK_PINGPONG && t < period) consider(base + 2 * period - t, k.pCallbackData);
      }
    }
  }
  // Hits were found key by key within each cycle, and the ping-pong return runs through the keys
  // in reverse, so they must be put in playing order, descending when moving backwards.
  std::stable_sort(hits.begin(), hits.end(),
                   [forward](const Hit& a, const Hit& b) { return forward ? a.at < b.at : a.at > b.at; });
  for (const Hit& h : hits) out->push_back(h.data);
}

// Sorts the keys, as sampling needs, and takes the latest key of any animation as the end of the
// set: tick 9600 at 4800 ticks per second gives a period of 2 seconds. Without keys the period is
// 0. The test on ticksPerSecond is negated so that it refuses NaN as well as zero and negatives.
HRESULT KeyframedAnimationSet::Create(const char* name, double ticksPerSecond, PlaybackType playback,
                                      std::vector<FrameAnimation> animations,
                                      std::shared_ptr<KeyframedAnimationSet>* out) {
  out->reset();
  if (!ValidPlayback(playback) || !(ticksPerSecond > 0)) return E_INVALIDARG;
  auto data = std::make_shared<CompressedAnimationData>();
  float last = 0;
  for (FrameAnimation& a : animations) {
    auto byTime = [](const auto& x, const auto& y) { return x.Time < y.Time; };
    std::stable_sort(a.scale.begin(), a.scale.end(), byTime);
    std::stable_sort(a.rotation.begin(), a.rotation.end(), byTime);
    std::stable_sort(a.translation.begin(), a.translation.end(), byTime);
    if (!a.scale.empty()) last = std::max(last, a.scale.back().Time);
    if (!a.rotation.empty()) last = std::max(last, a.rotation.back().Time);
    if (!a.translation.empty()) last = std::max(last, a.translation.back().Time);
  }
  data->animations = std::move(animations);
  data->period = last / ticksPerSecond;
  out->reset(new KeyframedAnimationSet(name ? name : "", ticksPerSecond, playback, std::move(data)));
  return S_OK;
}

// Hands out the shared data itself; nothing is re-encoded and both arguments are ignored. Sets
// made from it use the same keys, so the data must not be changed afterwards.
HRESULT KeyframedAnimationSet::Compress(DWORD, float, CompressedBuffer* out) const {
  if (!out) return D3DERR_INVALIDCALL;
  *out = data_;
  return S_OK;
}

// The callback keys are copied, but the data they point to is not. owner is held for the life of
// the set to keep that data in place; D3DObject::ConvertAnimationSets passes its event table here.
HRESULT CompressedAnimationSet::Create(const char* name, double ticksPerSecond, PlaybackType playback,
                                       CompressedBuffer data, UINT callbackCount, const CallbackKey* callbacks,
                                       std::shared_ptr<const void> owner,
                                       std::shared_ptr<CompressedAnimationSet>* out) {
  out->reset();
  if (!ValidPlayback(playback) || !(ticksPerSecond > 0) || !data || (callbackCount && !callbacks))
    return E_INVALIDARG;
  std::shared_ptr<CompressedAnimationSet> set(
      new CompressedAnimationSet(name ? name : "", ticksPerSecond, playback, std::move(data)));
  set->callbacks_.assign(callbacks, callbacks + callbackCount);
  std::stable_sort(set->callbacks_.begin(), set->callbacks_.end(),
                   [](const CallbackKey& a, const CallbackKey& b) { return a.Time < b.Time; });
  set->owner_ = std::move(owner);
  *out = std::move(set);
  return S_OK;
}

HRESULT CompressedAnimationSet::GetCompressedData(CompressedBuffer* out) const {
  if (!out) return D3DERR_INVALIDCALL;
  *out = data_;
  return S_OK;
}

// The caller's array must have room for all of the set's keys, as no size is passed in. They come
// out sorted by time, not in the order given to Create.
HRESULT CompressedAnimationSet::GetCallbackKeys(CallbackKey* out) const {
  if (!out) return D3DERR_INVALIDCALL;
  std::memcpy(out, callbacks_.data(), callbacks_.size() * sizeof(CallbackKey));
  return S_OK;
}

}  // namespace d3dx
