/*
 * Loads picture files into memory and, when g_imageCacheOn is set, keeps them re-encoded as BMP.
 * D3D_LoadImageFile hands out the raw bytes while the cache is off; otherwise it passes on to
 * D3D_LoadCachedImage, which looks up, reads, decodes, evicts and stores, in that order. The
 * entries, their counters and the replaceable reader and clock live in one object made on first
 * use.
 */
#include "graphics/d3d_image_cache.h"

#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "core/files/file_access.h"
#include "core/timer.h"
#include "graphics/d3d_application.h"
#include "graphics/imaging_factory.h"
#include "graphics/mb_text.h"
#include "platform/image/image.h"
#include "platform/local_memory.h"

bool g_imageCacheOn = false;

namespace {

// The block is shared with callers, so dropping an entry frees the bytes only once no caller still
// holds them.
struct Entry {
  std::shared_ptr<const std::vector<std::uint8_t>> block;
  double lastUse = 0.0;
};

struct Cache {
  std::unordered_map<std::string, Entry> entries;
  std::int32_t cachedBytes = 0;
  std::int32_t limit = D3D_GetImageCacheLimit();
  std::int32_t requests = 0, hits = 0;
  std::function<double()> clock;
  ImageFileReader reader;
};

Cache& TheCache() {
  static Cache* cache = new Cache();  // lives until exit; cleared by D3D_DestroyImageCache
  return *cache;
}

// Pictures come from disk (in any letter case) or from the mounted archives.
// The resource file access: disk first, then the mounted archives.
bool ReadFromFiles(const char* path, std::vector<std::uint8_t>* bytes) {
  DWORD size = 0;
  void* block = LoadWholeFile(path, &size);
  if (!block) return false;
  const auto* p = static_cast<const std::uint8_t*>(block);
  bytes->assign(p, p + size);
  LocalFree(block);
  return true;
}

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* bytes) {
  Cache& c = TheCache();
  return c.reader ? c.reader(path, bytes) : ReadFromFiles(path, bytes);
}

double Now() {
  Cache& c = TheCache();
  return c.clock ? c.clock() : GetElapsedTime();
}

// Keep the first entry with the smallest last use.
void EvictFor(Cache& c, std::int64_t incoming) {
  // With limit 100, 90 bytes cached and 30 coming, entries go until at most 70 bytes remain. A
  // picture larger than the limit empties the cache and is still stored by the caller.
  while (c.cachedBytes + incoming > c.limit) {
    if (c.entries.empty()) {
      c.cachedBytes = 0;
      return;
    }
    auto oldest = c.entries.begin();
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    c.cachedBytes -= static_cast<std::int32_t>(oldest->second.block->size());
    c.entries.erase(oldest);
  }
}

}  // namespace

std::int32_t D3D_GetImageCacheLimit() {
  long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  std::int64_t total = pages > 0 && page > 0 ? static_cast<std::int64_t>(pages) * page : 0;
  // An eighth of physical memory, held between 128 and 256 MiB: 1.5 GiB gives 192 MiB. A failed
  // sysconf counts as 0 and gives the lower bound.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(total / 8, 0x8000000, 0x10000000));
}

// Null stands for every failure, empty input included; D3D_LoadCachedImage then falls back to the
// bytes as read.
std::shared_ptr<const std::vector<std::uint8_t>> WIC_DecodeToBitmapFile(const void* data, std::uint32_t size) {
  if (!WIC_EnsureFactory() || !data || !size) return nullptr;
  platform::image::Image image;
  std::string error;
  if (!platform::image::DecodeImage(static_cast<const std::uint8_t*>(data), size, &image, &error)) return nullptr;
  auto bmp = platform::image::EncodeBmp(image);
  if (bmp.empty()) return nullptr;
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bmp));
}

ImageFileData D3D_LoadCachedImage(const char* path, const std::uint8_t** data, std::uint32_t* size) {
  std::lock_guard lock(D3D_GraphicsLock());
  Cache& c = TheCache();
  *data = nullptr;
  *size = 0;
  // Paths that differ just in letter case share an entry; the file is still read by the path as
  // given.
  std::string key = MbToLower(path);
  ++c.requests;
  auto it = c.entries.find(key);
  if (it != c.entries.end()) {
    ++c.hits;
    it->second.lastUse = Now();
    ImageFileData out;
    out.block = it->second.block;
    out.size = static_cast<std::uint32_t>(out.block->size());
    out.data = out.block->data();
    *data = out.data;
    *size = out.size;
    return out;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return {};
  auto block = WIC_DecodeToBitmapFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // Bytes that don't decode are handed over raw and not stored, so the next request reads the file
  // again. *data points into out.buffer, so it is good only while the returned object keeps that
  // buffer.
  if (!block) {
    ImageFileData out;
    out.buffer = std::move(bytes);
    *data = out.buffer.data();
    *size = static_cast<std::uint32_t>(out.buffer.size());
    return out;
  }
  auto n = static_cast<std::int32_t>(block->size());
  // Must come before the entry is created: a new one has a null block and last use 0, so eviction
  // could pick it as the oldest and dereference null.
  EvictFor(c, n);
  Entry& e = c.entries[key];
  if (e.block) c.cachedBytes -= static_cast<std::int32_t>(e.block->size());
  e.block = block;
  e.lastUse = Now();
  c.cachedBytes += n;
  ImageFileData out;
  out.block = block;
  out.size = static_cast<std::uint32_t>(n);
  out.data = block->data();
  *data = out.data;
  *size = out.size;
  return out;
}

ImageFileData D3D_LoadImageFile(const char* path, const std::uint8_t** data, std::uint32_t* size) {
  if (g_imageCacheOn) return D3D_LoadCachedImage(path, data, size);
  ImageFileData out;
  *data = nullptr;
  *size = 0;
  if (!ReadWholeFile(path, &out.buffer)) return {};
  *data = out.buffer.data();
  *size = static_cast<std::uint32_t>(out.buffer.size());
  return out;
}

// The limit, reader and clock survive a clear, and blocks held by callers stay valid.
void D3D_ClearImageCache() {
  std::lock_guard lock(D3D_GraphicsLock());
  Cache& c = TheCache();
  c.requests = c.hits = 0;
  c.entries.clear();
  c.cachedBytes = 0;
}

void D3D_DestroyImageCache() { D3D_ClearImageCache(); }

ImageCacheStats D3D_ImageCacheStats() {
  std::lock_guard lock(D3D_GraphicsLock());
  Cache& c = TheCache();
  return {c.requests, c.hits, c.cachedBytes, c.limit, static_cast<std::int32_t>(c.entries.size())};
}

void D3D_SetImageFileReader(ImageFileReader reader) {
  std::lock_guard lock(D3D_GraphicsLock());
  TheCache().reader = std::move(reader);
}

void D3D_SetImageCacheClock(std::function<double()> clock) {
  std::lock_guard lock(D3D_GraphicsLock());
  TheCache().clock = std::move(clock);
}

// Evicts nothing by itself; a lower limit takes effect when the next picture is stored.
void D3D_SetImageCacheLimit(std::int32_t limit) {
  std::lock_guard lock(D3D_GraphicsLock());
  TheCache().limit = limit;
}
