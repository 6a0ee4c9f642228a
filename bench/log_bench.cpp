// Log lines per second: every line opens, appends to and closes the log file, so this
// measures what a burst of failures costs the frame that logs them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <string>

#include "core/log.h"
#include "core/log_stream.h"
#include "platform/debug_output.h"

namespace {

class LogFile {
 public:
  explicit LogFile(bool debugOutput) {
    path_ = (std::filesystem::temp_directory_path() / "vostrel_bench.log").string();
    SetLogPath(path_.c_str());
    ResetLogFirstWrite();
    platform::SetDebugOutputEnabled(debugOutput);
  }
  ~LogFile() {
    platform::SetDebugOutputEnabled(true);
    SetLogPath("");
    ResetLogFirstWrite();
    std::filesystem::remove(path_);
  }

 private:
  std::string path_;
};

void BM_LogPrintLine(benchmark::State& state) {
  LogFile file(false);
  for (auto _ : state) LogPrint("%s: %s \"%s\"", "D3DTexture::Load", "E_FAIL", "bmp\\title.png");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogPrintLine);

// The same line with its copy on the debugger output (stderr sent to the terminal or CI).
void BM_LogPrintLineWithDebugOutput(benchmark::State& state) {
  std::fflush(stderr);
  int saved = ::dup(2);
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 2);
  {
    LogFile file(true);
    for (auto _ : state) LogPrint("%s: %s \"%s\"", "D3DTexture::Load", "E_FAIL", "bmp\\title.png");
  }
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(null);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogPrintLineWithDebugOutput);

void BM_LogPrintLongLine(benchmark::State& state) {
  LogFile file(false);
  std::string text(4000, 'x');
  for (auto _ : state) LogPrint("%s", text.c_str());
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 4002);
}
BENCHMARK(BM_LogPrintLongLine);

void BM_LogStreamLine(benchmark::State& state) {
  LogFile file(false);
  std::ostream& s = velmora::get_logstream();
  for (auto _ : state) s << "unit " << 12 << " moved to " << 3.5 << std::endl;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogStreamLine);

}  // namespace
