// The number of GL draw calls the device has issued in this process: benchmarks read it
// before and after a frame to count a frame's draws. Render thread only.
#pragma once

#include <cstdint>

namespace platform::gpu {

inline std::uint64_t g_glDrawCount = 0;

}  // namespace platform::gpu
