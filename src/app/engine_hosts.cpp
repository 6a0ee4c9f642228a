#include "app/engine_hosts.h"

#include <cstring>

#include "app/engine_window_host.h"
#include "app/script_api_package.h"
#include "battle/battle_lua_binding.h"
#include "battle/command/subject_screen.h"
#include "battle/input/pc_command_phase.h"
#include "core/audio/sound_cache.h"
#include "dungeon/dungeon_state.h"
#include "dungeon/town/menu_window.h"
#include "framework/core.h"
#include "framework/shape/image_info.h"
#include "frontend/sysmenu/save_menu_script_api.h"
#include "frontend/title/title_data.h"
#include "gamedata/bt_tables.h"
#include "gamedata/quest_state.h"
#include "scenario/game_state.h"
#include "scenario/scenario_items.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/voice_volume.h"
#include "script/script_api_registration.h"
#include "script/script_system.h"

namespace {

// The framework's shapes draw the pictures of the game data's btImage table.
bool ImageRowFromTable(std::int32_t id, velmora::battle::image_info_t* out) {
  const velmora::image_row_t* row = velmora::find_image_row(id);
  if (!row) return false;
  out->id = row->id;
  out->pivot_x = row->x, out->pivot_y = row->y;
  out->left = row->left, out->top = row->top, out->right = row->right, out->bottom = row->bottom;
  out->advance = row->advance;
  std::memcpy(out->file_name, row->file, sizeof out->file_name);
  out->file_name[sizeof out->file_name - 1] = '\0';
  return true;
}

}  // namespace

void InstallEngineHosts() {
  SetEngineWindowHost(&GetEngineWindowHost());
  SetScriptApiPackage(GameScriptApiPackage);
  SetGallerySeenMarker(&SetMeFlag);
  SetTownMenuReleaser(&ReleaseTownMenus);
  InstallSaveLoadMenuOpener();
  SetScriptStateBinder(_velmora::bind_to_global_for_lua);
  velmora::sound::set_voice_volume_source(GetVoiceVolume);
  velmora::battle::set_image_row_source(ImageRowFromTable);
  // Game data's resets (InitData, the scripts' TransferData) clear the dungeon's state too.
  gamedata::SetDungeonStateClearer(ClearDungeonState);
  // The battle framework's script calls start scenario scripts.
  velmora::core_environment().call_script = [](const char* script, const char* label) {
    return CallScript(script, label);
  };
  // The battle's captures (btl_capture_ and its last frame) become scenario picture layers.
  velmora::core_environment().capture_to_layer = [](const char* name, const char* source, float scale, int priority) {
    return static_cast<int>(CaptureToLayer(name, source, scale, priority));
  };
  // The party's command phase starts with the choice of the unit that acts.
  velmora::battle::first_command_screen() = [](velmora::battle::pc_command_phase_t& phase) {
    return std::static_pointer_cast<velmora::battle::input_sub_phase_t>(velmora::battle::make_choice_subject(phase));
  };
}
