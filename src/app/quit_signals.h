// Ctrl+C (SIGINT) and SIGTERM end the game as the player's quit does: the window closes,
// the settings are saved and the crash marker is cleared. The signals are taken by a
// watcher thread; the message loop turns them into the window's "close now" message, and
// start-up ends after its step under way. A game whose loop does not take the signal within
// 2 seconds (held by anything that never returns; 10 outside the loop) is ended by the
// watcher with the status 128 + the signal, as a second signal ends it.
#pragma once

// Blocks SIGINT and SIGTERM for this thread and every thread started from now on: a signal
// that comes before the watcher starts waits for it (instead of ending the program at once).
// An ignored signal (a shell's background job ignores SIGINT) is taken again, as the player's
// quit. Call at the program's start, before any other thread starts.
void BlockQuitSignals();
// Blocks the signals (as above) and starts the watcher.
void StartQuitSignalWatcher();
// Stops and joins the watcher.
void StopQuitSignalWatcher();
// The signal received (0 when none); each call after the first returns 0.
int TakeQuitSignal();
// Whether the message loop runs: outside it (start-up, shut-down, the default) a signal waits
// for the step under way for up to 10 seconds before the watcher ends the game, in it 2.
void SetQuitSignalInLoop(bool in_loop);
// True while a signal waits to be taken (an open menu closes for it).
bool QuitSignalPending();
