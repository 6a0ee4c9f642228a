#include "core/globals.h"
#include "core/audio/music.h"
#include "core/movie/ds_movie9.h"
#include "core/process.h"
#include "core/settings.h"
#include "framework/effect/effect.h"
#include "graphics/d3d_image_cache.h"
#include "graphics/picture_loader.h"
#include "graphics/model/d3d_mesh.h"
#include "menu2/select_menu.h"
#include "scenario/backlog.h"
#include "scenario/choice_menu.h"
#include "scenario/click_selection.h"
#include "scenario/enter_cursor.h"
#include "scenario/game_state.h"
#include "scenario/message_window.h"
#include "scenario/window_buttons.h"
#include "scenario/reader_keys.h"
#include "scenario/scenario_modes.h"
#include "scenario/picture_commands.h"
#include "scenario/scenario_items.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/speech_balloon.h"
#include "scenario/voice_player.h"
#include "scenario/read_records.h"
#include "scenario/scenario_state.h"
#include "scenario/script_state.h"
#include "scenario/snapshots.h"
#include "scenario/system_flags.h"
#include "scenario/text_queue.h"
#include "script/script_system.h"

namespace {
std::uint32_t g_backgroundColour = 0xFF000000u;
}

std::uint32_t ScenarioBackgroundColour() { return g_backgroundColour; }
void SetScenarioBackgroundColour(std::uint32_t colour) { g_backgroundColour = colour; }

void StopScenarioDisplay(bool deleteItems) {
  ScenarioState& s = Scenario();
  if (deleteItems) DeleteScenarioItems();
  ResetPictureCommands();
  ClearClickSelection();
  s.currentWindow = 0;
  SetSystemFlagValue(kSystemFlagFaceRight, false);
  SetSystemFlagValue(kSystemFlagMessageWindowsOff, false);
  for (int i = 0; i < kMessageWindowCount; ++i) ClearMessageWindow(i);
  DeleteWindowButtons();
  DeleteEnterCursor();
  s.cursorFlags = 0;
  CloseSpeechBalloon();
  D3D_ClearImageCache();
}

void ResetScenario() {
  ScenarioState& s = Scenario();
  D3DMesh::WaitForSkinning();
  s.restartRequested = false;
  ReleaseScript();
  // The processes go first: a battle that ends leaves its last frame as the scenario's
  // "battle" picture, which the display's reset below then takes away with the others.
  UnwindProcessStack();
  StopScenarioDisplay(true);
  // Pictures decoded ahead and never shown (a stand's other side, a page not reached) go
  // with the game, before whatever comes next makes its own: its scripts ask anew.
  ForgetDecodedPictures();
  ClearSnapshots();
  ResetBacklog();
  ResetTextQueue();
  s.cursorEnabled = true;
  s.cursorFollowsText = false;
  s.cursorWithoutSprite = false;
  ResetEffects();
  g_backgroundColour = 0xFF000000u;
  for (int flag : {0, 1, 2}) SetSystemFlagValue(flag, true);
  SkipModeFlag = 0;
  for (int flag : {4, 8, 24, 5, 6, 11, 12, 20, 21, 16}) SetSystemFlagValue(flag, false);
  AutoModeFlag = 0;
  s.skipNow = 0;
  if (s.strictWaitState != 0) s.strictWaitState = -1;
  s.waitTime = 0;
  s.waitDeadline = 0.0;
  s.pageWait = 0;
  s.selectionBusy = 0;
  s.wheelAccumulator = WheelResidual();
  s.curtainTime = 0.0;
  SetButtonBarVisibility(g_Settings.MsgBtnAutoHide ? 0.0 : 1.0);
  SetSystemFlagValue(13, false);
  CloseMovie();
  StopMusic();
  StopVoices();
  StopScenarioSounds();
  InitGameState(true);
  ClearReadTextFlags();
  ClearScriptState();
  // No menu of the game before the reset stays: a choice left open (a load made while it
  // waited) would hold the script of the loaded game, and the town's windows go with theirs.
  ReleaseTownMenusOnReset();
  CSelectMenu::DeleteAll();
  ResetChoices();
}
