#include "core/log.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/log_limits.h"
#include "core/number_text.h"
#include "platform/build_info.h"
#include "platform/cp932.h"
#include "platform/debug_output.h"
#include "platform/file_ops.h"
#include "platform/files/disk_path.h"
#include "platform/log_sink.h"
#include "platform/text_encoding.h"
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

// The path as the engine spells it (CP932, "\") and as the disk does, and those of the
// crash log beside it.
struct LogPaths {
  std::string engine;
  std::string native;
  std::string crashEngine;
  std::string crashNative;
};

constexpr char kCrashLogName[] = VOSTREL_PRODUCT "-crash.log";

// The crash log's paths beside the log's.
void NameCrashLog(LogPaths& paths) {
  paths.crashNative = paths.native.substr(0, paths.native.find_last_of('/') + 1) + kCrashLogName;
  paths.crashEngine = platform::NativeToEngine(paths.crashNative);
}

LogPaths& LogPathStorage() {
  static auto* paths = new LogPaths;
  return *paths;
}

std::atomic<bool> g_firstWrite{true};
bool g_held = false;

// Whether every line also goes to the debugger output (stderr here). Tests and tools keep it
// on; a player's game turns it off, so that the terminal shows what the game tells the player
// and the file keeps the rest. A line the file cannot take goes there all the same.
std::atomic<bool> g_echoed{true};

// The file of one run stays below its limit: a script that prints without end must not fill
// the disk. Once a write would pass it, one last line says so and later lines reach only the
// debugger output. Caller of each holds the log file lock.
std::size_t g_fileLimit = kLogFileLimit;
std::size_t g_fileBytes = 0;  // written to the file since it was emptied
bool g_fileFull = false;

void StartCounting() {
  g_fileBytes = 0;
  g_fileFull = false;
}

// A line of the text longer than kLogLineLimit bytes keeps its first kLogLineLimit - 5 bytes
// (never half a double-byte character), then a mark with the line's full length.
std::string CutLongLines(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, end - at);
    std::string_view ending = line.ends_with("\r\n") ? "\r\n" : line.ends_with('\n') ? "\n" : "";
    line.remove_suffix(ending.size());
    if (line.size() <= kLogLineLimit) {
      out.append(text.substr(at, end - at));
    } else {
      std::size_t keep = 0;
      while (keep < kLogLineLimit - 5) keep += IsCp932LeadByte(static_cast<unsigned char>(line[keep])) ? 2 : 1;
      if (keep > kLogLineLimit - 5) keep -= 2;
      out.append(line.substr(0, keep));
      out += " ... [a line of " + std::to_string(line.size()) + " bytes, cut]";
      out.append(ending.empty() ? "\r\n" : ending);
    }
    at = end;
  }
  return out;
}

bool HasLongLine(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (end - at > kLogLineLimit) return true;
    at = end + 1;
  }
  return false;
}

// Lines held before the log step; a start-up that logs this much before it is broken anyway.
constexpr std::size_t kMaxHeldBytes = 256 * 1024;

std::string& HeldLines() {
  static auto* lines = new std::string;
  return *lines;
}

// A log file that cannot be written leaves the run's lines on the debugger output (stderr):
// the first failure says so there, once a run. What is not a regular file under the log's
// name (a FIFO, whose open would wait for a reader; a folder) is the run's log no more.
bool g_fileOff = false;
bool g_toldUnwritable = false;

// Caller holds the log file lock.
void TellUnwritableLocked(const std::string& path, bool not_regular, int error) {
  if (not_regular) g_fileOff = true;
  if (g_toldUnwritable) return;
  g_toldUnwritable = true;
  const std::string why = not_regular ? "it is not a regular file" : std::strerror(error);
  const std::string line = "log: the log file \"" + platform::Utf8ToCp932(path) + "\" cannot be written (" + why +
                           "); the log's lines go to stderr only\r\n";
  platform::DebugOutput(line.c_str());
}

// Caller holds the log file lock. Whether lines reach the debugger output only: the log
// pointed at the null device (as the tools do) means that, without a word.
bool FileOffLocked(const std::string& path) { return g_fileOff || path == "/dev/null"; }

// Caller holds the log file lock. Empties (or makes) the run's file: false when it cannot.
bool StartFileLocked(const std::string& path) {
  g_fileOff = false;
  if (FileOffLocked(path)) return true;
  platform::MakeParentFolders(path);
  bool not_regular = false;
  if (platform::TruncateFile(path, &not_regular)) return true;
  TellUnwritableLocked(path, not_regular, errno);
  return false;
}

// Caller holds the log file lock.
void AppendLocked(const std::string& path, const char* data, std::size_t size) {
  if (FileOffLocked(path)) return;
  bool not_regular = false;
  if (!platform::AppendToFile(path, data, size, &not_regular)) TellUnwritableLocked(path, not_regular, errno);
}

// Caller holds the log file lock. Until start-up names the file, the write folder's
// "Vostrel.log" is used, so tools and early lines have a log too.
const LogPaths& BuildLogPathLocked() {
  LogPaths& paths = LogPathStorage();
  if (paths.native.empty()) {
    paths.native = platform::UserDataFolder() + VOSTREL_PRODUCT ".log";
    paths.engine = platform::NativeToEngine(paths.native);
    NameCrashLog(paths);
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
  if (native) NameCrashLog(paths);
  g_fileOff = false;  // another file: tried afresh
}

const char* GetCrashLogPath() {
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  return BuildLogPathLocked().crashEngine.c_str();
}

bool KeepLogOfUncleanEnd() {
  std::string kept, problem;
  {
    std::lock_guard<std::recursive_mutex> guard(LogFileLock());
    const LogPaths& paths = BuildLogPathLocked();
    // Only a log the last run wrote is kept: nothing else of the name is moved.
    struct stat st {};
    if (::lstat(paths.native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::rename(paths.native.c_str(), paths.crashNative.c_str()) != 0)
      problem = std::strerror(errno);
    kept = paths.crashEngine;
  }
  // Lines of the start-up are held until the log step, so these reach the new log.
  if (!problem.empty()) {
    LogPrint("log: the log of the last run, which did not end normally, cannot be kept as \"%s\": %s", kept.c_str(),
             problem.c_str());
    return false;
  }
  LogPrint("log: the log of the last run, which did not end normally, is kept as \"%s\"", kept.c_str());
  return true;
}

bool CreateLogFile() {
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  const std::string& path = BuildLogPathLocked().native;
  const bool ok = StartFileLocked(path);
  g_firstWrite = false;
  StartCounting();
  if (g_held) {
    g_held = false;
    std::string& held = HeldLines();
    if (!held.empty() && ok) AppendLocked(path, held.data(), held.size());
    // Lines not echoed while they were held would be lost with the file.
    if (!held.empty() && !g_echoed && (!ok || FileOffLocked(path))) platform::DebugOutput(held.c_str());
    g_fileBytes = held.size();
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
  StartCounting();
  g_fileOff = false;
  g_toldUnwritable = false;
  g_held = false;
  HeldLines().clear();
}

void SetLogEchoed(bool echoed) { g_echoed = echoed; }

void LogAppendRaw(const char* text) {
  if (!text || !*text) return;
  const bool echoed = g_echoed;
  if (echoed) platform::DebugOutput(text);
  std::string path;
  {
    std::lock_guard<std::recursive_mutex> guard(LogFileLock());
    path = BuildLogPathLocked().native;
    if (FileOffLocked(path)) {
      if (!echoed) platform::DebugOutput(text);
      return;
    }
  }
  bool not_regular = false;
  if (platform::AppendToFile(path, text, std::strlen(text), &not_regular)) return;
  const int error = errno;
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  TellUnwritableLocked(path, not_regular, error);
  if (!echoed) platform::DebugOutput(text);
}

void SetLogFileLimit(std::size_t bytes) {
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  g_fileLimit = bytes ? std::max(bytes, 2 * kLogFullLineRoom) : kLogFileLimit;
}

namespace {

// The keeper of this thread's lines, while one lives (see LogLinesKept).
thread_local std::vector<std::string>* t_keptLines = nullptr;

}  // namespace

void LogWrite(const char* raw) {
  // A script's print comes here whole: a thread that keeps its lines keeps it too.
  if (t_keptLines) {
    if (raw && *raw) t_keptLines->emplace_back(raw);
    return;
  }
  std::string cut;
  const char* text = raw ? raw : "";
  if (HasLongLine(text)) {
    cut = CutLongLines(text);
    text = cut.c_str();
  }
  std::lock_guard<std::recursive_mutex> guard(LogFileLock());
  if (g_held) {
    if (!*text) return;
    if (g_echoed) platform::DebugOutput(text);
    std::string& held = HeldLines();
    if (held.size() < kMaxHeldBytes) held += text;
    return;
  }
  if (g_firstWrite) {
    StartFileLocked(BuildLogPathLocked().native);
    g_firstWrite = false;
    StartCounting();
  }
  if (!*text) return;
  if (g_fileFull) {
    if (g_echoed) platform::DebugOutput(text);
    return;
  }
  const std::size_t size = std::strlen(text);
  if (g_fileBytes + size > g_fileLimit - kLogFullLineRoom) {
    g_fileFull = true;
    if (g_echoed) platform::DebugOutput(text);
    const std::string last = "log: the log file has reached its limit of " + std::to_string(g_fileLimit) +
                             " bytes; later lines are left out of it\r\n";
    LogAppendRaw(last.c_str());
    return;
  }
  g_fileBytes += size;
  LogAppendRaw(text);
}

namespace {

void LogPrintV(const char* format, va_list args) {
  // A thread that keeps its lines never reads the switch another thread may be turning.
  if (!t_keptLines && g_LogEnabled == 0) return;
  char line[4096];
  int n = 0;
  {
    const CNumberScope numbers;  // "9.50", whatever locale a library left the process in
    n = std::vsnprintf(line, kMaxLineChars + 1, format, args);
  }
  if (n < 0) n = 0;
  if (n > kMaxLineChars) n = kMaxLineChars;
  line[n] = '\r';
  line[n + 1] = '\n';
  line[n + 2] = '\0';
  if (t_keptLines) {
    t_keptLines->emplace_back(line, static_cast<std::size_t>(n) + 2);
    return;
  }
  LogWrite(line);
}

// The platform layer's lines come here from the moment the log is part of the program.
const bool g_platformSinkInstalled = [] {
  platform::SetLogSink(&LogPrintV);
  return true;
}();

}  // namespace

void LogPrint(const char* format, ...) {
  if (!t_keptLines && g_LogEnabled == 0) return;
  va_list args;
  va_start(args, format);
  LogPrintV(format, args);
  va_end(args);
}

LogLinesKept::LogLinesKept() : previous_(t_keptLines) { t_keptLines = &lines_; }

LogLinesKept::~LogLinesKept() { t_keptLines = previous_; }

std::vector<std::string> LogLinesKept::Take() { return std::exchange(lines_, {}); }

void LogKeptLines(const std::vector<std::string>& lines) {
  if (g_LogEnabled == 0) return;
  for (const std::string& line : lines) LogWrite(line.c_str());
}
