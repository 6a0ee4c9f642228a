/*
 * Fills one process-wide table of FFmpeg function pointers from shared libraries opened at run
 * time. LoadFfmpeg does the work on its first call and keeps the outcome, which later calls only
 * report; Av hands out the table, whose pointers stay null until that load binds them.
 */
#include "platform/movie/ffmpeg_api.h"

#include <mutex>
#include <string>

#include "platform/loader/shared_libraries.h"

namespace platform {

namespace {

FfmpegApi g_av;
bool g_loaded = false;
std::string g_problem;

// The library files of the major versions the headers describe.
std::string SharedName(const char* base, int major) { return std::string(base) + ".so." + std::to_string(major); }

}  // namespace

bool LoadFfmpeg(std::string* problem) {
  static std::once_flag once;
  std::call_once(once, [] {
    static SharedLibraries libraries(SharedLibraries::Lifetime::kProcess);
    bool ok = libraries.Open({SharedName("libavutil", LIBAVUTIL_VERSION_MAJOR),
                              SharedName("libavcodec", LIBAVCODEC_VERSION_MAJOR),
                              SharedName("libavformat", LIBAVFORMAT_VERSION_MAJOR),
                              SharedName("libswscale", LIBSWSCALE_VERSION_MAJOR),
                              SharedName("libswresample", LIBSWRESAMPLE_VERSION_MAJOR)});
#define VOSTREL_FFMPEG_BIND(name) ok = ok && libraries.Bind(g_av.name, #name);
    // After one failed step the short circuit skips the remaining lookups, so the table can be
    // left partly filled.
    VOSTREL_FFMPEG_ENTRY_POINTS(VOSTREL_FFMPEG_BIND)
#undef VOSTREL_FFMPEG_BIND
    if (!ok) g_problem = "FFmpeg is not available: " + libraries.problem();
    g_loaded = ok;
  });
  if (!g_loaded && problem) *problem = g_problem;
  return g_loaded;
}

const FfmpegApi& Av() { return g_av; }

}  // namespace platform
