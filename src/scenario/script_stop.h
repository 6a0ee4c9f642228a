// A scenario whose script stopped on an error: RunScript runs nothing more until some later
// protected call resets the error count, which may never come. The player is not left without
// a way on: loading a game and going back to the title stay allowed whatever the script had
// set, and the cancel input (the right button, Escape) opens the system menu.
#pragma once

// True while the script stack holds a script that an error has stopped.
bool ScenarioScriptStopped();

// Part of the reader's input each frame: says once in the log that the script stopped, and
// opens the system menu on the cancel input while nothing else takes it.
void HandleStoppedScriptInput(bool inputConsumed);
