// One running game per user: the first start holds a lock file; a second start finds it
// held and ends. The lock goes with the process, so a crash never leaves it behind.
#pragma once

#include <string>

namespace platform {
// Takes the lock named `name` in the user's runtime folder ($XDG_RUNTIME_DIR, else the
// temporary folder); true when this process holds it (also on later calls).
bool ClaimSingleInstance(const std::string& name);
// Where the locks live (tests point it at a folder of their own; empty restores).
void SetInstanceLockFolder(const std::string& folder);
// Lets go of every lock this process holds (tests).
void ReleaseSingleInstance();
}  // namespace platform
