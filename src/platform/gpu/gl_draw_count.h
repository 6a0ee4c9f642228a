// The number of GL draw calls the device has issued in this process: benchmarks read it
// before and after a frame to count a frame's draws. Render thread only.
#pragma once

#include <cstdint>

namespace platform::gpu {

inline std::uint64_t g_glDrawCount = 0;
// The count when the device last presented, and the draws of the frame that Present showed
// (those issued since the Present before it).
inline std::uint64_t g_glDrawCountAtPresent = 0;
inline std::uint64_t g_glDrawsOfPresentedFrame = 0;
// The draws the device was given (DrawPrimitive and its kin), counted as they come, whether
// sent to GL at once or joined into a batch that goes later: whether a frame drew anything.
inline std::uint64_t g_deviceDrawCalls = 0;
// The colour pixels cleared in this process (each clear of a colour buffer adds the area it
// covers: the device's Clear in any target, and the window's margins at Present), and those
// of the frame that Present showed: a frame that draws its whole picture clears it at most
// once.
inline std::uint64_t g_glClearedPixels = 0;
inline std::uint64_t g_glClearedPixelsAtPresent = 0;
inline std::uint64_t g_glClearedPixelsOfPresentedFrame = 0;
// The GL programs built (compiled or taken from the program cache), and the fixed-function
// ones built again after the idle sweep had let them go: all of those, and those built in a
// frame past the first picture of the scene on top (a scene rebuilding its own programs in its
// middle).
inline std::uint64_t g_glProgramsBuilt = 0;
// Those of them compiled from source (none was in the program cache).
inline std::uint64_t g_glProgramsCompiled = 0;
inline std::uint64_t g_ffProgramsBuiltAgain = 0;
inline std::uint64_t g_ffProgramsBuiltAgainInScene = 0;
// Textures and depth buffers whose GL storage the driver made, and those that took the
// storage of one let go of lately instead.
inline std::uint64_t g_glStorageMade = 0;
inline std::uint64_t g_glStorageReused = 0;
// The bytes of textures' memory copies sent to GL (uploads whole and in part).
inline std::uint64_t g_glTextureBytesSent = 0;

}  // namespace platform::gpu
