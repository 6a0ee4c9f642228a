#include "core/frame_times.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/process.h"
#include "platform/gpu/gl_draw_count.h"

namespace {

std::FILE* g_file = nullptr;
// The end of the last tick (wall and thread CPU clocks), and the waits noted since.
double g_last_wall = 0.0, g_last_cpu = 0.0, g_waited = 0.0;

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

bool OpenFrameTimes(const std::string& path) {
  CloseFrameTimes();
  if (path.empty()) return true;
  g_file = std::fopen(path.c_str(), "w");
  if (!g_file) return false;
  std::fputs("# tick wall_ms cpu_ms end_monotonic_s draws scene peak_kb programs_built\n", g_file);
  return true;
}

void CloseFrameTimes() {
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  g_last_wall = g_last_cpu = g_waited = 0.0;
}

double FrameTimesNow() { return g_file ? Seconds(CLOCK_MONOTONIC) : 0.0; }

void NoteFrameWait(double start, double end) {
  if (g_file && g_last_wall > 0.0 && end > start) g_waited += end - start;
}

FrameTimeScope::FrameTimeScope(long tick) : tick_(tick), on_(g_file != nullptr) {
  if (!on_) return;
  wall_ = g_last_wall > 0.0 ? g_last_wall : Seconds(CLOCK_MONOTONIC);
  cpu_ = g_last_wall > 0.0 ? g_last_cpu : Seconds(CLOCK_THREAD_CPUTIME_ID);
  draws_ = platform::gpu::g_glDrawCount;
  programs_ = platform::gpu::g_glProgramsBuilt;
}

FrameTimeScope::~FrameTimeScope() {
  if (!on_ || !g_file) return;
  const double end = Seconds(CLOCK_MONOTONIC);
  const double cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
  const double wall = std::max(0.0, end - wall_ - g_waited);
  // The scene is the process on top when the tick ends, one word ("-" when there is none).
  std::string scene = TopProcessName();
  if (scene.empty()) scene = "-";
  for (char& c : scene)
    if (static_cast<unsigned char>(c) <= ' ') c = '_';
  // The process's peak resident memory so far: the scene of the tick that raised it made it.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(g_file, "%ld %.3f %.3f %.6f %llu %s %ld %llu\n", tick_, wall * 1e3, (cpu - cpu_) * 1e3, end,
               static_cast<unsigned long long>(platform::gpu::g_glDrawCount - draws_), scene.c_str(),
               usage.ru_maxrss, static_cast<unsigned long long>(platform::gpu::g_glProgramsBuilt - programs_));
  std::fflush(g_file);
  g_last_wall = end;
  g_last_cpu = cpu;
  g_waited = 0.0;
}
