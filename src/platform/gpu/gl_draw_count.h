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

}  // namespace platform::gpu
