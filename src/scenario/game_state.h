// What the rest of the engine asks of the scenario player to start and restart the game:
// resetting the game state and entering a script at a label.
#pragma once

// Sets the script system up, empties the script variables, collects garbage and calls the
// script hook "initialized" with the new-game flag.
void InitGameState(bool new_game);

// Sets the script system up if needed and replaces the running script by `script` (a path
// of kind 12; null or empty: the running script's own file), entered at `label`.
bool ExecScript(const char* script, const char* label);
// The same, pushing the script as a sub-script.
bool CallScript(const char* script, const char* label);
