// How the process heap is kept. Start-up touches tens of megabytes of fresh memory: with
// software GL the render targets and textures live in system memory and are cleared when
// made, shaders are compiled, pictures decoded; every draw allocates the vertices it shades.
// With 4 KiB pages each new page is a fault (a costly one under a hypervisor); on 2 MiB
// transparent huge pages there are a few hundred times fewer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Blocks up to 32 MiB come from the heap instead of private mappings, and freed heap memory
// (up to 128 MiB of it) is kept for the next allocation rather than given back at once: a
// mapping made and dropped for each large block pays for faulting all its pages in every time.
// Fixed values also stop the C library from moving the thresholds on its own. The rule of
// start-up, when the device, its targets and the first pictures are made in a burst; each
// call sets it again.
void KeepLargeBlocksInHeap();

// The rule once the first frame is shown: blocks of 2 MiB and more (pictures and render
// targets, made as a scene loads and freed when it ends) that the heap has no free room for
// get mappings of their own, which go back to the system when freed, where the heap grew for
// them and kept what they left for good.
void MapLargeBlocksApart();

// Gives the heap's free pages back to the system (a page used again is faulted in anew): for
// after a scene's memory was freed, which the heap would otherwise keep resident. The work
// (tens of milliseconds on a large heap) runs on a worker of its own, started at the first
// call; requests made while it works are served by one more pass.
void ReturnFreeHeapPages();
// Waits until every request made so far was served.
void WaitForFreeHeapPages();
// The requests made so far.
std::uint64_t FreeHeapPageRequests();

// The part of the heap set aside by PlaceHeapOnLargePages (empty when there is none).
struct HeapReserve {
  void* start = nullptr;
  std::size_t size = 0;
};

// Makes the free space at the top of the main heap at least `bytes` (at most 64 MiB; the heap
// grows when it is short) and asks the kernel to back all of it with transparent huge pages
// where it offers them ("madvise" mode and above); blocks are kept in the heap as
// KeepLargeBlocksInHeap says, so that large ones share those pages. Nothing is touched:
// memory still counts only once it is used (faulting the reserve in ahead on a worker was
// tried: it held up the main thread's own mapping changes, loading the GL driver, by more
// than it saved later). Call it first thing in the process, before other
// threads start (blocks freed earlier may still be reused below the reserve). The reserve;
// empty where the system or the allocator in use cannot (the heap then works as before).
HeapReserve PlaceHeapOnLargePages(std::size_t bytes = std::size_t{64} << 20);

}  // namespace platform
