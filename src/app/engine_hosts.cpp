#include "app/engine_hosts.h"

#include "app/engine_window_host.h"
#include "app/script_api_package.h"
#include "battle/battle_lua_binding.h"
#include "battle/command/subject_screen.h"
#include "battle/input/pc_command_phase.h"
#include "core/audio/sound_cache.h"
#include "framework/core.h"
#include "scenario/scenario_items.h"
#include "scenario/voice_volume.h"
#include "script/script_api_registration.h"
#include "script/script_system.h"

void InstallEngineHosts() {
  SetEngineWindowHost(&GetEngineWindowHost());
  SetScriptApiPackage(GameScriptApiPackage);
  SetScriptStateBinder(_velmora::bind_to_global_for_lua);
  velmora::sound::set_voice_volume_source(GetVoiceVolume);
  // The battle's captures (btl_capture_ and its last frame) become scenario picture layers.
  velmora::core_environment().capture_to_layer = [](const char* name, const char* source, float scale, int priority) {
    return static_cast<int>(CaptureToLayer(name, source, scale, priority));
  };
  // The party's command phase starts with the choice of the unit that acts.
  velmora::battle::first_command_screen() = [](velmora::battle::pc_command_phase_t& phase) {
    return std::static_pointer_cast<velmora::battle::input_sub_phase_t>(velmora::battle::make_choice_subject(phase));
  };
}
