// Animation event tables and what the model does when playback passes an event key.
#include <cstring>

#include "core/log.h"
#include "graphics/model/d3d_object.h"
#include "graphics/model/model_services.h"

// The copied records hold the same sound pointers as the source, so each one takes its own
// reference here; the destructor of either table can then release without taking the sound from
// the other.
AnimationEventTable::AnimationEventTable(const AnimationEventTable& other)
    : playback(other.playback), records(other.records) {
  for (Record& r : records)
    if (r.data.sound) GetModelServices().AddRefSound(r.data.sound);
}

AnimationEventTable::~AnimationEventTable() {
  for (Record& r : records)
    if (r.data.sound) GetModelServices().ReleaseSound(r.data.sound);
}

// The data is two 32-bit words, playback and record count, then 12-byte records of time, kind and
// one more value. For kind 0 that value is what the sound is created from. A second table for the
// same set name replaces the first in the map.
HRESULT D3DObject::AddEventTable(const char* setName, const std::uint8_t* data, std::size_t size) {
  std::uint32_t head[2];
  // The record count must fit the data that is there: a table is never read past its end.
  if (size < sizeof head || (std::memcpy(head, data, sizeof head), head[1] > (size - sizeof head) / 12)) {
    LogPrint("%s: event table \"%s\" is truncated", "D3DObject::AddEventTable", setName);
    return E_FAIL;
  }
  auto table = std::make_shared<AnimationEventTable>();
  table->playback = head[0];
  // Sized once and then left alone: ConvertAnimationSets hands out addresses of the records' data
  // as callback keys, and growing the vector would move them.
  table->records.resize(head[1]);
  for (std::uint32_t i = 0; i < head[1]; ++i) {
    std::uint32_t r[3];
    std::memcpy(r, data + sizeof head + i * 12, 12);
    table->records[i] = {r[0], {r[1], r[2], nullptr}};
    if (r[1] == 0) table->records[i].data.sound = GetModelServices().CreateEventSound(r[2]);
  }
  if (!eventMap) eventMap = std::make_unique<std::map<std::string, std::shared_ptr<AnimationEventTable>>>();
  (*eventMap)[setName] = std::move(table);
  return S_OK;
}

HRESULT D3DObjectHandler::HandleCallback(UINT track, void* data) { return model_->OnAnimationEvent(track, data); }

HRESULT D3DObject::OnAnimationEvent(UINT track, void* data) {
  if (track > 1 || !trackArmed[track] || !controller) return S_OK;
  std::shared_ptr<d3dx::AnimationSet> set;
  controller->GetTrackAnimationSet(track, &set);
  const std::string setName = set ? set->GetName() : "";
  // Null data is the end key that ConvertAnimationSets adds to each set. Once any event table
  // exists, playback is decided by the tables alone, and a set without one counts as not playing
  // once; the top four bits of flags matter only when there is no map.
  if (!data) {
    bool once = false;
    if (eventMap) {
      auto it = eventMap->find(setName);
      once = it != eventMap->end() && it->second->playback == 1;
    } else {
      once = (flags >> 28) == 1;
    }
    if (once) {
      // Hold the last pose: the track shows the end once more and is then switched off.
      controller->SetTrackEnable(currentTrack, TRUE);
      controller->SetTrackPosition(currentTrack, currentPeriod);
      controller->SetTrackSpeed(currentTrack, 1.0f);
      controller->SetTrackWeight(currentTrack, 1.0f);
      ResetAnimation();
    }
  }
  // A track other than the current one gets this event through but is disarmed, so the test at the
  // top drops its later ones until it is armed again.
  if (static_cast<int>(track) != currentTrack) trackArmed[track] = 0;
  const auto* event = static_cast<const AnimationEventData*>(data);
  // A sound event ends here and does not reach eventCallback. Other events do, including the end
  // key, for which event is null.
  if (event && event->kind == 0 && event->sound) {
    GetModelServices().PlaySoundOnce(event->sound);
  } else if (eventCallback) {
    eventCallback(this, setName.c_str(), event, eventArg);
  }
  return S_OK;
}
