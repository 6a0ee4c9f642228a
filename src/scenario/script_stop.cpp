#include "scenario/script_stop.h"

#include "core/audio/sound_cache.h"
#include "core/input/di_application.h"
#include "core/log.h"
#include "core/movie/ds_movie9.h"
#include "core/window_host.h"
#include "platform/input/key_codes.h"
#include "scenario/message_window.h"
#include "scenario/reader_keys.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"
#include "script/lua_script.h"
#include "script/script_system.h"

namespace {

constexpr int kFunctionCancel = 5;

bool g_told = false;

}  // namespace

bool ScenarioScriptStopped() { return ScriptErrorCount != 0 && !IsScriptStackEmpty(); }

void HandleStoppedScriptInput(bool inputConsumed) {
  if (!ScenarioScriptStopped()) {
    g_told = false;
    return;
  }
  if (!g_told) {
    g_told = true;
    LogPrint("scenario: the script stopped on an error; the system menu (the right button, Escape) loads a game "
             "or goes back to the title");
  }
  // A page still shown has the window's own buttons and hide toggle; the player's input may
  // have been switched off by the script, which cannot switch it on again.
  if (inputConsumed || IsToplevelMenuOpen() || IsMoviePlaying() || CurrentWindowHasLines()) return;
  const bool cancel = (MouseTriggered(1) && Scenario().cursorInClient) || KeyTriggered(DIK_ESCAPE) ||
                      FunctionKeyTriggered(kFunctionCancel) || FunctionPadTriggered(kFunctionCancel);
  if (!cancel || !GetWindowHost().CanOpenSystemMenu()) return;
  velmora::sound::play(GetWindowHost().ToggleSystemMenu() ? "se001" : "se003", 1.0f, 0.0f);
  PollInput();
}
