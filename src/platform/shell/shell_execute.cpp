#include "platform/shell/shell_execute.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/files/disk_path.h"
#include "platform/shell/child_program.h"
#include "platform/log_sink.h"
#include "platform/text_encoding.h"

extern char** environ;

namespace platform {
namespace {

std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

constexpr int kMailVerdictMs = 3000;

// `verdict_ms`: how long to wait for a handler that ends by itself to say whether it found a
// program (its exit status); one still running then has started one. 0: no wait.
bool RunHandler(const char* handler, const std::string& target, int verdict_ms = 0) {
  const char* argv[] = {handler, target.c_str(), nullptr};
  pid_t pid = 0;
  const ChildSpawnAttributes attributes;
  if (posix_spawnp(&pid, handler, nullptr, attributes.get(), const_cast<char* const*>(argv), environ) != 0)
    return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(verdict_ms);
  while (verdict_ms > 0) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ended < 0 || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Some handlers keep xdg-open waiting; the game goes on and the child is reaped aside.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

bool IsOpenableTarget(const std::string& target) {
  if (target.empty()) return false;
  for (unsigned char c : target)
    if (c < 0x20 || c == 0x7F) return false;
  if (target[0] == '/') return true;
  return target.rfind("https://", 0) == 0 || target.rfind("http://", 0) == 0;
}

void SetShellOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }

bool OpenMailLink(const std::string& mailto) {
  const bool printable = std::all_of(mailto.begin(), mailto.end(), [](char c) { return c > ' ' && c < 0x7F; });
  if (mailto.rfind("mailto:", 0) != 0 || !printable) {
    LogLine("OpenMailLink: refused \"%s\"", printable ? mailto.c_str() : "(not printable)");
    return false;
  }
  auto& opener = Opener();
  // xdg-email ends with a failure when the desktop has no mail program; one that started
  // may keep it running.
  const bool ok = opener ? opener(mailto) : RunHandler("xdg-email", mailto, kMailVerdictMs);
  if (!ok) LogLine("OpenMailLink: no mail program was started (xdg-email failed or is missing)");
  return ok;
}

}  // namespace platform

std::intptr_t ShellExecuteA(HWND, const char*, const char* file, const char*, const char*, int) {
  std::string text = file ? file : "";
  std::string target;
  if (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0)
    target = platform::Cp932ToUtf8(text);
  else if (auto native = platform::EngineToNative(text))
    target = *native;
  if (!platform::IsOpenableTarget(target)) {
    platform::LogLine("ShellExecute: refused \"%s\"", target.c_str());
    return 2;
  }
  auto& opener = platform::Opener();
  bool ok = opener ? opener(target) : platform::RunHandler("xdg-open", target);
  if (!ok) {
    platform::LogLine("ShellExecute: cannot open \"%s\"", target.c_str());
    return 31;
  }
  return 42;
}
