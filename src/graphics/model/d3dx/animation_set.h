// Animation sets: for each animated frame (an "animation", named after its frame) keys of
// scale, rotation and translation in source ticks. A keyframed set is what a file holds;
// compressing it gives the packed key data from which a compressed set is made, which may
// also carry callback keys that the controller reports as playback passes them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/model/d3dx/xmath.h"
#include "platform/win_types.h"

namespace d3dx {

enum PlaybackType : DWORD { PLAYBACK_LOOP = 0, PLAYBACK_ONCE = 1, PLAYBACK_PINGPONG = 2 };

struct KeyVector3 {
  float Time;
  Vector3 Value;
};
struct KeyQuaternion {
  float Time;
  Quaternion Value;
};
struct CallbackKey {
  float Time;  // source ticks
  void* pCallbackData;
};

// The keys of one frame's animation.
struct FrameAnimation {
  std::string name;
  std::vector<KeyVector3> scale;
  std::vector<KeyQuaternion> rotation;
  std::vector<KeyVector3> translation;
};

// What compression produces: the packed keys, shared by every set made from them.
struct CompressedAnimationData {
  std::vector<FrameAnimation> animations;
  double period = 0;  // seconds
};
using CompressedBuffer = std::shared_ptr<const CompressedAnimationData>;

class AnimationSet {
 public:
  virtual ~AnimationSet() = default;

  const char* GetName() const { return name_.c_str(); }
  double GetPeriod() const;
  // The position inside the set that a track position maps to under the playback type.
  double GetPeriodicPosition(double position) const;
  PlaybackType GetPlaybackType() const { return playback_; }
  double GetSourceTicksPerSecond() const { return ticksPerSecond_; }
  UINT GetNumAnimations() const;
  HRESULT GetAnimationNameByIndex(UINT index, const char** name) const;
  HRESULT GetAnimationIndexByName(const char* name, UINT* index) const;
  // The pose of one animation at a periodic position (seconds).
  HRESULT GetSRT(double periodicPosition, UINT animation, Vector3* scale, Quaternion* rotation,
                 Vector3* translation) const;

  // The callback data of the keys that playback passes while the track position moves from
  // `from` to `to` (from inclusive, to exclusive, either direction), in order of passing.
  void CollectCallbacks(double from, double to, std::vector<void*>* out) const;
  UINT GetNumCallbackKeys() const { return static_cast<UINT>(callbacks_.size()); }

 protected:
  AnimationSet(std::string name, double ticksPerSecond, PlaybackType playback, CompressedBuffer data)
      : name_(std::move(name)), ticksPerSecond_(ticksPerSecond), playback_(playback), data_(std::move(data)) {}

  std::string name_;
  double ticksPerSecond_;
  PlaybackType playback_;
  CompressedBuffer data_;
  std::vector<CallbackKey> callbacks_;  // sorted by time
};

class KeyframedAnimationSet final : public AnimationSet {
 public:
  // E_INVALIDARG for a playback type outside the three or a non-positive tick rate.
  static HRESULT Create(const char* name, double ticksPerSecond, PlaybackType playback,
                        std::vector<FrameAnimation> animations, std::shared_ptr<KeyframedAnimationSet>* out);
  // Packs the keys (lossless: lossiness is ignored, as the game passes 0).
  HRESULT Compress(DWORD flags, float lossiness, CompressedBuffer* out) const;

 private:
  using AnimationSet::AnimationSet;
};

class CompressedAnimationSet final : public AnimationSet {
 public:
  // `owner` keeps the memory that the callback data points into alive as long as the set.
  static HRESULT Create(const char* name, double ticksPerSecond, PlaybackType playback, CompressedBuffer data,
                        UINT callbackCount, const CallbackKey* callbacks, std::shared_ptr<const void> owner,
                        std::shared_ptr<CompressedAnimationSet>* out);
  HRESULT GetCompressedData(CompressedBuffer* out) const;
  HRESULT GetCallbackKeys(CallbackKey* out) const;

 private:
  using AnimationSet::AnimationSet;
  std::shared_ptr<const void> owner_;
};

}  // namespace d3dx
