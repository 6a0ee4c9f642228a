/*
 * Lets the player switch character voices on and off and set each one's volume. The state lives in
 * two places, the VoiceSettings() array in memory and the "voice" registry key. RefreshVoiceRow
 * draws a row from the registry, so a change has to be written before the row is refreshed. A name
 * button opens a second dialog, run by VoicePopupProc, that edits a local VoicePopupState and
 * plays a looping sample while the slider is dragged; its result is taken over after OK. The skip
 * switch is saved when the page is destroyed.
 */
#include "frontend/dialogs/voice_page.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/audio/direct_sound.h"
#include "core/audio/ds_sound.h"
#include "core/audio/sound_cache.h"
#include "core/files/resource_path.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/dialogs/config_dialog.h"
#include "frontend/dialogs/message_page.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "scenario/voice_settings.h"

using platform::ControlKind;
using platform::ControlSpec;
using platform::DialogPage;

namespace {

enum : int {
  kMaleCheck = 1107,
  kFemaleCheck = 1110,
  kVoiceSkipCheck = 1113,
  kVoicePageResetButton = 1114,
  kPopupSlider = 1045,
  kPopupEdit = 1046,
};

constexpr int kVoicePathKind = 16;  // "voice\%s"
constexpr const char* kDefaultSample = "Kr010000";

// Shows the row's popup over the page's dialog (`owner`); true when it ended with OK.
bool ShowVoicePopup(VoicePopupState& state, HWND owner) {
  // The popup's page works on `state` through a pointer, so the state must outlive the dialog;
  // OnCommand keeps it as a local until this returns.
  platform::TabbedDialog popup;
  popup.caption = state.name;
  popup.owner = owner;
  popup.tabs = {state.name};
  popup.close_label = "OK";
  popup.hide_tabs = true;
  popup.make_page = [&state](int) { return std::make_unique<VoicePopupProc>(&state); };
  popup.tooltips_shown = [] { return g_Settings.BalloonEnable != 0; };
  popup.tooltip_delay_ms = [] { return static_cast<int>(g_Settings.BalloonTime); };
  EnableDialogBox(true);
  const int result = platform::ShowTabbedDialog(popup);
  EnableDialogBox(false);
  return result == 1;
}

constexpr const char* kVoiceKey = "voice";

// The names on the rows' buttons, in table order.
const char* const kRowNames[kVoiceCharacterRows] = {
    "アルト",   "アルト（別）", "ボラン", "セドリック", "ダヴェン", "エドリン", "ファルク",
    "ゴルム",   "ハルヴァル",   "イヴォ", "ヨラン",     "その他（男性）", "ミラ", "ネラ",
    "オルウェン", "ペトラ",     "クエナ", "ロサ",       "サリア",   "テッサ", "ウラ",
    "ヴェーダ", "ウィン",       "イゾルデ", "その他（女性）",
};

// A group with no stored switch counts as on, which is why a page reset can simply delete the
// values.
bool GroupOn(const char* name) {
  DWORD on = 1;
  if (!ReadRegistryValue(kVoiceKey, name, &on, 4)) on = 1;
  return on != 0;
}

// For a character with notAlwaysKnown set, a stored value is also what makes RefreshVoiceRow show
// the name.
bool RowStored(int row) { return HasRegistryValue(kVoiceKey, VoiceCharacterTable[row].settingName); }

// Writes the row's whole word, volume and flags together. The row counts as stored from then on,
// so calling this for a masked character would reveal its name.
void WriteRow(int row) {
  WriteRegistryValue(kVoiceKey, VoiceCharacterTable[row].settingName, REG_DWORD, &VoiceSettings()[row].setting, 4);
  VoiceSettings()[row].notStored = 0;
}

// `which` picks the control: 0 is the name button, 1 the check box. Returns -1 when no row owns
// the id.
int RowOfControl(int id, int which) {
  for (int row = 0; row < kVoiceCharacterRows; ++row)
    if (VoiceCharacterTable[row].controls[which] == id) return row;
  return -1;
}

}  // namespace

// The low 16 bits of the stored word are the volume in percent, and kVoiceSpeakerOff marks the row
// as switched off. A stored 80 gives a button text such as "ミラ : 80%". A row without a stored
// value is shown at 100 % when notAlwaysKnown is 0; otherwise it is masked and disabled.
void RefreshVoiceRow(DialogPage& page, int row, bool maleOn, bool femaleOn) {
  const VoiceCharacter& c = VoiceCharacterTable[row];
  const int button = c.controls[0], check = c.controls[1];
  std::uint32_t value = 100;
  const bool stored = ReadRegistryValue(kVoiceKey, c.settingName, &value, 4);
  if (stored || c.notAlwaysKnown == 0) {
    // The character's name is the button's text up to " : ".
    std::string name = page.Text(button);
    if (const auto cut = name.find(" : "); cut != std::string::npos) name.resize(cut);
    // A masked row has lost its name from the button, so the name comes from the table.
    if (name.empty() || name == Sjis("？？？")) name = Sjis(kRowNames[row]);
    char text[128];
    std::snprintf(text, sizeof text, "%s : %d%%", name.c_str(), static_cast<int>(value & 0xFFFF));
    page.SetText(button, text);
    const bool groupOn = c.female ? femaleOn : maleOn;
    const bool on = (value & kVoiceSpeakerOff) == 0;
    // The button needs both switches on; the check box needs just the group's, so a silenced row
    // can be turned on again.
    page.SetEnabled(button, groupOn && on);
    page.SetEnabled(check, groupOn);
    page.SetChecked(check, on);
  } else {
    page.SetText(button, Sjis("？？？"));
    page.SetEnabled(button, false);
    page.SetEnabled(check, false);
    page.SetChecked(check, true);
  }
}

std::vector<ControlSpec> VoicePageProc::Layout() const {
  std::vector<ControlSpec> layout = {
      {kMaleCheck, ControlKind::kCheck, Sjis("男性"), 0, 0, 2},
      {kFemaleCheck, ControlKind::kCheck, Sjis("女性"), 0, 2, 2},
  };
  int line[2] = {1, 1};
  for (int row = 0; row < kVoiceCharacterRows; ++row) {
    const VoiceCharacter& c = VoiceCharacterTable[row];
    const int column = c.female ? 2 : 0;
    layout.push_back({c.controls[1], ControlKind::kCheck, "", line[c.female], column});
    layout.push_back({c.controls[0], ControlKind::kButton, Sjis(kRowNames[row]), line[c.female], column + 1});
    ++line[c.female];
  }
  const int bottom = std::max(line[0], line[1]);
  layout.push_back({kVoiceSkipCheck, ControlKind::kCheck, Sjis("メッセージを進めるとき、音声を止める"), bottom, 0, 4});
  layout.push_back({kVoicePageResetButton, ControlKind::kButton, Sjis("このページを初期設定に戻す"), bottom + 1, 1, 2});
  return layout;
}

void VoicePageProc::OnInit(DialogPage& page) {
  page.SetScrolled(true);  // a row for each character: taller than the dialog
  page.SetChecked(kVoiceSkipCheck, g_Settings.VoiceSkip != 0);
  const bool male = GroupOn("male"), female = GroupOn("female");
  page.SetChecked(kMaleCheck, male);
  page.SetChecked(kFemaleCheck, female);
  for (int row = 0; row < kVoiceCharacterRows; ++row) {
    RefreshVoiceRow(page, row, male, female);
    AttachToolTip(page, VoiceCharacterTable[row].controls[0], Sjis("音声の音量を調整します。"));
    AttachToolTip(page, VoiceCharacterTable[row].controls[1], Sjis("音声をON/OFFします。"));
  }
  static constexpr ToolTipEntry kTips[] = {
      {1107, "男性陣全ての音声をON/OFFします。"},
      {1110, "女性陣全ての音声をON/OFFします。"},
      {1113, "シナリオパートで次のメッセージへ進めるときに、再生中の音声を止め、次の音声を聞き取りやすくします。"},
      {1114, ""},
  };
  AttachToolTips(page, kTips);
}

bool VoicePageProc::OnCommand(DialogPage& page, int id, int code) {
  if (code != platform::BN_CLICKED) return false;
  if (id == kMaleCheck || id == kFemaleCheck) {
    const bool male = page.Checked(kMaleCheck), female = page.Checked(kFemaleCheck);
    WriteRegistryDword(male ? 1 : 0, 1, kVoiceKey, "male");
    WriteRegistryDword(female ? 1 : 0, 1, kVoiceKey, "female");
    const int group = id == kFemaleCheck ? 1 : 0;
    const bool on = group ? female : male;
    for (int row = 0; row < kVoiceCharacterRows; ++row) {
      if (VoiceCharacterTable[row].female != group) continue;
      std::uint32_t& flags = VoiceSettings()[row].setting;
      // The group has a flag of its own, so a row's volume and its own switch survive turning the
      // group off and on.
      flags = on ? flags & ~kVoiceGroupOff : flags | kVoiceGroupOff;
      // The flag changes in memory for the whole group, but rows never stored are not written, as
      // that would reveal characters still shown as "？？？".
      if (RowStored(row)) WriteRow(row);
      RefreshVoiceRow(page, row, male, female);
    }
    return true;
  }
  if (id == kVoicePageResetButton) {
    if (!ConfirmPageReset(page)) return true;
    g_Settings.VoiceSkip = 0;
    page.SetChecked(kVoiceSkipCheck, false);
    // With these values deleted, GroupOn reads both groups as on, and OnDestroy leaves VoiceSkip
    // unstored while it is off.
    DeleteRegistryValue("main", "VoiceSkip");
    DeleteRegistryValue(kVoiceKey, "male");
    DeleteRegistryValue(kVoiceKey, "female");
    page.SetChecked(kMaleCheck, true);
    page.SetChecked(kFemaleCheck, true);
    for (int row = 0; row < kVoiceCharacterRows; ++row) {
      VoiceSettings()[row].setting = 100;  // both groups are on again
      if (RowStored(row)) WriteRow(row);
      RefreshVoiceRow(page, row, true, true);
    }
    return true;
  }
  // The popup works on a copy, so leaving it without OK changes nothing. The name is the button's
  // text before " : ", for example "ミラ" from "ミラ : 80%".
  if (const int row = RowOfControl(id, 0); row >= 0) {
    const std::uint32_t flags = VoiceSettings()[row].setting;
    VoicePopupState state;
    state.row = row;
    state.button = id;
    state.name = page.Text(id).substr(0, page.Text(id).find(" : "));
    state.on = (flags & kVoiceSpeakerOff) == 0;
    state.volume = static_cast<int>(flags & 0xFFFF);
    if (ShowVoicePopup(state, page.Window())) {
      SetVoiceSetting(id, state.volume, state.on);
      RefreshVoiceRow(page, row, GroupOn("male"), GroupOn("female"));
    }
    return true;
  }
  if (const int row = RowOfControl(id, 1); row >= 0) {
    std::uint32_t& flags = VoiceSettings()[row].setting;
    flags = page.Checked(id) ? flags & ~kVoiceSpeakerOff : flags | kVoiceSpeakerOff;
    // Written even when nothing was stored yet: the box is enabled just for rows whose name is
    // already shown, so this reveals nothing.
    WriteRow(row);
    RefreshVoiceRow(page, row, GroupOn("male"), GroupOn("female"));
    return true;
  }
  return false;
}

// Covers a popup destroyed without OnDestroy; after OnDestroy it does nothing, because the pointer
// has been cleared.
VoicePopupProc::~VoicePopupProc() { ReleaseTestVoice(); }

std::string VoicePopupProc::SampleVoice(int row) {
  char last[128];
  if (GetLastVoice(row, last, sizeof last)) return last;
  const char* sample = VoiceCharacterTable[row].sampleVoice;
  // A null or empty table entry falls through to the default sample.
  return sample && *sample ? sample : kDefaultSample;
}

std::vector<ControlSpec> VoicePopupProc::Layout() const {
  return {
      {kPopupSlider, ControlKind::kSlider, "", 0, 0, 3},
      {kPopupEdit, ControlKind::kEdit, "", 1, 1},
      {-1, ControlKind::kLabel, "%", 1, 2},
  };
}

void VoicePopupProc::OnInit(DialogPage& page) {
  page.SetRange(kPopupSlider, 0, 100);
  page.SetPosition(kPopupSlider, state_->volume);
  // Three characters are enough for "100".
  page.SetTextLimit(kPopupEdit, 3);
  page.SetText(kPopupEdit, std::to_string(state_->volume));
  AttachToolTip(page, kPopupSlider, Sjis("音声の音量を調整します。"));
  AttachToolTip(page, kPopupEdit, Sjis("音声の音量を調整します。"));
}

bool VoicePopupProc::OnCommand(DialogPage& page, int id, int code) {
  if (id != kPopupEdit || code != platform::EN_UPDATE) return false;
  SyncSliderEdit(page, kPopupSlider, kPopupEdit, &state_->volume, EditNumber(page.Text(kPopupEdit)), 100);
  return true;
}

void VoicePopupProc::ReleaseTestVoice() {
  if (test_) test_->Release();
  test_ = nullptr;
}

// The volume is taken over first, whatever the slider's code. The code then decides about the
// sound: dragging starts the loop, releasing the thumb ends it, and other codes just adjust a loop
// that is already playing.
void VoicePopupProc::OnScroll(DialogPage& page, int id, int code) {
  if (id != kPopupSlider) return;
  SyncSliderEdit(page, kPopupSlider, kPopupEdit, &state_->volume, page.Position(kPopupSlider), 100);
  if (code == platform::TB_THUMBPOSITION) {
    ReleaseTestVoice();
    return;
  }
  if (code == platform::TB_THUMBTRACK) {
    // Tracking codes repeat during a drag, so the buffer is created once and reused.
    if (!test_) {
      if (!g_directSound) return;
      const std::string name = SampleVoice(state_->row);
      const char* path = GetResourcePath(kVoicePathKind, name.c_str());
      const float gain = g_Settings.VoicePower ? velmora::sound::kVoiceGain : 1.0f;
      DSSound* sound = nullptr;
      // A failure here means a drag without sound; the new volume has already been taken over.
      if (!path || !*path || FAILED(g_directSound->CreateWaveBuffer(path, &sound, DSBCAPS_CTRLVOLUME, 0, gain)) || !sound)
        return;
      test_ = sound;
      if (sound->buffer) sound->buffer->Play(0, 0, DSBPLAY_LOOPING);
    }
  } else if (!test_) {
    return;
  }
  // DirectSound counts attenuation in hundredths of a decibel, from 0 for full volume to -10000
  // for silence: a g_VoiceLevel of 9000 gives -1000. The row's percentage is applied on top, 50 as
  // the factor 0.5.
  LONG attenuation = g_VoiceLevel - 10000;
  if (state_->volume < 100) attenuation = velmora::sound::scale_volume(attenuation, state_->volume / 100.0);
  test_->SetVolume(attenuation);
}

void VoicePopupProc::OnDestroy(DialogPage&) { ReleaseTestVoice(); }

void VoicePageProc::OnScroll(DialogPage&, int, int) {}

void VoicePageProc::OnDestroy(DialogPage& page) {
  g_Settings.VoiceSkip = page.Checked(kVoiceSkipCheck) ? 1 : 0;
  // Off is written just when a value exists, so an untouched default leaves no registry entry.
  if (g_Settings.VoiceSkip == 1 || HasRegistryValue("main", "VoiceSkip")) WriteDwordSetting("VoiceSkip");
}
