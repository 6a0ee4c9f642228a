// A request that ends an open menu: the menu loop runs its own message pump, so a request
// that the game's loop would read between frames (a quit signal) is asked here after every
// message the menu takes.
#pragma once

namespace platform {

// `interrupted` returns true to close every open menu with no command chosen; null for none.
void SetMenuLoopInterrupt(bool (*interrupted)());

}  // namespace platform
