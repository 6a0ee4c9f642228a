#include "core/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/build_info.h"
#include "platform/debug_output.h"
#include "platform/file_ops.h"
#include "platform/files/disk_path.h"
#include "platform/log_sink.h"
#include "platform/xdg_folders.h"

int g_LogEnabled = 1;

namespace {

constexpr int kMaxLineChars = 4091;

// Never destroyed: the log stream's buffer flushes from its destructor at exit, which may
// run after function-local statics constructed later than it.
std::recursive_mutex& LogFileLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

// The path as the engine spells it (CP932, "\") and as the disk does.
struct LogPaths {
  std::string engine;
  std::string native;
};

LogPaths& LogPathStorage() {
  static auto* paths = new LogPaths;
  return *paths;
}

std::atomic<bool> g_firstWrite{true};
bool g_held = false;

// Lines held before the log step; a start-up that logs this much before it is broken anyway.
constexpr std::size_t kMaxHeldBytes = 256 * 1024;

std::string& HeldLines() {
  static auto* lines = new std::string;
  return *lines;
}

// Caller holds the log file lock. Until start-up names the file, the write folder's
// "Vostrel.log" is used, so tools and early lines have a log too.
const LogPaths& BuildLogPathLocked() {
  LogPaths& paths = LogPathStorage();
  if (paths.native.empty()) {
    paths.native = platform::UserDataFolder() + VOSTREL_PRODUCT ".log";
    paths.engine = platform::NativeToEngine(paths.native);
  }
  return paths;
}

}  // namespace

const char* GetLogPath() {
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  return BuildLogPathLocked().engine.c_str();
}

void SetLogPath(const char* path) {
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  LogPaths& paths = LogPathStorage();
  auto native = platform::EngineToNative(path ? path : "");
  paths.engine = native ? path : "";
  paths.native = native ? *native : "";
}

bool CreateLogFile() {
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  const std::string& path = BuildLogPathLocked().native;
  platform::MakeParentFolders(path);
  bool ok = platform::TruncateFile(path);
  g_firstWrite = false;
  if (g_held) {
    g_held = false;
    std::string& held = HeldLines();
    if (!held.empty()) platform::AppendToFile(path, held.data(), held.size());
    held.clear();
    held.shrink_to_fit();
  }
  return ok;
}

void HoldLogUntilCreated() {
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  if (g_firstWrite) g_held = true;
}

bool LogStarted() { return !g_firstWrite; }

void ResetLogFirstWrite() {
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  g_firstWrite = true;
  g_held = false;
  HeldLines().clear();
}

void LogAppendRaw(const char* text) {
  if (!text || !*text) return;
  platform::DebugOutput(text);
  std::string path;
  {
    std::lock_guard<std::recursive_mutex> guard(LogFileLock());
    path = BuildLogPathLocked().native;
  }
  platform::AppendToFile(path, text, std::strlen(text));
}

void LogWrite(const char* text) {
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  if (g_held) {
    if (!text || !*text) return;
    platform::DebugOutput(text);
    std::string& held = HeldLines();
    if (held.size() < kMaxHeldBytes) held += text;
    return;
  }
  if (g_firstWrite) {
    const std::string& path = BuildLogPathLocked().native;
    platform::MakeParentFolders(path);
    platform::TruncateFile(path);
    g_firstWrite = false;
  }
  LogAppendRaw(text);
}

namespace {

void LogPrintV(const char* format, va_list args) {
  if (g_LogEnabled == 0) return;
  char line[4096];
  int n = std::vsnprintf(line, kMaxLineChars + 1, format, args);
  if (n < 0) n = 0;
  if (n > kMaxLineChars) n = kMaxLineChars;
  line[n] = '\r';
  line[n + 1] = '\n';
  line[n + 2] = '\0';
  LogWrite(line);
}

// The platform layer's lines come here from the moment the log is part of the program.
const bool g_platformSinkInstalled = [] {
  platform::SetLogSink(&LogPrintV);
  return true;
}();

}  // namespace

void LogPrint(const char* format, ...) {
  if (g_LogEnabled == 0) return;
  va_list args;
  va_start(args, format);
  LogPrintV(format, args);
  va_end(args);
}
