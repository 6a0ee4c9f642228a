// The decoded-image cache: the switch, case-insensitive keys, eviction of the oldest
// entries by bytes, and pictures that cannot be decoded.
#include <gtest/gtest.h>

#include <map>

#include "graphics/d3d_image_cache.h"
#include "graphics/imaging_factory.h"
#include "platform/image/image.h"
#include "platform/image/image_fixtures.h"

namespace {

class ImageCache : public ::testing::Test {
 protected:
  void SetUp() override {
    D3D_ClearImageCache();
    D3D_SetImageFileReader([this](const char* path, std::vector<std::uint8_t>* bytes) {
      ++reads;
      auto it = files.find(path);
      if (it == files.end()) return false;
      *bytes = it->second;
      return true;
    });
    D3D_SetImageCacheClock([this] { return now; });
  }
  void TearDown() override {
    D3D_SetImageFileReader(nullptr);
    D3D_SetImageCacheClock(nullptr);
    D3D_SetImageCacheLimit(D3D_GetImageCacheLimit());
    D3D_ClearImageCache();
  }
  ImageFileData Load(const char* path) {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    ImageFileData d = D3D_LoadImageFile(path, &data, &size);
    last_data = data;
    last_size = size;
    return d;
  }

  std::map<std::string, std::vector<std::uint8_t>> files;
  int reads = 0;
  double now = 1.0;
  const std::uint8_t* last_data = nullptr;
  std::uint32_t last_size = 0;
};

TEST_F(ImageCache, OffByDefaultAndReadsThePlainFile) {
  files["bmp\\a.png"] = test_images::Png(4, 4, 0xFF00FF00u);
  Load("bmp\\a.png");
  EXPECT_EQ(last_size, files["bmp\\a.png"].size());
  auto s = D3D_ImageCacheStats();
  EXPECT_EQ(s.requests, 0);
  EXPECT_EQ(s.entries, 0);
  EXPECT_GE(D3D_GetImageCacheLimit(), 0x8000000);
  EXPECT_LE(D3D_GetImageCacheLimit(), 0x10000000);
}

TEST_F(ImageCache, DecodesOnceToABmpAndHitsWhateverTheLetterCase) {
  files["bmp\\Face.png"] = test_images::Png(4, 4, 0x80FF0000u);
  files["bmp\\Pal.png"] = test_images::PalettedPng();
  ImageCacheGuard on(true);
  Load("bmp\\Face.png");
  ASSERT_GE(last_size, 2u);
  EXPECT_EQ(last_data[0], 'B');
  EXPECT_EQ(last_data[28], 32);  // a 32-bit picture with alpha stays 32-bit
  platform::image::ImageInfo info;
  ASSERT_TRUE(platform::image::ReadImageInfo(last_data, last_size, &info));
  EXPECT_EQ(info.format, D3DFMT_A8R8G8B8);
  ImageFileData held = Load("BMP\\FACE.PNG");
  EXPECT_EQ(reads, 1);
  Load("bmp\\Pal.png");
  EXPECT_EQ(last_data[28], 8);  // a paletted picture becomes an 8-bit BMP
  auto s = D3D_ImageCacheStats();
  EXPECT_EQ(s.requests, 3);
  EXPECT_EQ(s.hits, 1);
  EXPECT_EQ(s.entries, 2);
  // A block in use stays valid after the cache lets it go.
  D3D_ClearImageCache();
  EXPECT_EQ(held.data[0], 'B');
  EXPECT_EQ(D3D_ImageCacheStats().requests, 0);
}

TEST_F(ImageCache, EvictsTheLeastRecentlyUsedByBytes) {
  for (const char* name : {"a.png", "b.png", "c.png"}) files[name] = test_images::Png(8, 8, 0xFF123456u);
  ImageCacheGuard on(true);
  Load("a.png");
  std::int32_t block = D3D_ImageCacheStats().cachedBytes;
  D3D_SetImageCacheLimit(block * 2);
  now = 2.0;
  Load("b.png");
  now = 3.0;
  Load("a.png");  // a is now newer than b
  now = 4.0;
  Load("c.png");  // evicts b
  auto s = D3D_ImageCacheStats();
  EXPECT_EQ(s.entries, 2);
  EXPECT_EQ(s.cachedBytes, block * 2);
  int before = reads;
  Load("a.png");
  EXPECT_EQ(reads, before);
  Load("b.png");
  EXPECT_EQ(reads, before + 1);
  // A block larger than the limit empties the cache and is kept anyway.
  D3D_SetImageCacheLimit(block / 2);
  Load("c.png");
  s = D3D_ImageCacheStats();
  EXPECT_EQ(s.entries, 1);
  EXPECT_EQ(s.cachedBytes, block);
}

TEST_F(ImageCache, UndecodablePicturesComeBackRawAndUncached) {
  files["junk.png"] = {1, 2, 3, 4, 5};
  ImageCacheGuard on(true);
  Load("junk.png");
  EXPECT_EQ(last_size, 5u);
  Load("junk.png");
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(D3D_ImageCacheStats().entries, 0);
  Load("missing.png");
  EXPECT_EQ(last_data, nullptr);
  EXPECT_EQ(last_size, 0u);
  {
    ImageCacheGuard off(false);
    EXPECT_FALSE(g_imageCacheOn);
  }
  EXPECT_TRUE(g_imageCacheOn);
}

TEST_F(ImageCache, TheFactoryIsMadeOnFirstUseAndAFailureIsNotRetried) {
  files["a.png"] = test_images::Png(2, 2, 0xFF0000FFu);
  ImageCacheGuard on(true);
  WIC_Release();
  int probes = 0;
  WIC_SetFactoryProbe([&] { return ++probes, false; });
  WIC_Release();  // the release of a factory never made changes nothing
  EXPECT_EQ(WIC_FactoryState(), kImagingFactoryNotTried);
  Load("a.png");  // no factory: the plain bytes, nothing cached
  EXPECT_EQ(WIC_FactoryState(), kImagingFactoryFailed);
  EXPECT_EQ(last_size, files["a.png"].size());
  EXPECT_EQ(D3D_ImageCacheStats().entries, 0);
  Load("a.png");
  WIC_Release();  // a failure stays remembered
  EXPECT_EQ(WIC_FactoryState(), kImagingFactoryFailed);
  EXPECT_EQ(probes, 1);

  WIC_SetFactoryProbe(nullptr);
  EXPECT_TRUE(WIC_CreateFactory());  // the real decoders answer
  EXPECT_EQ(WIC_FactoryState(), kImagingFactoryAvailable);
  Load("a.png");
  EXPECT_EQ(D3D_ImageCacheStats().entries, 1);
  WIC_Release();
  EXPECT_EQ(WIC_FactoryState(), kImagingFactoryNotTried);
  EXPECT_TRUE(WIC_EnsureFactory());
}

}  // namespace
