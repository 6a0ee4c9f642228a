// Where the program keeps a secret that a server issued (the login token): the desktop's
// Secret Service keyring when the session has one, otherwise a file in the settings folder
// that only the user may read or write (0600). A secret is stored under an account and a
// server; storing replaces what was there. Calls block and may run on any thread.
#pragma once

#include <string>

namespace platform {

enum class SecretBackend { kKeyring, kFile };

// The keyring when a session bus is named ($DBUS_SESSION_BUS_ADDRESS not empty), the Secret
// Service library can be opened and the service answers; else the file.
SecretBackend ActiveSecretBackend();

bool StoreSecret(const std::string& account, const std::string& server, const std::string& secret);
// False, and `secret` emptied, when nothing is stored for the pair.
bool LookupSecret(const std::string& account, const std::string& server, std::string* secret);
// Removes every secret the program stored (in both places).
void ClearSecrets();

// The file used without a keyring, beside the settings file.
std::string SecretFilePath();

}  // namespace platform
