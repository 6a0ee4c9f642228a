// A request that ends an open menu: the menu loop runs its own message pump, so a request
// that the game's loop would read between frames (a quit signal) is asked here after every
// message the menu takes.
#pragma once

namespace platform {

// `interrupted` returns true to close every open menu with no command chosen; null for none.
void SetMenuLoopInterrupt(bool (*interrupted)());

// A run that must never wait for a person (an automated run with a frame limit): with an idle
// step set, an open menu never blocks for its next message; when none waits it calls the
// step, which lets the run's own input arrive and returns false once the run is to end (every
// open menu then closes with no command chosen). Null: the menu waits for its messages.
void SetMenuLoopIdle(bool (*idle)());

}  // namespace platform
