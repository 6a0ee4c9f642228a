// What the rest of the engine asks of the scenario player to start, clear and restart the
// game: resetting the game state, entering a script at a label, clearing the scenario
// display and returning the whole player to its start state.
#pragma once

#include <cstdint>

// Called first by every game-state reset (a new game and every scenario reset) with the
// new-game flag: the composition root points it at what ends a running battle and resets
// the party record and the quest progress.
using GameResetHook = void (*)(bool new_game);
void SetGameResetHook(GameResetHook hook);

// Runs the game-reset hook, then sets the script system up, empties the script variables, collects garbage and calls the
// script hook "initialized" with the new-game flag.
void InitGameState(bool new_game);

// Sets the script system up if needed and replaces the running script by `script` (a path
// of kind 12; null or empty: the running script's own file), entered at `label`.
bool ExecScript(const char* script, const char* label);
// The same, pushing the script as a sub-script.
bool CallScript(const char* script, const char* label);

// Clears what the scenario shows: with `deleteItems` its pictures too, the message windows,
// the window buttons, the enter cursor and the cached message fonts.
void StopScenarioDisplay(bool deleteItems);
// Stops and frees every named scenario sound.
void StopScenarioSounds();
// Returns the whole scenario player to its start state (the script host is closed).
void ResetScenario();

// The colour drawn behind every scenario picture (`_setbgcolor`).
std::uint32_t ScenarioBackgroundColour();
void SetScenarioBackgroundColour(std::uint32_t colour);
