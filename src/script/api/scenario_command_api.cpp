// The scenario commands of the script API, as the script system registers them: each
// binding checks its arguments and answers its result type's default. The scenario player's
// bodies (scenario/scenario_script_api.h) replace these stubs in the game's package.
#include "script/script_api_families.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using D = double;

// `_text` answers true once the line is queued.
bool Text(S) { return true; }

// The signature in each row is what a script call's arguments are checked against, so changing a
// parameter type or the order of parameters changes which calls pass. Rows differ in what the
// script gets back: a B result such as _playvoice answers false, a D result such as _getvoicetime
// answers 0, and a void row answers nothing. _text is the one row bound to a real function,
// because the default of B would tell the script that its line was not queued. _select and _branch
// spell out each string parameter, so their choices are a fixed number of slots.
constexpr ScriptApiEntry kEntries[] = {
    Stub<"_include", B(S)>(),
    Function<"_text", &Text>(),
    Stub<"_font", void(D, B, B, B, B, S, int, int, int)>(),
    Stub<"_frame", void(S, S, B)>(),
    Stub<"_name", void(S)>(),
    Stub<"_page", void(int, D, B)>(),
    Stub<"_setbgcolor", void(int, int, int)>(),
    Stub<"_effect", void(int, D, D, int, int, int, int, S, D, int)>(),
    Stub<"_layer", void(S, S, int, int, int, int, int, D, D)>(),
    Stub<"_wait", int(S, D, B)>(),
    Stub<"_strict_wait", void(D, B)>(),
    Stub<"_patch", void(S, S, int, int)>(),
    Stub<"_sprite", void(S, S, D, D, S, B)>(),
    Stub<"_rename", void(S, S)>(),
    Stub<"_trans", void(S, S, D)>(),
    Stub<"_stand", void(S, int, D, int)>(),
    Stub<"_capture", void(S, S, int, D, D)>(),
    Stub<"_clear", void(S)>(),
    Stub<"_priority", void(S, int)>(),
    Stub<"_setlink", void(S, int, S, S, S, S, S)>(),
    Stub<"_startlink", void(B, S)>(),
    Stub<"_face", void(S)>(),
    Stub<"_playmusic", void(int, int, int)>(),
    Stub<"_stopmusic", void()>(),
    Stub<"_playsound", void(S, S, int, int)>(),
    Stub<"_stopsound", void(S)>(),
    Stub<"_fadesound", void(S, int, D)>(),
    Stub<"_volume", void(int, D)>(),
    Stub<"_getregistry", int(S)>(),
    Stub<"_setregistry", void(S, int)>(),
    Stub<"_random", int(int, int)>(),
    Stub<"_frandom", D(D, D)>(),
    Stub<"_clearlot", void()>(),
    Stub<"_setlot", void(int, int)>(),
    Stub<"_totallot", int()>(),
    Stub<"_getlot", int()>(),
    Stub<"_playvoice", B(S)>(),
    Stub<"_stopvoice", void()>(),
    Stub<"_getvoicetime", D(S)>(),
    Stub<"_is_onceplayvoice", B(S)>(),
    Stub<"_getvoicevolume", int(S)>(),
    Stub<"_fadevoice", void(int, D)>(),
    Stub<"_select", void(int, B, int, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S)>(),
    Stub<"_param", void(S, int, S)>(),
    Stub<"_branch", void(int, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S)>(),
    Stub<"_save", void(S, S, B)>(),
    Stub<"_curtain", void(B, D)>(),
    Stub<"_playmovie", B(S)>(),
    Stub<"_waitmovie", B()>(),
    Stub<"_stopmovie", void()>(),
    Stub<"_is_exist", B(S, int)>(),
    Stub<"_request_snapshot_for_save", void(B)>(),
    Stub<"_snapshot_for_save", void(B)>(),
};

}  // namespace

// The array converts to the list type on return. It has static storage, so the result stays valid
// for the whole run even if the list only points at the rows; an array local to this function
// would not give that.
ScriptApiList ScenarioCommandApi() { return kEntries; }
