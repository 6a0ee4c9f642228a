/*
 * Drives four volume rows (master, music, effects, voice), each a slider, a number edit and a mute
 * box tied to a pair of fields in g_Settings. A volume_t writes the setting and then tells its
 * notify callback, which derives a playback level and passes it to the sounds; the master's
 * callback forwards the change to the other three. GetVolumeRows creates the rows once and they
 * outlive the page, which binds them in OnInit and unbinds them in OnDestroy. Changes are heard at
 * once but saved when the page closes.
 */
#include "frontend/dialogs/volume_page.h"

#include <array>
#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>

#include "core/audio/direct_sound.h"
#include "core/audio/music.h"
#include "core/audio/music_state.h"
#include "core/audio/sound_cache.h"
#include "core/audio/volume_scale.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/movie/ds_movie9.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/startup_settings.h"
#include "core/text_literal.h"
#include "frontend/dialogs/config_dialog.h"

using platform::ControlKind;
using platform::ControlSpec;
using platform::DialogPage;

namespace {

constexpr int kBoostCheck = 1048;
constexpr int kVolumePageResetButton = 1049;
constexpr int kVolumePageVoicePathKind = 16;   // "voice\%s"
constexpr int kSoundPathKind = 14;   // "sound\%s"
constexpr const char* kBoostSample = "Kr010000";

// "123" and nothing else, as the number edits accept; false for anything else.
bool ParseUnsigned(const std::string& text, long* value) {
  // Nine digits at most, so the number stays inside a 32-bit long. On failure `*value` is left as
  // it was.
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// Derives the music level from the settings and hands it to the music window, if there is one;
// SendMessageA returns after the window has handled it. The movie's music follows even without
// that window.
void SendMusicLevel() {
  g_MusicLevel = MusicVolumeLevel();
  MusicState& m = Music();
  if (m.window) {
    m.target_volume = g_MusicLevel;
    SendMessageA(m.window, WM_MUSIC_VOLUME, static_cast<WPARAM>(g_MusicLevel), 0);
  }
  DSMovie9::SetVolume(MovieMusicAttenuation());
}

}  // namespace

// Multiplies the two percentages into a fraction: music 80 and master 50 give 4000 / 10000 = 0.4.
// The cast to double keeps the division from truncating to 0. Either mute gives -10000, which is
// silence.
long MovieMusicAttenuation() {
  const Settings& s = g_Settings;
  if (s.MasterMute || s.MusicMute) return -10000;
  return LinearToAttenuation(static_cast<double>(s.MusicVolume) * s.MasterVolume / 10000.0);
}

// The setting pointers are borrowed and must stay valid as long as the row is used. Nothing is
// notified here, which GetVolumeRows relies on.
volume_t::volume_t(int slider, int edit, int mute, int label, std::int32_t* volumeSetting,
                   std::int32_t* muteSetting, notify_fn fn)
    : sliderId(slider), editId(edit), muteId(mute), labelId(label), volume(volumeSetting), muted(muteSetting),
      notify(std::move(fn)) {}

// The range is set before ShowValue places the thumb in it. With a null page the two Show methods
// return at once, and just the callback hears of the call.
void volume_t::Bind(DialogPage* page) {
  page_ = page;
  if (page_) {
    page_->SetRange(sliderId, 0, 100);
    page_->SetTextLimit(editId, 5);
  }
  ShowValue();
  ShowMute();
  Notify(kBound);
}

// Touches a control just when it disagrees with the setting, so text being typed is not rewritten
// needlessly: "050" stays while the volume is 50. Empty or non-numeric text does not parse and is
// replaced by the setting's number.
void volume_t::ShowValue() {
  if (!page_) return;
  if (page_->Position(sliderId) != *volume) page_->SetPosition(sliderId, *volume);
  long shown = 0;
  if (!ParseUnsigned(page_->Text(editId), &shown) || shown != *volume) page_->SetText(editId, std::to_string(*volume));
}

// Whether the row is usable is the callback's answer, so a muted master disables the other rows
// without checking their mute boxes. The mute box itself is left enabled, or the player could not
// undo the mute.
void volume_t::ShowMute() {
  if (!page_) return;
  if (page_->Checked(muteId) != (*muted != 0)) page_->SetChecked(muteId, *muted != 0);
  const bool enabled = Notify(kIsDisabled) == 0;
  page_->SetEnabled(sliderId, enabled);
  page_->SetEnabled(editId, enabled);
  page_->SetEnabled(labelId, enabled);
}

// The setting and the level are updated before the test sound starts, so the loop takes up the new
// volume. Unbound, the row keeps its setting but still starts or stops the sound.
bool volume_t::OnScroll(int code) {
  if (page_) {
    const int position = std::clamp(page_->Position(sliderId), 0, 100);
    if (position != *volume) {
      *volume = position;
      Notify(kVolumeChanged);
      ShowValue();
    }
  }
  if (code == platform::TB_THUMBPOSITION)
    StopTestSound();
  else if (code == platform::TB_THUMBTRACK)
    StartTestSound();
  return true;
}

bool volume_t::OnCommand(int id, int code) {
  if (!page_) return false;
  if (id == editId && code == platform::EN_UPDATE) {
    long value = 0;
    const bool valid = ParseUnsigned(page_->Text(editId), &value);
    // Larger entries are capped: typing 250 at volume 80 stores 100, and ShowValue rewrites the
    // edit to match.
    if (valid && value > 99) value = 100;
    // An update raised by ShowValue's own text would end here, because the setting already has
    // that number.
    if (valid && value == *volume) return true;
    if (valid) {
      *volume = static_cast<std::int32_t>(value);
      Notify(kVolumeChanged);
    }
    ShowValue();
    return true;
  }
  if (id == muteId && code == platform::BN_CLICKED) {
    const std::int32_t state = page_->Checked(muteId) ? 1 : 0;
    if (state != *muted) {
      *muted = state;
      // A mute changes both what is heard and which rows are enabled, so the levels and the
      // controls are each notified.
      Notify(kVolumeChanged);
      Notify(kMuteChanged);
      ShowMute();
    }
    return true;
  }
  return false;
}

// The callback puts the defaults into the settings and nothing else; Refresh then carries them to
// the levels and the controls.
void volume_t::Reset() {
  StopTestSound();
  Notify(kSetDefaults);
  Refresh();
}

// Notifies without comparing, for settings that were changed by other means than the row's own
// controls.
void volume_t::Refresh() {
  Notify(kVolumeChanged);
  Notify(kMuteChanged);
  ShowValue();
  ShowMute();
}

se_volume_t::se_volume_t(int slider, int edit, int mute, int label, std::int32_t* volumeSetting,
                         std::int32_t* muteSetting, notify_fn fn, int kind, std::string sound)
    : volume_t(slider, edit, mute, label, volumeSetting, muteSetting, std::move(fn)), soundKind(kind),
      testSound(std::move(sound)) {}

// Releases the sound directly, because StopTestSound would also run ApplyLevels, which walks
// g_directSound and calls `notify`.
se_volume_t::~se_volume_t() {
  if (test_) test_->Release();
  test_ = nullptr;
  notify = nullptr;
}

// Called for each tracking step of a drag; the buffer is created once and kept while `test_` is
// set. When it cannot be created, ApplyLevels still runs for the sounds already playing.
void se_volume_t::StartTestSound() {
  if (!test_ && g_directSound) {
    const char* path = GetResourcePath(soundKind == kSoundKindVoice ? kVolumePageVoicePathKind : kSoundPathKind, testSound.c_str());
    DSSound* sound = nullptr;
    if (path && *path && SUCCEEDED(g_directSound->CreateWaveBuffer(path, &sound, DSBCAPS_CTRLVOLUME, 0, 1.0f)) &&
        sound) {
      test_ = sound;
      if (sound->buffer) sound->buffer->Play(0, 0, DSBPLAY_LOOPING);
      // ApplyLevels selects sounds by kind and scales them by owner_volume, so both are set before
      // it runs; 100 leaves the row's level unreduced.
      sound->sound_kind = soundKind;
      sound->owner_volume = 100;
    }
  }
  ApplyLevels();
}

void se_volume_t::StopTestSound() {
  if (test_) test_->Release();
  test_ = nullptr;
  ApplyLevels();
}

// Gives the sounds of this kind the row's level, scaled by each sound's own percentage: level 8000
// and owner_volume 50 give 4000 - 10000 = -6000. The lock is held while the list is walked, and
// sounds already at their value are skipped.
void se_volume_t::ApplyLevels() {
  if (!g_directSound) return;
  const long level = Notify(kLevel);
  std::lock_guard lock(SoundLock());
  for (DSSound* sound : g_directSound->sounds) {
    if (sound->sound_kind != soundKind) continue;
    const LONG attenuation = static_cast<LONG>(level * sound->owner_volume / 100 - 10000);
    if (attenuation != sound->volume) sound->SetVolume(attenuation);
  }
}

// Builds the rows on first use and returns the same ones afterwards; VolumeRows holds plain
// pointers, and the unique_ptr statics own the objects. The master, effects and voice callbacks
// call this function again, so they must not run before `rows` is initialised: re-entering the
// initialisation of a static is undefined behaviour.
VolumeRows& GetVolumeRows() {
  static std::unique_ptr<volume_t> master, music;
  static std::unique_ptr<se_volume_t> effects, voice;
  static VolumeRows rows = [] {
    Settings& s = g_Settings;
    VolumeRows r{};
    master = std::make_unique<volume_t>(1033, 1034, 1032, 1035, &s.MasterVolume, &s.MasterMute, [](volume_t::notify_t what) -> long {
      VolumeRows& all = GetVolumeRows();
      switch (what) {
        // The master pushes no level itself; each of the other rows recomputes its own.
        case volume_t::kVolumeChanged:
          for (volume_t* row : {all.music, static_cast<volume_t*>(all.effects), static_cast<volume_t*>(all.voice)})
            row->Notify(volume_t::kVolumeChanged);
          return 0;
        case volume_t::kMuteChanged:
          for (volume_t* row : {all.music, static_cast<volume_t*>(all.effects), static_cast<volume_t*>(all.voice)})
            row->ShowMute();
          return 0;
        case volume_t::kSetDefaults:
          g_Settings.MasterVolume = DefaultSettings().MasterVolume;
          g_Settings.MasterMute = 0;
          return 0;
        case volume_t::kIsDisabled: return g_Settings.MasterMute;
        default: return 0;
      }
    });
    music = std::make_unique<volume_t>(1037, 1038, 1036, 1039, &s.MusicVolume, &s.MusicMute, [](volume_t::notify_t what) -> long {
      switch (what) {
        case volume_t::kVolumeChanged: SendMusicLevel(); return 0;
        case volume_t::kSetDefaults:
          g_Settings.MusicVolume = DefaultSettings().MusicVolume;
          g_Settings.MusicMute = 0;
          return 0;
        // Disabled by its own mute or by the master's; the effects and voice rows answer the same
        // way.
        case volume_t::kIsDisabled: return g_Settings.MasterMute || g_Settings.MusicMute;
        case volume_t::kLevel: return g_MusicLevel;
        default: return 0;
      }
    });
    // Sounds already playing follow at once, not only while a thumb is dragged.
    effects = std::make_unique<se_volume_t>(
        1041, 1042, 1040, 1043, &s.SoundVolume, &s.SoundMute,
        [](volume_t::notify_t what) -> long {
          switch (what) {
            case volume_t::kVolumeChanged:
              // The level must be stored first, since ApplyLevels reads it back through kLevel.
              g_SoundEffectLevel = SoundEffectVolumeLevel();
              GetVolumeRows().effects->ApplyLevels();
              return 0;
            case volume_t::kSetDefaults:
              g_Settings.SoundVolume = DefaultSettings().SoundVolume;
              g_Settings.SoundMute = 0;
              return 0;
            case volume_t::kIsDisabled: return g_Settings.MasterMute || g_Settings.SoundMute;
            case volume_t::kLevel: return g_SoundEffectLevel;
            default: return 0;
          }
        },
        kSoundKindEffect, "se_win");
    voice = std::make_unique<se_volume_t>(
        1045, 1046, 1044, 1047, &s.VoiceVolume, &s.VoiceMute,
        [](volume_t::notify_t what) -> long {
          switch (what) {
            case volume_t::kVolumeChanged:
              g_VoiceLevel = VoiceVolumeLevel();
              GetVolumeRows().voice->ApplyLevels();
              return 0;
            case volume_t::kSetDefaults:
              g_Settings.VoiceVolume = DefaultSettings().VoiceVolume;
              g_Settings.VoiceMute = 0;
              return 0;
            case volume_t::kIsDisabled: return g_Settings.MasterMute || g_Settings.VoiceMute;
            case volume_t::kLevel: return g_VoiceLevel;
            default: return 0;
          }
        },
        kSoundKindVoice, "Kr010000");
    r.master = master.get();
    r.music = music.get();
    r.effects = effects.get();
    r.voice = voice.get();
    return r;
  }();
  return rows;
}

std::vector<ControlSpec> VolumePageProc::Layout() const {
  struct Row {
    const char* name;
    int slider, edit, mute, label;
  };
  // These ids must match the ones GetVolumeRows gives its rows, or a control would have no row to
  // handle it. The name labels get -1, as nothing addresses them.
  const Row rows[] = {{"マスター", 1033, 1034, 1032, 1035},
                      {"音楽", 1037, 1038, 1036, 1039},
                      {"効果音", 1041, 1042, 1040, 1043},
                      {"音声", 1045, 1046, 1044, 1047}};
  std::vector<ControlSpec> layout;
  int line = 0;
  for (const Row& row : rows) {
    layout.push_back({-1, ControlKind::kLabel, Sjis(row.name), line, 0});
    layout.push_back({row.slider, ControlKind::kSlider, "", line, 1});
    layout.push_back({row.edit, ControlKind::kEdit, "", line, 2});
    layout.push_back({row.label, ControlKind::kLabel, Sjis("％"), line, 3});
    layout.push_back({row.mute, ControlKind::kCheck, Sjis("ミュート"), line, 4});
    ++line;
  }
  layout.push_back({kBoostCheck, ControlKind::kCheck, Sjis("音声を大きくする"), line++, 0, 3});
  layout.push_back({kVolumePageResetButton, ControlKind::kButton, Sjis("このページを初期設定に戻す"), line, 0, 3});
  return layout;
}

void VolumePageProc::OnInit(DialogPage& page) {
  VolumeRows& rows = GetVolumeRows();
  // Binding shows the current settings. The callbacks read both mutes from g_Settings, so a row
  // does not depend on the master being bound before it.
  for (volume_t* row : {static_cast<volume_t*>(rows.voice), static_cast<volume_t*>(rows.effects), rows.music, rows.master})
    row->Bind(&page);
  page.SetChecked(kBoostCheck, g_Settings.VoicePower != 0);
  static constexpr ToolTipEntry kTips[] = {
      {1033, "全体の音量を調整します。"},       {1034, "全体の音量を調整します。"},
      {1037, "音楽の音量を調整します。"},       {1038, "音楽の音量を調整します。"},
      {1041, "効果音の音量を調整します。"},     {1042, "効果音の音量を調整します。"},
      {1045, "音声の音量を調整します。"},       {1046, "音声の音量を調整します。"},
      {1032, "音を鳴らさないようにします。"},   {1036, "音楽を鳴らさないようにします。"},
      {1040, "効果音を鳴らさないようにします。"}, {1044, "音声を鳴らさないようにします。"},
      {1048, "音声の音量を増幅します。"},       {1049, ""},
  };
  AttachToolTips(page, kTips);
}

bool VolumePageProc::OnCommand(DialogPage& page, int id, int code) {
  VolumeRows& rows = GetVolumeRows();
  // The rows get the command first; each answers true just for its own edit and mute box.
  for (volume_t* row : {rows.master, rows.music, static_cast<volume_t*>(rows.effects), static_cast<volume_t*>(rows.voice)})
    if (row->OnCommand(id, code)) return true;
  if (id == kBoostCheck) {
    g_Settings.VoicePower = page.Checked(kBoostCheck) ? 1 : 0;
    {
      // Voices already decoded at the other gain are decoded again.
      std::lock_guard lock(velmora::sound::cache_lock());
      velmora::sound::clear_cache();
    }
    if (!g_directSound) return true;
    const char* path = GetResourcePath(kVolumePageVoicePathKind, kBoostSample);
    DSSound* sound = nullptr;
    // The sample is created with the gain just chosen, so the player hears the difference at once.
    const float gain = g_Settings.VoicePower ? velmora::sound::kVoiceGain : 1.0f;
    if (!path || !*path || FAILED(g_directSound->CreateWaveBuffer(path, &sound, DSBCAPS_CTRLVOLUME, 0, gain)) || !sound)
      return true;
    // The volume is set before playback starts, and the pointer is not used again after
    // PlayAndDelete.
    sound->SetVolume(g_VoiceLevel - 10000);
    sound->PlayAndDelete();
    return true;
  }
  if (id == kVolumePageResetButton && code == platform::BN_CLICKED) {
    if (!ConfirmPageReset(page)) return true;
    // The music device has no control on this page but is reset along with it.
    g_Settings.MusicDevice = 1;
    for (volume_t* row : {rows.master, rows.music, static_cast<volume_t*>(rows.effects), static_cast<volume_t*>(rows.voice)})
      row->Reset();
    g_Settings.VoicePower = 0;
    if (page.Enabled(kBoostCheck)) page.SetChecked(kBoostCheck, false);
    // The stored values go after the settings in memory have their defaults. When the page closes,
    // OnDestroy calls WriteDwordSetting for each of these names except MusicDevice.
    for (const char* name : {"MusicDevice", "MasterVolume", "SoundVolume", "MusicVolume", "VoiceVolume", "MasterMute",
                             "SoundMute", "MusicMute", "VoiceMute", "VoicePower"})
      DeleteRegistryValue("main", name);
    return true;
  }
  return false;
}

void VolumePageProc::OnScroll(DialogPage&, int id, int code) {
  VolumeRows& rows = GetVolumeRows();
  for (volume_t* row : {rows.master, rows.music, static_cast<volume_t*>(rows.effects), static_cast<volume_t*>(rows.voice)})
    if (row->OwnsSlider(id)) {
      row->OnScroll(code);
      return;
    }
}

void VolumePageProc::OnDestroy(DialogPage&) {
  VolumeRows& rows = GetVolumeRows();
  // The test sounds stop while the rows are still bound. Unbinding matters because the rows are
  // statics that outlive this page.
  for (volume_t* row : {static_cast<volume_t*>(rows.voice), static_cast<volume_t*>(rows.effects), rows.music, rows.master}) {
    row->StopTestSound();
    row->Unbind();
  }
  for (const char* name : {"MasterVolume", "SoundVolume", "MusicVolume", "VoiceVolume", "MasterMute", "SoundMute",
                           "MusicMute", "VoiceMute", "VoicePower"})
    WriteDwordSetting(name);
  // These are the derived playback levels, not the percentages on the sliders.
  LogPrint("Sound levels: music %d, effects %d, voice %d", g_MusicLevel, g_SoundEffectLevel, g_VoiceLevel);
}
