// Where a dialog's web view may go by itself.
#pragma once

#include <string>
#include <vector>

namespace platform {

// True when an address stays inside one of the allowed ones: a prefix ending in '/' takes
// anything after it; another must be followed by nothing, '?' or '#'.
bool AddressAllowed(const std::string& uri, const std::vector<std::string>& allowed);

}  // namespace platform
