// The system, screen and text functions of the script API: screen and view sizes, the
// version and login parameters, the system flags, restarting and quitting, the save and
// load entry points, the enter cursor, text speed and columns, and the cancel label.
#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/login_params.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/version.h"
#include "core/view.h"
#include "core/window_host.h"
#include "platform/messages.h"
#include "scenario/game_state.h"
#include "scenario/message_window.h"
#include "scenario/page_commands.h"
#include "scenario/scenario_state.h"
#include "scenario/system_flags.h"
#include "scenario/save/game_save.h"
#include "scenario/text_queue.h"
#include "scenario/scenario_script_api.h"
#include "script/script_binding.h"
#include "script/script_process.h"

namespace {

using S = const char*;
using B = bool;
using D = double;

// First command ids of the save and load slots: slot n is posted as base + n, so slots 0-109 take
// 40400-40509 for saving and 40200-40309 for loading, and the two ranges do not meet.
constexpr int kSaveSlotCommand = 40400;
constexpr int kLoadSlotCommand = 40200;
constexpr int kConfigCommand = 41012;

// The real back buffer size, the same bounds ReadMouse uses for the cursor; the two Base functions
// below give the fixed reference size instead.
int ClientWidth() { return static_cast<int>(g_presentParams.BackBufferWidth); }
int ClientHeight() { return static_cast<int>(g_presentParams.BackBufferHeight); }
int ClientWidthBase() { return kReferenceWidth; }
int ClientHeightBase() { return kReferenceHeight; }
int VisualWidth() { return CurrentView().rect.right - CurrentView().rect.left; }
int VisualHeight() { return CurrentView().rect.bottom - CurrentView().rect.top; }
int Version() { return GetShortProductVersion(); }
const char* LoginParam(S key) { return GetLoginParam(key); }
// StepSkipInput sets skipNow before the frame resumes the script, so a script step sees this
// frame's skip state. Effects switched off in the settings count as skipped too.
B IsEffectSkip() { return Scenario().skipNow == 1 || !g_Settings.AdvEffectEnable; }
B IsHSceneSkip() { return g_Settings.HSceneSkip != 0; }
B IsFullScreen() { return !g_framed; }
B SetSystemFlag(int number, B on) { return ScriptSetSystemFlag(number, on); }
B GetSystemFlagBody(int number) { return GetSystemFlag(number); }
void InitVar(B newGame) { InitGameState(newGame); }

// Posted, so the quit is handled after the frame, never inside the script's call.
void QuitGame(B now) {
  if (g_mainWindow) PostMessageA(g_mainWindow, now ? WM_APP_CLOSE_NOW : WM_CLOSE, 0, 0);
}
// Only raises a flag: EndOfUpdateChecks resets the scenario and runs the start script at the end
// of the update, once the script step that called this has returned.
void FromStartScript() { Scenario().restartRequested = true; }

// Packs a WM_COMMAND parameter with the command in the low word and the mode's marker in the high
// word. Saving slot 5 with mode -1 gives command 40405 (0x9DD5) and so 0x7F019DD5.
WPARAM SlotCommand(int first, int slot, int mode) {
  // A slot outside 0-109 becomes command 0, so that it cannot run into the ids of some other
  // command.
  const int command = slot >= 0 && slot <= 109 ? first + slot : 0;
  const WORD source = mode < 0 ? 0x7F01 : mode > 0 ? 0x7F00 : 0;
  return (static_cast<WPARAM>(source) << 16) | static_cast<WORD>(command);
}
// False, and nothing posted, while no save point has given the game anything to save.
B SaveGameFile(int slot, int mode) {
  if (!save::HasSavePoint()) {
    LogPrint("%s: warning. no save point: slot %d is not saved", "_SaveGameFile", slot);
    return false;
  }
  // True means that the request was posted, not that the file is written: the save is made when
  // the window handles the command.
  return g_mainWindow && PostMessageA(g_mainWindow, WM_COMMAND, SlotCommand(kSaveSlotCommand, slot, mode), 0);
}
void LoadGameFile(int slot, int mode) {
  // Only -1 stands for the current auto save slot here; any other negative slot ends up as command
  // 0 in SlotCommand. LoadGameData takes every negative slot as the auto save.
  if (slot == -1) slot = save::CurrentAutoSaveSlot();
  if (g_mainWindow) PostMessageA(g_mainWindow, WM_COMMAND, SlotCommand(kLoadSlotCommand, slot, mode), 0);
}
// A load closes the script state that makes this call, so it is posted and runs after the
// script's step; it loads at once, without the player's question (a failure is still shown).
void LoadGameData(int slot, B) {
  if (slot < 0) slot = save::CurrentAutoSaveSlot();
  if (slot > 109) return;
  if (g_mainWindow) PostMessageA(g_mainWindow, WM_COMMAND, SlotCommand(kLoadSlotCommand, slot, -1), 0);
}
void OpenConfig() { GetWindowHost().ShowConfigDialog(kConfigCommand); }
void ChangeScreen() { ToggleScreenMode(); }
// The text goes through "%s" so that a percent sign in it is not read as a format.
void DispDebugMsg(S text) { LogPrint("%s", text); }

void SetEnterCursor(B shown, B afterText, B glyph) {
  ScenarioState& s = Scenario();
  s.cursorEnabled = shown;
  s.cursorFollowsText = afterText;
  s.cursorWithoutSprite = glyph;
}
int TextFontSizeBase() { return CellSize(); }
// The line height is 1.4 cells, cut to a whole number: a cell of 24 gives 33.6 and so 33.
int TextHeightBase() { return static_cast<int>(CellSize() * 1.4); }
int TextFontSize() {
  // Only a positive lfHeight is a usable size here; zero (the font mapper's default) and negative
  // heights fall back to the cell size.
  const LONG h = CurrentMessageWindow().style.lfHeight;
  return h > 0 ? static_cast<int>(h) : CellSize();
}
// Adds to the current font size the same line gap that TextHeightBase adds to the cell. With a
// cell of 24 and a font of 30 this is 30 + 33 - 24 = 39; with the font at cell size both functions
// agree.
int TextHeight() {
  const int b = CellSize();
  return TextFontSize() + static_cast<int>(1.4 * b) - b;
}
void SetTextDrawTime(D seconds) { TextQueueState().delayOverride = seconds; }
void SetTextDrawPoint(int x, int y) {
  // Each axis is released on its own by a value below -10000; -10000 itself is still a coordinate.
  TextQueueState().drawPointX = x < -10000 ? kNoDrawPoint : x;
  TextQueueState().drawPointY = y < -10000 ? kNoDrawPoint : y;
}
void SetTextColumn(int columns) { TextQueueState().columns = columns < 1 ? 28 : columns; }
int GetTextColumnBody() { return GetTextColumn(); }
int GetMsgLength(S text) { return MessageLength(text); }

// The cast is unchecked, so a process named "Script" must be a CScriptProcess. The result is null
// when there is none, which each caller below tests.
CScriptProcess* TopScenarioProcess() { return static_cast<CScriptProcess*>(FindProcess("Script")); }
void SetCancelLabel(S label) {
  CScriptProcess* p = TopScenarioProcess();
  if (!p) return;
  p->SetCancelLabel(label);
  // Taking the label away also drops a cancel already asked for, so IsCancelInput does not report
  // it afterwards. The label must not be null, as its first character is read.
  if (!*label) p->cancelRequested = false;
}
// Null means no label, whether the process is missing or its label is empty.
const char* GetCancelLabel() {
  CScriptProcess* p = TopScenarioProcess();
  return p && !p->CancelLabel().empty() ? p->CancelLabel().c_str() : nullptr;
}
// Asking does not clear the request: it stays set until something else resets it, such as an empty
// cancel label.
B IsCancelInput() {
  CScriptProcess* p = TopScenarioProcess();
  return p && p->cancelRequested;
}

// Ties each name that scripts call to its function above. The strings are the interface to the
// scripts, so a C++ function can be renamed freely but its string cannot.
constexpr ScriptApiEntry kScenarioSystemApiEntries[] = {
    Function<"_ClientWidth", &ClientWidth>(),
    Function<"_ClientHeight", &ClientHeight>(),
    Function<"_ClientWidthBase", &ClientWidthBase>(),
    Function<"_ClientHeightBase", &ClientHeightBase>(),
    Function<"_VisualWidth", &VisualWidth>(),
    Function<"_VisualHeight", &VisualHeight>(),
    Function<"_GetVersion", &Version>(),
    Function<"_GetLoginParam", &LoginParam>(),
    Function<"_IsEffectSkip", &IsEffectSkip>(),
    Function<"_IsHSceneSkip", &IsHSceneSkip>(),
    Function<"_IsFullScreen", &IsFullScreen>(),
    Function<"_SetSystemFlag", &SetSystemFlag>(),
    Function<"_GetSystemFlag", &GetSystemFlagBody>(),
    Function<"_InitVar", &InitVar>(),
    Function<"_QuitGame", &QuitGame>(),
    Function<"_FromStartScript", &FromStartScript>(),
    Function<"_SaveGameFile", &SaveGameFile>(),
    Function<"_LoadGameFile", &LoadGameFile>(),
    Function<"_LoadGameData", &LoadGameData>(),
    Function<"_OpenConfig", &OpenConfig>(),
    Function<"_ChangeScreen", &ChangeScreen>(),
    Function<"_SetEnterCursor", &SetEnterCursor>(),
    Function<"_GetTextFontSizeBase", &TextFontSizeBase>(),
    Function<"_GetTextHeightBase", &TextHeightBase>(),
    Function<"_GetTextFontSize", &TextFontSize>(),
    Function<"_GetTextHeight", &TextHeight>(),
    Function<"_SetTextDrawTime", &SetTextDrawTime>(),
    Function<"_SetTextDrawPoint", &SetTextDrawPoint>(),
    Function<"_SetTextColumn", &SetTextColumn>(),
    Function<"_GetTextColumn", &GetTextColumnBody>(),
    Function<"_GetMsgLength", &GetMsgLength>(),
    Function<"_SetCancelLabel", &SetCancelLabel>(),
    Function<"_GetCancelLabel", &GetCancelLabel>(),
    Function<"_IsCancelInput", &IsCancelInput>(),
    Function<"_DispDebugMsg", &DispDebugMsg>(),
};

}  // namespace

ScriptApiList ScenarioSystemBodies() { return kScenarioSystemApiEntries; }
