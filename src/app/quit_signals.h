// Ctrl+C (SIGINT), SIGTERM and a hang-up (SIGHUP: the terminal closed, a logout) end the
// game as the player's quit does: the window closes, the settings are saved and the crash
// marker is cleared. The signals are taken by a watcher thread; the message loop turns them
// into the window's "close now" message, and start-up ends after its step under way. A game
// whose loop does not take the signal within 2 seconds (held by a frame that does not return
// in time; 10 outside the loop) is ended by the watcher, as a second signal ends it. Such an
// end is still the quit that was asked for: status 0, and the crash marker is cleared as soon
// as the signal comes (see SetQuitMarkerClear), so that the next start shows no crash notice.
// SIGQUIT is left alone: it ends the program with a core dump, as it does everywhere.
#pragma once

// Blocks the quit signals for this thread and every thread started from now on: a signal
// that comes before the watcher starts waits for it (instead of ending the program at once).
// An ignored SIGINT or SIGTERM (a shell's background job ignores SIGINT) is taken again, as
// the player's quit; an ignored SIGHUP stays ignored (nohup: the run outlives its terminal).
// SIGPIPE is ignored: a write to output nobody reads any more fails instead of ending the game.
// Call at the program's start, before any other thread starts.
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
// What clears this run's crash marker (null: the run has set none, as before start-up sets
// it). Once it is set, a quit signal runs it at once on a thread of its own, and an end the
// watcher forces waits a moment for it: the marker is stored cleared even when the quit
// cannot wait for the game's own shut-down. It may block (a durable write); it must not end
// the program.
void SetQuitMarkerClear(void (*clear)());
