// The settings steps of start-up: reading the values in their table order, clamping the
// volumes and deriving the sound levels, the network question on a first start, and the
// stored login.
#pragma once

#include <functional>
#include <optional>

// Reads "MsgSkipUnseen" to "SkipBtlTrain" in table order, with the window colour pair.
void ReadStartupSettings();

// A stored volume over 100 becomes 35 (sound), 95 (music) or 100 (voice); then the
// sound-effect, voice and music levels and the movie renderer choice are derived.
void ApplyStartupVolumes();

// 0 when the master or music mute is on, else MusicVolume x MasterVolume within 0-10000.
int MusicVolumeLevel();
// 0 when the master or the own mute is on, else LinearVolumeToLevel of the volume x
// MasterVolume / 10000.
int SoundEffectVolumeLevel();
int VoiceVolumeLevel();

// "ConnectNetwork": asked when absent (askConnect answers yes or no) and written back;
// "AutoUpdate": when absent it follows "ConnectNetwork" and is written back. A question
// left unanswered (no value: the game quit while it was open) is taken as not answerable.
void ResolveNetworkSettings(const std::function<std::optional<bool>()>& askConnect);
// The same when `answerable`; otherwise nobody can be asked: an absent "ConnectNetwork"
// is 0 for this run and neither value is written, so the question comes again (a stored
// one is followed by an absent "AutoUpdate" as above).
void ResolveNetworkSettings(bool answerable, const std::function<std::optional<bool>()>& askConnect);

// Empties the account buffer and appends the stored "UserAccount" bytes (at most 260). A
// password stored beside the user name (by an older build) is removed, also from the settings.
void ReadUserAccount();
