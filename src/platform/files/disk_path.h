// The boundary between the engine's paths and the disk's. Inside the engine a path is CP932
// text with "\" separators ("\home\user\game\data\btRace.dat"); on disk it is UTF-8 with "/".
// Relative engine paths always mean the program folder, never the current directory, and a
// lookup finds a name in any letter case, as the game's data expects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A path beginning with a separator (the engine's absolute paths).
bool IsAbsoluteEnginePath(std::string_view path);

// Maps an engine path to its disk spelling: separators outside double-byte characters become
// "/", runs of separators collapse, a relative path is put under the program folder and the
// text is converted to UTF-8. Letter case is left as given. Nullopt for an empty path or a
// drive or UNC path.
std::optional<std::string> EngineToNative(std::string_view path);

// As EngineToNative, then each existing component is matched in any letter case (an exact
// match first); components that do not exist yet keep the spelling given.
std::optional<std::string> DiskPathFor(std::string_view path);

// A disk path in the engine's spelling ("/" -> "\", UTF-8 -> CP932).
std::string NativeToEngine(std::string_view native);

}  // namespace platform
