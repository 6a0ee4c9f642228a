// The voice commands of the script API.
#include "scenario/scenario_script_api.h"
#include "scenario/voice_player.h"
#include "scenario/voice_settings.h"
#include "scenario/voice_volume.h"
#include "script/script_binding.h"

namespace {

using S = const char*;

bool PlayVoiceBody(S name) { return PlayVoice(name); }
void StopVoiceBody() { StopAllVoices(); }
double GetVoiceTimeBody(S name) { return GetVoiceTime(name); }
bool IsOncePlayVoice(S name) { return IsVoiceSettingKnown(name); }
int GetVoiceVolumeBody(S name) { return GetVoiceVolume(name, 0); }
void FadeVoiceBody(int percent, double seconds) { FadeVoices(percent, seconds); }

constexpr ScriptApiEntry kEntries[] = {
    Function<"_playvoice", &PlayVoiceBody>(),
    Function<"_stopvoice", &StopVoiceBody>(),
    Function<"_getvoicetime", &GetVoiceTimeBody>(),
    Function<"_is_onceplayvoice", &IsOncePlayVoice>(),
    Function<"_getvoicevolume", &GetVoiceVolumeBody>(),
    Function<"_fadevoice", &FadeVoiceBody>(),
};

}  // namespace

ScriptApiList ScenarioVoiceBodies() { return kEntries; }
