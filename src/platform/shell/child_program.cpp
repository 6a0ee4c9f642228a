#include "platform/shell/child_program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

int StartProgram(const std::string& nativePath, const std::vector<std::string>& args) {
  if (nativePath.empty() || ::access(nativePath.c_str(), X_OK) != 0) return 0;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(nativePath.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, nativePath.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return static_cast<int>(pid);
}

bool ProgramEnded(int id) {
  if (id <= 0) return true;
  int status = 0;
  const pid_t r = ::waitpid(static_cast<pid_t>(id), &status, WNOHANG);
  return r != 0;  // ended (reaped now) or not ours
}

}  // namespace platform
