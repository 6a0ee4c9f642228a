// Picture bytes for textures made from files. Normally the file is read as it is; while
// the image-cache switch is on, each picture is decoded once and kept as an uncompressed
// BMP file in a memory cache with least-recently-used eviction by bytes, so that large
// pictures reload without decoding PNG or JPEG again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a load returns; releasing it (its destructor) frees what it holds.
struct ImageFileData {
  std::shared_ptr<const std::vector<std::uint8_t>> block;  // the cached BMP, null for plain reads
  std::uint32_t size = 0;                                  // bytes of the cached block
  const std::uint8_t* data = nullptr;                      // the cached block's bytes
  std::vector<std::uint8_t> buffer;                        // plainly read bytes
};

ImageFileData D3D_LoadImageFile(const char* path, const std::uint8_t** data, std::uint32_t* size);
ImageFileData D3D_LoadCachedImage(const char* path, const std::uint8_t** data, std::uint32_t* size);
// The picture as a BMP file, or null when it cannot be decoded.
std::shared_ptr<const std::vector<std::uint8_t>> WIC_DecodeToBitmapFile(const void* data, std::uint32_t size);
void D3D_ClearImageCache();
void D3D_DestroyImageCache();
// One eighth of physical memory, clamped to 128-256 MiB.
std::int32_t D3D_GetImageCacheLimit();

// The image-cache switch and the guard that restores it.
extern bool g_imageCacheOn;
class ImageCacheGuard {
 public:
  explicit ImageCacheGuard(bool on) : previous_(g_imageCacheOn) { g_imageCacheOn = on; }
  ~ImageCacheGuard() { g_imageCacheOn = previous_; }
  ImageCacheGuard(const ImageCacheGuard&) = delete;
  ImageCacheGuard& operator=(const ImageCacheGuard&) = delete;

 private:
  bool previous_;
};

struct ImageCacheStats {
  std::int32_t requests = 0, hits = 0, cachedBytes = 0, limit = 0, entries = 0;
};
ImageCacheStats D3D_ImageCacheStats();

// Where whole files come from (by default the resource file access, LoadWholeFile) and the
// clock of last uses (by default GetElapsedTime); tests replace them.
using ImageFileReader = std::function<bool(const char* path, std::vector<std::uint8_t>* bytes)>;
void D3D_SetImageFileReader(ImageFileReader reader);
void D3D_SetImageCacheClock(std::function<double()> clock);
void D3D_SetImageCacheLimit(std::int32_t limit);
