// The animation controller: registered outputs (frame matrices by name), registered
// animation sets, a few tracks that each play one set (enable, position, speed, weight),
// timed track events that switch or ramp those values, and the global time. Advancing it
// moves the tracks, reports the callback keys they pass and poses every output from the
// weighted blend of the enabled tracks that animate it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/model/d3dx/animation_set.h"

namespace d3dx {

enum TransitionType : DWORD { TRANSITION_LINEAR = 0, TRANSITION_EASEINEASEOUT = 1 };
enum PriorityType : DWORD { PRIORITY_LOW = 0, PRIORITY_HIGH = 1 };

struct TrackDesc {
  PriorityType Priority = PRIORITY_HIGH;
  float Weight = 1.0f;
  float Speed = 1.0f;
  double Position = 0;
  BOOL Enable = FALSE;
};

// 0 means no event (the event list was full).
using EventHandle = DWORD;

class AnimationCallbackHandler {
 public:
  virtual ~AnimationCallbackHandler() = default;
  virtual HRESULT HandleCallback(UINT track, void* callbackData) = 0;
};

class AnimationController {
 public:
  static HRESULT Create(UINT maxOutputs, UINT maxSets, UINT maxTracks, UINT maxEvents,
                        std::shared_ptr<AnimationController>* out);

  // Registering a name again moves it to the new matrix.
  HRESULT RegisterAnimationOutput(const char* name, Matrix* matrix);
  HRESULT RegisterAnimationSet(std::shared_ptr<AnimationSet> set);
  // Tracks keep playing a set that is no longer registered until they are given another.
  HRESULT UnregisterAnimationSet(const AnimationSet* set);
  UINT GetNumAnimationSets() const { return static_cast<UINT>(sets_.size()); }
  HRESULT GetAnimationSet(UINT index, std::shared_ptr<AnimationSet>* out) const;
  HRESULT GetAnimationSetByName(const char* name, std::shared_ptr<AnimationSet>* out) const;

  HRESULT SetTrackAnimationSet(UINT track, std::shared_ptr<AnimationSet> set);
  HRESULT GetTrackAnimationSet(UINT track, std::shared_ptr<AnimationSet>* out) const;
  HRESULT SetTrackEnable(UINT track, BOOL enable);
  HRESULT SetTrackPosition(UINT track, double position);
  HRESULT SetTrackSpeed(UINT track, float speed);
  HRESULT SetTrackWeight(UINT track, float weight);
  HRESULT SetTrackPriority(UINT track, PriorityType priority);
  HRESULT SetTrackDesc(UINT track, const TrackDesc& desc);
  HRESULT GetTrackDesc(UINT track, TrackDesc* desc) const;

  EventHandle KeyTrackEnable(UINT track, BOOL enable, double startTime);
  EventHandle KeyTrackPosition(UINT track, double position, double startTime);
  EventHandle KeyTrackSpeed(UINT track, float speed, double startTime, double duration, TransitionType method);
  EventHandle KeyTrackWeight(UINT track, float weight, double startTime, double duration, TransitionType method);
  HRESULT UnkeyAllTrackEvents(UINT track);
  UINT PendingEventCount() const { return static_cast<UINT>(events_.size()); }

  double GetTime() const { return time_; }
  // Global time back to 0; pending events keep their distance from now.
  HRESULT ResetTime();
  HRESULT AdvanceTime(double seconds, AnimationCallbackHandler* handler);

  // A controller with the same sets, tracks, time and events and no outputs.
  HRESULT CloneAnimationController(UINT maxOutputs, UINT maxSets, UINT maxTracks, UINT maxEvents,
                                   std::shared_ptr<AnimationController>* out) const;
  UINT GetMaxNumAnimationOutputs() const { return maxOutputs_; }
  UINT GetMaxNumAnimationSets() const { return maxSets_; }
  UINT GetMaxNumTracks() const { return static_cast<UINT>(tracks_.size()); }
  UINT GetMaxNumEvents() const { return maxEvents_; }

 private:
  struct Output {
    std::string name;
    Matrix* matrix;
  };
  struct Track {
    std::shared_ptr<AnimationSet> set;
    TrackDesc desc;
    std::vector<int> animationOf;  // per output: the set's animation index, or -1
    bool mapped = false;
  };
  enum class EventKind { Enable, Position, Speed, Weight };
  struct Event {
    EventHandle handle;
    UINT track;
    EventKind kind;
    double start;
    double duration;
    double value;
    TransitionType method;
    bool begun;
    double from;
  };

  EventHandle AddEvent(UINT track, EventKind kind, double value, double start, double duration,
                       TransitionType method);
  void RunEvents();
  void MapOutputs(Track* track);
  void PoseOutputs(const std::vector<bool>& evaluate);

  UINT maxOutputs_ = 0;
  UINT maxSets_ = 0;
  UINT maxEvents_ = 0;
  std::vector<Output> outputs_;
  std::vector<std::shared_ptr<AnimationSet>> sets_;
  std::vector<Track> tracks_;
  std::vector<Event> events_;
  EventHandle nextHandle_ = 1;
  double time_ = 0;
};

}  // namespace d3dx
