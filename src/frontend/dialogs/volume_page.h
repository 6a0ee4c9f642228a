// The "サウンド" page of the settings dialog: master, music, sound-effect and voice volumes,
// each a row of slider, number edit, percent label and mute check box, plus the voice
// boost. Every change acts on the running game at once: the music player gets its new
// level, sounds already playing are set to theirs, and sounds started later use it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dialogs/dialog_page.h"

class DSSound;

// The movie's sound follows the music: attenuation in hundredths of a decibel (the levels
// themselves are the start-up settings' MusicVolumeLevel and its neighbours).
long MovieMusicAttenuation();

// One volume row: binds its controls to a volume and a mute setting and reports every
// change through its notification function.
class volume_t {
 public:
  enum notify_t : int {
    kBound = 0,          // the row was bound to a page
    kVolumeChanged = 1,  // the volume (or what it depends on) changed
    kMuteChanged = 2,
    kSetDefaults = 3,
    kIsDisabled = 4,  // non-zero: muted here or by the master
    kLevel = 5,       // the row's current level, 0..10000
  };
  using notify_fn = std::function<long(notify_t)>;

  volume_t(int sliderId, int editId, int muteId, int labelId, std::int32_t* volume, std::int32_t* muted,
           notify_fn notify);
  virtual ~volume_t() = default;
  volume_t(const volume_t&) = delete;
  volume_t& operator=(const volume_t&) = delete;

  void Bind(platform::DialogPage* page);
  void Unbind() { page_ = nullptr; }
  bool OwnsSlider(int id) const { return id == sliderId; }
  // A scroll code from the row's slider; always handled.
  bool OnScroll(int code);
  // True when the command was the row's (its edit or its mute check box).
  bool OnCommand(int id, int code);
  void Reset();
  void ShowValue();
  void ShowMute();
  void Refresh();
  long Notify(notify_t what) { return notify ? notify(what) : 0; }

  // The test sound (nothing here; the effect and voice rows play one).
  virtual void StartTestSound() {}
  virtual void StopTestSound() {}

  const int sliderId, editId, muteId, labelId;
  std::int32_t* const volume;
  std::int32_t* const muted;
  notify_fn notify;

 protected:
  platform::DialogPage* page_ = nullptr;
};

// A row whose sounds can be heard while its slider is dragged: the test sound loops at the
// changing level and stops when the thumb is released.
class se_volume_t : public volume_t {
 public:
  se_volume_t(int sliderId, int editId, int muteId, int labelId, std::int32_t* volume, std::int32_t* muted,
              notify_fn notify, int soundKind, std::string testSound);
  ~se_volume_t() override;
  void StartTestSound() override;
  void StopTestSound() override;
  // Sets every live sound of the row's kind to the row's level.
  void ApplyLevels();
  bool TestSoundPlaying() const { return test_ != nullptr; }

  const int soundKind;  // 1 sound effects, 2 voices
  const std::string testSound;

 private:
  DSSound* test_ = nullptr;
};

// The four rows, made on the page's first opening and kept for the run.
struct VolumeRows {
  volume_t* master;
  volume_t* music;
  se_volume_t* effects;
  se_volume_t* voice;
};
VolumeRows& GetVolumeRows();

class VolumePageProc : public platform::DialogPageProc {
 public:
  std::vector<platform::ControlSpec> Layout() const override;
  void OnInit(platform::DialogPage& page) override;
  bool OnCommand(platform::DialogPage& page, int id, int code) override;
  void OnScroll(platform::DialogPage& page, int id, int code) override;
  void OnDestroy(platform::DialogPage& page) override;
};
