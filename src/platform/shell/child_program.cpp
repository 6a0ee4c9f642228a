/*
 * Starts other programs with clean signal settings and asks later, without waiting, whether they
 * have ended. The id from StartProgram goes to ProgramEnded, to be asked until it says true.
 */
#include "platform/shell/child_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

ChildSpawnAttributes::ChildSpawnAttributes() {
  ::posix_spawnattr_init(&attr_);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attr_, &none);
  // An ignored signal stays ignored across exec, so SIGPIPE has to be named here to get its
  // default back.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attr_, &defaults);
  ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

ChildSpawnAttributes::~ChildSpawnAttributes() { ::posix_spawnattr_destroy(&attr_); }

int StartProgram(const std::string& nativePath, const std::vector<std::string>& args) {
  if (nativePath.empty() || ::access(nativePath.c_str(), X_OK) != 0) return 0;
  // The pointers borrow from nativePath and args, and the list must end with a null.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(nativePath.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const ChildSpawnAttributes attributes;
  if (::posix_spawn(&pid, nativePath.c_str(), nullptr, attributes.get(), argv.data(), environ) != 0) return 0;
  return static_cast<int>(pid);
}

bool ProgramEnded(int id) {
  // Covers the 0 of a failed start; waitpid would take 0 or -1 to mean other children and could
  // reap one of them.
  if (id <= 0) return true;
  int status = 0;
  const pid_t r = ::waitpid(static_cast<pid_t>(id), &status, WNOHANG);
  return r != 0;  // ended (reaped now) or not ours
}

}  // namespace platform
