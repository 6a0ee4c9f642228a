// Why the video subsystem could not be started, for the player.
#pragma once

#include <string>

namespace platform {

// The reason of the latest InitVideo failure: no driver could be opened, or a display is named
// (DISPLAY, WAYLAND_DISPLAY) but cannot be opened and no driver was asked for.
const std::string& VideoStartError();

}  // namespace platform
