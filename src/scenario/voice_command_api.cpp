// The sound, voice, music and movie commands of the script API.
#include "scenario/backlog.h"
#include "scenario/scenario_movie.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_music.h"
#include "scenario/scenario_script_api.h"
#include "scenario/scenario_sounds.h"
#include "scenario/system_flags.h"
#include "scenario/voice_player.h"
#include "scenario/voice_settings.h"
#include "scenario/voice_volume.h"
#include "script/script_binding.h"

namespace {

using S = const char*;

// The voice joins the backlog entry being built, also when it is silent (off, muted,
// skipping); a voice that cannot be loaded does not.
bool PlayVoiceBody(S name) {
  if (!PlayVoice(name)) return false;
  // Reached also when PlayVoice gave true without sound, so a muted line can still be replayed
  // from the backlog.
  if (!GetSystemFlag(kSystemFlagBacklogRecordingOff)) AddBacklogVoice(name);
  return true;
}
void StopVoiceBody() { StopAllVoices(); }
double GetVoiceTimeBody(S name) { return GetVoiceTime(name); }
// Answers for the speaker, not the file: true when the speaker's setting is stored or its table
// row counts as known beforehand.
bool IsOncePlayVoice(S name) { return IsVoiceSettingKnown(name); }
// The 0 keeps a mere query from replacing the speaker's last voice, though it may still store that
// speaker's first setting.
int GetVoiceVolumeBody(S name) { return GetVoiceVolume(name, 0); }
void FadeVoiceBody(int percent, double seconds) { FadeVoices(percent, seconds); }
void PlayMusicBody(int track, int loopMode, int volume) { PlayScenarioMusic(track, loopMode, volume); }
void StopMusicBody() { StopScenarioMusic(); }
void VolumeBody(int volume, double seconds) { FadeScenarioMusic(volume, seconds); }
void PlaySoundBody(S file, S name, int volume, int loop) { PlayScenarioSound(file, name, volume, loop); }
void StopSoundBody(S name) { StopScenarioSound(name); }
bool PlayMovieBody(S name) { return PlayScenarioMovie(name); }
// Does not block: it reports whether the movie is still running, so the waiting is left to the
// caller.
bool WaitMovieBody() { return IsScenarioMovieRunning(); }
void StopMovieBody() { StopScenarioMovie(); }
void FadeSoundBody(S name, int volume, double seconds) { FadeScenarioSound(name, volume, seconds); }

// Ties each script command name to its body. A body's parameter list is the command's signature,
// so changing one changes what scripts must pass.
constexpr ScriptApiEntry kVoiceCommandApiEntries[] = {
    Function<"_playvoice", &PlayVoiceBody>(),
    Function<"_stopvoice", &StopVoiceBody>(),
    Function<"_getvoicetime", &GetVoiceTimeBody>(),
    Function<"_is_onceplayvoice", &IsOncePlayVoice>(),
    Function<"_getvoicevolume", &GetVoiceVolumeBody>(),
    Function<"_fadevoice", &FadeVoiceBody>(),
    Function<"_playmusic", &PlayMusicBody>(),
    Function<"_stopmusic", &StopMusicBody>(),
    Function<"_volume", &VolumeBody>(),
    Function<"_playsound", &PlaySoundBody>(),
    Function<"_stopsound", &StopSoundBody>(),
    Function<"_fadesound", &FadeSoundBody>(),
    Function<"_playmovie", &PlayMovieBody>(),
    Function<"_waitmovie", &WaitMovieBody>(),
    Function<"_stopmovie", &StopMovieBody>(),
};

}  // namespace

// The table has static storage, so a list that refers to it stays valid after the return.
ScriptApiList ScenarioVoiceBodies() { return kVoiceCommandApiEntries; }
