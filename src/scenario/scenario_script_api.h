// The scenario player's bodies of the script API: each replaces the stub of the same name
// in the families of the script system (script/api), keeping the registration order.
#pragma once

#include "script/script_api_entry.h"

// `_text`, `_name`, `_page`, `_font`, `_frame`, `_setbgcolor`, the waits, the registry,
// random numbers and the lot.
ScriptApiList ScenarioCommandBodies();
// Screen and view sizes, version, login parameters, system flags, restart and quit, slot
// commands, the enter cursor, text speed, columns and metrics, and the cancel label.
ScriptApiList ScenarioSystemBodies();
// `_playvoice`, `_stopvoice`, `_getvoicetime`, `_is_onceplayvoice`, `_getvoicevolume`,
// `_fadevoice`; `_playmusic`, `_stopmusic`, `_volume`; `_playsound`, `_stopsound`, `_fadesound`;
// `_playmovie`, `_waitmovie`, `_stopmovie`.
ScriptApiList ScenarioVoiceBodies();
// `_layer`, `_effect`, `_trans`, `_stand`, `_face`, `_capture`, `_clear`, `_priority`,
// `_sprite`, `_rename`, `_patch`, `_curtain`, `_is_exist`; `_SetMemory` (of the system family).
ScriptApiList ScenarioPictureBodies();
// `_include`, `_param`, `_select`, `_branch`, `_setlink`, `_startlink`.
ScriptApiList ScenarioChoiceBodies();
// `_Message`, `_SetMenuPos`, `_SetMenuColor`, `_RecordLog`.
ScriptApiList ScenarioMessageBoxBodies();
