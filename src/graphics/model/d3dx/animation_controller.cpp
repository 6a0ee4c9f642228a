/*
 * Plays animation sets on a fixed number of tracks and writes the blended result into matrices
 * owned by others. AdvanceTime drives it all: it moves the global time, applies due track events,
 * moves the enabled tracks, reports the callback keys they passed and then poses the outputs. The
 * setters only change state that the next advance reads. Each track caches which animation feeds
 * which output, and a change of its set or a new output marks that cache stale.
 */
#include "graphics/model/d3dx/animation_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/result_codes.h"

namespace d3dx {

// The number of tracks, 1 to 64, is fixed here, and other methods check track numbers against it.
// The limits for outputs, sets and events are only stored and are enforced when something is
// added. On failure the caller's pointer is left null.
HRESULT AnimationController::Create(UINT maxOutputs, UINT maxSets, UINT maxTracks, UINT maxEvents,
                                    std::shared_ptr<AnimationController>* out) {
  out->reset();
  if (maxTracks == 0 || maxTracks > 64) return D3DERR_INVALIDCALL;
  auto c = std::make_shared<AnimationController>();
  c->maxOutputs_ = maxOutputs;
  c->maxSets_ = maxSets;
  c->maxEvents_ = maxEvents;
  c->tracks_.resize(maxTracks);
  *out = std::move(c);
  return S_OK;
}

// The matrix is kept as a raw pointer and written on each advance that poses it, so it must stay
// alive until its name is registered with another matrix or the controller is gone. Re-registering
// a name works even when the list is full.
HRESULT AnimationController::RegisterAnimationOutput(const char* name, Matrix* matrix) {
  if (!name || !matrix) return D3DERR_INVALIDCALL;
  for (Output& o : outputs_)
    if (o.name == name) {
      o.matrix = matrix;
      return S_OK;
    }
  if (outputs_.size() >= maxOutputs_) return D3DERR_INVALIDCALL;
  outputs_.push_back({name, matrix});
  // The cached maps have one entry per output and are now one short. PoseOutputs indexes them by
  // output number, so each track has to be mapped again first.
  for (Track& t : tracks_) t.mapped = false;
  return S_OK;
}

HRESULT AnimationController::RegisterAnimationSet(std::shared_ptr<AnimationSet> set) {
  if (!set) return D3DERR_INVALIDCALL;
  // Duplicates are told by pointer, not by name. Two sets with equal names can both be registered,
  // and GetAnimationSetByName then finds the earlier one.
  if (std::find(sets_.begin(), sets_.end(), set) != sets_.end()) return D3DERR_INVALIDCALL;
  if (sets_.size() >= maxSets_) return D3DERR_INVALIDCALL;
  sets_.push_back(std::move(set));
  return S_OK;
}

HRESULT AnimationController::UnregisterAnimationSet(const AnimationSet* set) {
  auto it = std::find_if(sets_.begin(), sets_.end(), [set](const auto& s) { return s.get() == set; });
  if (it == sets_.end()) return D3DERR_INVALIDCALL;
  // Later sets move down by one, so indices obtained before this call no longer fit.
  sets_.erase(it);
  return S_OK;
}

HRESULT AnimationController::GetAnimationSet(UINT index, std::shared_ptr<AnimationSet>* out) const {
  if (!out || index >= sets_.size()) return D3DERR_INVALIDCALL;
  *out = sets_[index];
  return S_OK;
}

HRESULT AnimationController::GetAnimationSetByName(const char* name, std::shared_ptr<AnimationSet>* out) const {
  if (!name || !out) return D3DERR_INVALIDCALL;
  for (const auto& s : sets_)
    if (std::strcmp(s->GetName(), name) == 0) {
      *out = s;
      return S_OK;
    }
  return D3DERR_NOTFOUND;
}

// A null set is allowed: the track's position still advances, but it fires no keys and poses
// nothing. Position, speed and weight carry over to the new set, so a caller that wants it to
// start from the beginning must set the position too.
HRESULT AnimationController::SetTrackAnimationSet(UINT track, std::shared_ptr<AnimationSet> set) {
  if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
  tracks_[track].set = std::move(set);
  tracks_[track].mapped = false;
  return S_OK;
}

HRESULT AnimationController::GetTrackAnimationSet(UINT track, std::shared_ptr<AnimationSet>* out) const {
  if (track >= tracks_.size() || !out) return D3DERR_INVALIDCALL;
  *out = tracks_[track].set;
  return S_OK;
}

HRESULT AnimationController::SetTrackEnable(UINT track, BOOL enable) {
  if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
  tracks_[track].desc.Enable = enable ? TRUE : FALSE;
  return S_OK;
}

// A jump fires no callback keys, because AdvanceTime looks only at the stretch from the position
// it finds to the one it moves to.
HRESULT AnimationController::SetTrackPosition(UINT track, double position) {
  if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
  tracks_[track].desc.Position = position;
  return S_OK;
}

HRESULT AnimationController::SetTrackSpeed(UINT track, float speed) {
  if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
  tracks_[track].desc.Speed = speed;
  return S_OK;
}

HRESULT AnimationController::SetTrackWeight(UINT track, float weight) {
  if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
  tracks_[track].desc.Weight = weight;
  return S_OK;
}

HRESULT AnimationController::SetTrackPriority(UINT track, PriorityType priority) {
  if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
  tracks_[track].desc.Priority = priority;
  return S_OK;
}

HRESULT AnimationController::SetTrackDesc(UINT track, const TrackDesc& desc) {
  if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
  tracks_[track].desc = desc;
  return S_OK;
}

HRESULT AnimationController::GetTrackDesc(UINT track, TrackDesc* desc) const {
  if (track >= tracks_.size() || !desc) return D3DERR_INVALIDCALL;
  *desc = tracks_[track].desc;
  return S_OK;
}

// Start times are on the controller's global clock. A bad track or a full list gives 0, which is
// why the handle counter skips 0 when it wraps. A negative duration counts as 0, so the value is
// set in one go.
EventHandle AnimationController::AddEvent(UINT track, EventKind kind, double value, double start, double duration,
                                          TransitionType method) {
  if (track >= tracks_.size() || events_.size() >= maxEvents_) return 0;
  const EventHandle handle = nextHandle_++;
  if (nextHandle_ == 0) nextHandle_ = 1;
  events_.push_back({handle, track, kind, start, duration < 0 ? 0 : duration, value, method, false, 0});
  return handle;
}

EventHandle AnimationController::KeyTrackEnable(UINT track, BOOL enable, double startTime) {
  return AddEvent(track, EventKind::Enable, enable ? 1 : 0, startTime, 0, TRANSITION_LINEAR);
}

EventHandle AnimationController::KeyTrackPosition(UINT track, double position, double startTime) {
  return AddEvent(track, EventKind::Position, position, startTime, 0, TRANSITION_LINEAR);
}

EventHandle AnimationController::KeyTrackSpeed(UINT track, float speed, double startTime, double duration,
                                               TransitionType method) {
  return AddEvent(track, EventKind::Speed, speed, startTime, duration, method);
}

EventHandle AnimationController::KeyTrackWeight(UINT track, float weight, double startTime, double duration,
                                                TransitionType method) {
  return AddEvent(track, EventKind::Weight, weight, startTime, duration, method);
}

HRESULT AnimationController::UnkeyAllTrackEvents(UINT track) {
  if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
  std::erase_if(events_, [track](const Event& e) { return e.track == track; });
  return S_OK;
}

// An event due at 12 when the time is 10 becomes due at 2. A ramp that began at 8 gets the start
// -2 and so continues from the same fraction.
HRESULT AnimationController::ResetTime() {
  for (Event& e : events_) e.start -= time_;
  time_ = 0;
  return S_OK;
}

// Applies the events that are due, in order of start time. The sort is stable, so of two events
// with the same start the one keyed later has the last word. Events not yet due and unfinished
// ramps are carried over to the next advance.
void AnimationController::RunEvents() {
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
  std::vector<Event> left;
  for (Event& e : events_) {
    if (e.start > time_) {
      left.push_back(e);
      continue;
    }
    TrackDesc& d = tracks_[e.track].desc;
    switch (e.kind) {
      // The continue belongs to the for loop: enable and position events act once and are not
      // carried over.
      case EventKind::Enable: d.Enable = e.value != 0 ? TRUE : FALSE; continue;
      case EventKind::Position: d.Position = e.value; continue;
      case EventKind::Speed:
      case EventKind::Weight: break;
    }
    float& target = e.kind == EventKind::Speed ? d.Speed : d.Weight;
    // The starting value is taken when the ramp first runs, not when it was keyed, so it includes
    // whatever earlier events have done to the track by then.
    if (!e.begun) {
      e.begun = true;
      e.from = target;
    }
    // A weight ramp from 1 to 0 with start 2 and duration 4 has f = 0.25 at time 3. Linear gives
    // 0.75; easing turns f into 0.0625 * 2.5 = 0.15625 and gives 0.84375.
    double f = e.duration > 0 ? std::clamp((time_ - e.start) / e.duration, 0.0, 1.0) : 1.0;
    const bool done = f >= 1.0;
    if (e.method == TRANSITION_EASEINEASEOUT) f = f * f * (3 - 2 * f);
    target = static_cast<float>(e.from + (e.value - e.from) * f);
    if (!done) left.push_back(e);
  }
  events_ = std::move(left);
}

// Looks the names up once per change instead of on each pose. An output that the set does not
// animate keeps -1 and is passed over.
void AnimationController::MapOutputs(Track* t) {
  t->animationOf.assign(outputs_.size(), -1);
  if (t->set)
    for (std::size_t j = 0; j < outputs_.size(); ++j) {
      UINT index = 0;
      if (SUCCEEDED(t->set->GetAnimationIndexByName(outputs_[j].name.c_str(), &index)))
        t->animationOf[j] = static_cast<int>(index);
    }
  t->mapped = true;
}

// Blends the contributing tracks for each output. An output to which no track contributes keeps
// the matrix it had.
void AnimationController::PoseOutputs(const std::vector<bool>& evaluate) {
  for (Track& t : tracks_)
    if (!t.mapped) MapOutputs(&t);
  for (std::size_t j = 0; j < outputs_.size(); ++j) {
    bool any = false;
    float total = 0;
    Vector3 s, tr;
    Quaternion q;
    for (std::size_t k = 0; k < tracks_.size(); ++k) {
      const Track& t = tracks_[k];
      // Tracks without positive weight are left out, which also keeps the division by total below
      // away from zero.
      if (!evaluate[k] || !t.set || t.desc.Weight <= 0 || t.animationOf[j] < 0) continue;
      Vector3 ts, tt;
      Quaternion tq;
      t.set->GetSRT(t.set->GetPeriodicPosition(t.desc.Position), static_cast<UINT>(t.animationOf[j]), &ts, &tq, &tt);
      if (!any) {
        s = ts, q = tq, tr = tt, total = t.desc.Weight, any = true;
        continue;
      }
      // Running weighted mean: each track pulls the pose by its share of the weight so far.
      total += t.desc.Weight;
      // With weights 1, 1 and 2 the second track enters with f = 1/2 and the third with 2/4, so
      // the final shares are 1/4, 1/4 and 1/2.
      const float f = t.desc.Weight / total;
      s = Vec3Lerp(s, ts, f);
      tr = Vec3Lerp(tr, tt, f);
      q = QuaternionSlerp(q, tq, f);
    }
    if (any) *outputs_[j].matrix = MatrixFromSrt(s, q, tr);
  }
}

// A step that is not finite is refused before anything changes, since it would spoil the time and
// the track positions for good. Negative steps are accepted and run the tracks backwards.
HRESULT AnimationController::AdvanceTime(double seconds, AnimationCallbackHandler* handler) {
  if (!std::isfinite(seconds)) return D3DERR_INVALIDCALL;
  time_ += seconds;
  RunEvents();
  // A track switched off by a callback of this step still poses its outputs once, so that
  // a set held at its end shows its final pose.
  std::vector<bool> evaluate(tracks_.size());
  struct Pending {
    UINT track;
    void* data;
  };
  // Keys are gathered from all tracks first and delivered afterwards, so a handler that changes a
  // track, as D3DObject::OnAnimationEvent does, cannot affect which keys this step reports.
  std::vector<Pending> callbacks;
  std::vector<void*> keys;
  for (UINT k = 0; k < tracks_.size(); ++k) {
    Track& t = tracks_[k];
    evaluate[k] = t.desc.Enable != FALSE;
    if (!t.desc.Enable) continue;
    const double from = t.desc.Position;
    // The position grows without being wrapped; it is folded into the period only when posing.
    // Speed scales the step, so 0.1 s at speed 0.5 moves it by 0.05.
    t.desc.Position += seconds * t.desc.Speed;
    if (!t.set) continue;
    keys.clear();
    t.set->CollectCallbacks(from, t.desc.Position, &keys);
    for (void* data : keys) callbacks.push_back({k, data});
  }
  if (handler)
    for (const Pending& p : callbacks) handler->HandleCallback(p.track, p.data);
  // Read again after the callbacks, so a track that one of them switched on is posed in this same
  // step.
  for (UINT k = 0; k < tracks_.size(); ++k) evaluate[k] = evaluate[k] || tracks_[k].desc.Enable;
  PoseOutputs(evaluate);
  return S_OK;
}

// The sets are shared with the original, not duplicated. Too many sets for the new limit is an
// error, whereas surplus tracks and events are simply left out. Outputs must be registered on the
// clone before it poses anything. Copying the handle counter keeps new handles distinct from those
// of the copied events.
HRESULT AnimationController::CloneAnimationController(UINT maxOutputs, UINT maxSets, UINT maxTracks, UINT maxEvents,
                                                      std::shared_ptr<AnimationController>* out) const {
  HRESULT hr = Create(maxOutputs, maxSets, maxTracks, maxEvents, out);
  if (FAILED(hr)) return hr;
  AnimationController& c = **out;
  if (sets_.size() > maxSets) {
    out->reset();
    return D3DERR_INVALIDCALL;
  }
  c.sets_ = sets_;
  for (UINT k = 0; k < maxTracks && k < tracks_.size(); ++k) {
    c.tracks_[k].set = tracks_[k].set;
    c.tracks_[k].desc = tracks_[k].desc;
  }
  for (const Event& e : events_)
    if (e.track < maxTracks && c.events_.size() < maxEvents) c.events_.push_back(e);
  c.nextHandle_ = nextHandle_;
  c.time_ = time_;
  return S_OK;
}

}  // namespace d3dx
