// Finding disk names in any letter case, as the game's data expects of its files: the exact
// spelling is tried first, then each folder's listing, cached until the folder changes.
#pragma once

#include <string>

namespace platform {

// An absolute disk path with every existing component in its spelling on disk; components
// that do not exist keep the spelling given. Letters fold as ASCII; other bytes must match.
std::string ResolveDiskCase(const std::string& native);

// Forgets every cached folder listing.
void ClearDiskCaseCache();

}  // namespace platform
