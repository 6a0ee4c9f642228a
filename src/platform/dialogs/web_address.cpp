/*
 * Compares prefixes as plain text, upper and lower case apart; an empty prefix matches nothing, so
 * an empty list refuses every address.
 */
#include "platform/dialogs/web_address.h"

namespace platform {

bool AddressAllowed(const std::string& uri, const std::vector<std::string>& allowed) {
  for (const std::string& prefix : allowed) {
    if (prefix.empty() || uri.compare(0, prefix.size(), prefix) != 0) continue;
    if (prefix.back() == '/' || uri.size() == prefix.size()) return true;
    const char next = uri[prefix.size()];
    if (next == '?' || next == '#') return true;
  }
  return false;
}

}  // namespace platform
