// Programs the game starts and watches without waiting (the key customisation): started
// directly, no shell between, and reaped once they have ended.
#pragma once

#include <spawn.h>

#include <string>
#include <vector>

namespace platform {

// How another program the game starts (a mail program, a browser, a tool) gets its signals:
// as from a shell, none of them blocked (the game holds its quit signals back for its watcher)
// and SIGPIPE at its default action (the game ignores it). A hang-up ignored on purpose
// (nohup) stays ignored for it too.
class ChildSpawnAttributes {
 public:
  ChildSpawnAttributes();
  ~ChildSpawnAttributes();
  ChildSpawnAttributes(const ChildSpawnAttributes&) = delete;
  ChildSpawnAttributes& operator=(const ChildSpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

// Starts the program at the native path with the arguments; its id, or 0 when it could not
// be started (missing, not executable).
int StartProgram(const std::string& nativePath, const std::vector<std::string>& args);
// True once the program has ended (or the id is unknown); it is reaped then.
bool ProgramEnded(int id);

}  // namespace platform
