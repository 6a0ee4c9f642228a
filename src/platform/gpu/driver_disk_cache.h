// The GL driver keeps the programs it builds in a disk cache of its own, whose index file it
// maps into memory: on a file system without room, the first write into that mapping ends
// the process with SIGBUS. Before the driver starts, the cache's file system is checked for
// room; with too little, the driver keeps no disk cache for this run (the game and the
// processes it starts, which take its environment).
#pragma once

#include <cstdint>
#include <string>

namespace platform::gpu {

// Free bytes the driver's disk cache needs: its index (about 1.3 MB) and room for programs.
constexpr std::uint64_t kDriverDiskCacheRoom = 64ull << 20;

// The folder the driver's disk cache goes to, from the environment as the driver reads it.
std::string DriverDiskCacheFolder();

// Turns the driver's disk cache off when its file system has less than the room it needs
// (or cannot be asked); the reason as a log line ("" when the cache stays as it is). Changes
// the environment: call before any other thread starts.
std::string GuardDriverDiskCache();

}  // namespace platform::gpu
