// The user's base folders of the XDG layout, with the program's own sub-folder
// "PellumorWorks/Vostrel/" appended (trailing slash included).
#pragma once

#include <string>

namespace platform {

// $XDG_CONFIG_HOME (or ~/.config) + "/PellumorWorks/Vostrel/": where the settings live.
std::string UserConfigFolder();

// $XDG_DATA_HOME (or ~/.local/share) + "/PellumorWorks/Vostrel/": the write folder.
std::string UserDataFolder();

// $XDG_CACHE_HOME (or ~/.cache) + "/PellumorWorks/Vostrel/": what may be thrown away and
// rebuilt (the graphics driver's program binaries).
std::string UserCacheFolder();

// $XDG_DATA_HOME (or ~/.local/share) itself, without a trailing slash: what stands in for
// the user's documents folder.
std::string UserDataHome();

}  // namespace platform
