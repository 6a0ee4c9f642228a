// Pictures decoded ahead on workers: a load that asks for a picture still being decoded waits
// for it and gets what a load of its own would make; pictures that cannot be read or decoded
// are left to the load, which reports them as it always has; many requests; a shut-down with
// loads in flight ends; pictures kept for later are decoded only once started, and forgotten
// ones give their memory back.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "core/scratch_folder.h"
#include "gpu_test_fixture.h"
#include "graphics/d3d_texture.h"
#include "graphics/picture_loader.h"
#include "platform/gpu/d3dx_texture.h"
#include "platform/image/image.h"
#include "platform/image/image_fixtures.h"

namespace {

// Files in memory, and a gate that holds every read until it opens.
class FakeFiles {
 public:
  void Put(const std::string& path, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(bytes);
  }
  void Close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  int Reads() {
    std::lock_guard lock(mutex_);
    return reads_;
  }
  // Waits until `count` reads have started.
  void WaitForReads(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return reads_ >= count; });
  }
  PictureLoader::Reader Reader() {
    return [this](const std::string& path, std::vector<std::uint8_t>* bytes) {
      std::unique_lock lock(mutex_);
      ++reads_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
      auto it = files_.find(path);
      if (it == files_.end()) return false;
      *bytes = it->second;
      return true;
    };
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<std::uint8_t>> files_;
  bool open_ = true;
  int reads_ = 0;
};

std::vector<std::uint8_t> GradientPng(std::uint32_t w, std::uint32_t h) {
  const std::vector<std::uint32_t> pixels = test_images::Gradient(w, h);
  return platform::image::EncodePng(w, h, pixels.data());
}

// What a load decodes and prepares on its own thread.
void ExpectSameAsSynchronous(const DecodedPicture& picture, const std::vector<std::uint8_t>& file,
                             const PictureRequest& request) {
  EXPECT_EQ(picture.bytes, file);
  platform::image::Image image;
  std::string error;
  ASSERT_TRUE(platform::image::DecodeImage(file.data(), file.size(), &image, &error));
  EXPECT_EQ(picture.image.pixels, image.pixels);
  EXPECT_EQ(picture.image.info.width, image.info.width);
  EXPECT_EQ(picture.image.info.height, image.info.height);
  const unsigned side = PictureTextureSide(image.info.width, image.info.height, request.divisor);
  platform::gpu::ZeroedBytes level;
  ASSERT_TRUE(platform::gpu::PrepareLevel(image, side, side, request.filter, request.colour_key, &level));
  ASSERT_EQ(picture.level.width, side);
  ASSERT_EQ(picture.level.bytes.size(), level.size());
  EXPECT_EQ(std::memcmp(picture.level.bytes.data(), level.data(), level.size()), 0);
}

TEST(PictureLoader, ATakeWhileDecodingWaitsAndGetsTheSynchronousResult) {
  FakeFiles files;
  const std::vector<std::uint8_t> file = GradientPng(37, 21);
  files.Put("a.png", file);
  files.Close();
  PictureLoader loader(files.Reader(), 1, 64u << 20);
  PictureRequest request{"a.png", 1, D3DX_FILTER_NONE, 0};
  ASSERT_TRUE(loader.Request(request));
  EXPECT_FALSE(loader.Request(request)) << "a path asked for twice is decoded once";
  files.WaitForReads(1);  // the worker has started it
  std::atomic<bool> returned = false;
  std::unique_ptr<DecodedPicture> taken;
  std::thread taker([&] {
    taken = loader.Take("a.png");
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned) << "Take returned before the picture was decoded";
  files.Open();
  taker.join();
  ASSERT_NE(taken, nullptr);
  ExpectSameAsSynchronous(*taken, file, request);
  EXPECT_EQ(loader.Outstanding(), 0u);
  EXPECT_EQ(loader.Take("a.png"), nullptr) << "a picture is taken once";
}

TEST(PictureLoader, QueuedAndUnaskedPicturesAreLeftToTheLoad) {
  FakeFiles files;
  files.Put("first.png", GradientPng(4, 4));
  files.Put("second.png", GradientPng(4, 4));
  files.Close();
  PictureLoader loader(files.Reader(), 1, 64u << 20);
  ASSERT_TRUE(loader.Request({"first.png", 1, D3DX_FILTER_NONE, 0}));
  files.WaitForReads(1);
  // The only worker is busy: a load decodes the queued picture itself at once.
  ASSERT_TRUE(loader.Request({"second.png", 1, D3DX_FILTER_NONE, 0}));
  EXPECT_EQ(loader.Take("second.png"), nullptr);
  EXPECT_EQ(loader.Take("never.png"), nullptr);
  files.Open();
  EXPECT_NE(loader.Take("first.png"), nullptr);
  EXPECT_EQ(loader.Outstanding(), 0u);
}

TEST(PictureLoader, FailedPicturesGiveNothingToTake) {
  FakeFiles files;
  std::vector<std::uint8_t> damaged = GradientPng(8, 8);
  damaged.resize(damaged.size() / 2);
  files.Put("damaged.png", damaged);
  files.Put("empty.png", {});
  files.Put("noise.png", std::vector<std::uint8_t>(64, 0x5A));
  files.Close();
  PictureLoader loader(files.Reader(), 3, 64u << 20);
  const char* paths[] = {"missing.png", "damaged.png", "empty.png", "noise.png"};
  for (const char* path : paths) ASSERT_TRUE(loader.Request({path, 1, D3DX_FILTER_NONE, 0}));
  files.WaitForReads(3);  // three running, one queued
  files.Open();
  for (const char* path : paths) EXPECT_EQ(loader.Take(path), nullptr) << path;
  EXPECT_EQ(loader.HeldBytes(), 0u);
  EXPECT_EQ(loader.Outstanding(), 0u);
}

TEST(PictureLoader, ManyRequestsEachGiveTheirOwnPictureWithinTheByteLimit) {
  FakeFiles files;
  std::vector<std::vector<std::uint8_t>> bytes;
  constexpr int kCount = 120;
  for (int i = 0; i < kCount; ++i) {
    bytes.push_back(GradientPng(3 + i % 17, 2 + i % 11));
    files.Put("p" + std::to_string(i) + ".png", bytes.back());
  }
  PictureLoader loader(files.Reader(), 4, 64u << 20);
  for (int i = 0; i < kCount; ++i) {
    // Every third with a colour key (the gradient's first pixel), every fifth shrunk.
    const D3DCOLOR key = i % 3 == 0 ? test_images::Gradient(1, 1)[0] : 0;
    ASSERT_TRUE(loader.Request({"p" + std::to_string(i) + ".png", i % 5 == 0 ? 2u : 1u,
                                i % 2 ? D3DX_FILTER_NONE : D3DX_FILTER_TRIANGLE, key}));
  }
  while (!loader.Idle()) std::this_thread::yield();
  for (int i = kCount - 1; i >= 0; --i) {
    const std::string path = "p" + std::to_string(i) + ".png";
    std::unique_ptr<DecodedPicture> picture = loader.Take(path);
    ASSERT_NE(picture, nullptr) << path;
    PictureRequest request{path, i % 5 == 0 ? 2u : 1u, i % 2 ? D3DX_FILTER_NONE : D3DX_FILTER_TRIANGLE,
                           i % 3 == 0 ? test_images::Gradient(1, 1)[0] : 0};
    // A shrunk picture is resampled with the linear filter, as its load does.
    if (request.divisor > 1) request.filter = D3DX_FILTER_LINEAR;
    ExpectSameAsSynchronous(*picture, bytes[static_cast<std::size_t>(i)], request);
  }
  EXPECT_EQ(loader.HeldBytes(), 0u);

  // Past the limit requests are refused until pictures are taken.
  PictureLoader small(files.Reader(), 1, 1);
  ASSERT_TRUE(small.Request({"p0.png", 1, D3DX_FILTER_NONE, 0}));
  while (!small.Idle()) std::this_thread::yield();
  EXPECT_FALSE(small.Request({"p1.png", 1, D3DX_FILTER_NONE, 0}));
  EXPECT_NE(small.Take("p0.png"), nullptr);
  EXPECT_TRUE(small.Request({"p1.png", 1, D3DX_FILTER_NONE, 0}));
}

TEST(PictureLoader, ShutDownWithLoadsInFlightEndsAndRefusesLaterRequests) {
  FakeFiles files;
  for (int i = 0; i < 20; ++i) files.Put("p" + std::to_string(i) + ".png", GradientPng(16, 16));
  files.Close();
  PictureLoader loader(files.Reader(), 2, 64u << 20);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(loader.Request({"p" + std::to_string(i) + ".png", 1, D3DX_FILTER_NONE, 0}));
  files.WaitForReads(2);
  // A load waiting on a running picture, and the shut-down, while both workers are held.
  std::unique_ptr<DecodedPicture> taken;
  std::thread taker([&] { taken = loader.Take("p0.png"); });
  std::thread stopper([&] { loader.Shutdown(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  files.Open();
  stopper.join();
  taker.join();
  // The running pictures were finished (the one waited for handed over, the other still
  // there to take); the queued ones were dropped.
  EXPECT_NE(taken, nullptr);
  EXPECT_NE(loader.Take("p1.png"), nullptr);
  EXPECT_EQ(loader.Outstanding(), 0u);
  EXPECT_FALSE(loader.Request({"p5.png", 1, D3DX_FILTER_NONE, 0}));
  EXPECT_EQ(loader.Take("p5.png"), nullptr);
  loader.Shutdown();  // a second time does nothing
}

TEST(PictureLoader, KeptPicturesAreDecodedOnlyOnceStartedOrAskedForNow) {
  FakeFiles files;
  PictureLoader loader(files.Reader(), 2, 64u << 20);
  for (const char* path : {"bg.png", "stand.png", "face.png"}) {
    files.Put(path, GradientPng(8, 8));
    ASSERT_TRUE(loader.Defer({path, 1, D3DX_FILTER_NONE, 0})) << path;
  }
  EXPECT_FALSE(loader.Defer({"bg.png", 1, D3DX_FILTER_NONE, 0})) << "a path kept twice is decoded once";
  // Kept: no worker has them, and a load of one meanwhile decodes it itself (and forgets it).
  EXPECT_TRUE(loader.Idle());
  EXPECT_EQ(loader.Outstanding(), 3u);
  EXPECT_EQ(loader.Take("face.png"), nullptr);
  EXPECT_EQ(loader.Outstanding(), 2u);
  // One asked for now is decoded at once, the other still kept.
  ASSERT_TRUE(loader.Request({"bg.png", 1, D3DX_FILTER_NONE, 0}));
  while (!loader.Idle()) std::this_thread::yield();
  ASSERT_NE(loader.Take("bg.png"), nullptr);
  EXPECT_EQ(files.Reads(), 1);
  EXPECT_EQ(loader.Outstanding(), 1u);
  loader.StartDeferred();
  while (!loader.Idle()) std::this_thread::yield();
  EXPECT_NE(loader.Take("stand.png"), nullptr);
  EXPECT_EQ(files.Reads(), 2) << "the face taken while kept was never read";
  EXPECT_EQ(loader.Outstanding(), 0u);

  // A shut-down drops the kept ones.
  ASSERT_TRUE(loader.Defer({"face.png", 1, D3DX_FILTER_NONE, 0}));
  loader.Shutdown();
  EXPECT_EQ(loader.Outstanding(), 0u);
  loader.StartDeferred();
  EXPECT_EQ(files.Reads(), 2);
}

TEST(PictureLoader, ForgottenPicturesGiveTheirMemoryBackAndRunningOnesAreLetGoOfWhenDone) {
  FakeFiles files;
  const char* const paths[] = {"done.png", "running.png", "queued.png", "kept.png"};
  for (const char* path : paths) files.Put(path, GradientPng(8, 8));
  PictureLoader loader(files.Reader(), 1, 64u << 20);
  ASSERT_TRUE(loader.Request({"done.png", 1, D3DX_FILTER_NONE, 0}));
  while (!loader.Idle()) std::this_thread::yield();
  ASSERT_GT(loader.HeldBytes(), 0u);
  files.Close();
  ASSERT_TRUE(loader.Request({"running.png", 1, D3DX_FILTER_NONE, 0}));
  files.WaitForReads(2);
  ASSERT_TRUE(loader.Request({"queued.png", 1, D3DX_FILTER_NONE, 0}));
  ASSERT_TRUE(loader.Defer({"kept.png", 1, D3DX_FILTER_NONE, 0}));
  loader.Forget();
  EXPECT_EQ(loader.HeldBytes(), 0u);
  EXPECT_EQ(loader.Outstanding(), 1u) << "the running one is still being decoded";
  files.Open();
  while (loader.Outstanding() != 0) std::this_thread::yield();
  EXPECT_EQ(loader.HeldBytes(), 0u);
  loader.StartDeferred();
  while (!loader.Idle()) std::this_thread::yield();
  for (const char* path : paths) EXPECT_EQ(loader.Take(path), nullptr) << path;
  EXPECT_EQ(files.Reads(), 2) << "the queued and the kept pictures were never read";
  // Asked for again, a forgotten picture is decoded anew; one picture is forgotten alone.
  ASSERT_TRUE(loader.Request({"done.png", 1, D3DX_FILTER_NONE, 0}));
  ASSERT_TRUE(loader.Request({"kept.png", 1, D3DX_FILTER_NONE, 0}));
  while (!loader.Idle()) std::this_thread::yield();
  loader.Forget("kept.png");
  EXPECT_EQ(loader.Outstanding(), 1u);
  EXPECT_EQ(loader.Take("kept.png"), nullptr);
  EXPECT_NE(loader.Take("done.png"), nullptr);
  EXPECT_EQ(loader.HeldBytes(), 0u);
}

// Through the game's loader and the texture load.
class PictureLoads : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    log_path_ = folder_.File("log.txt");
    SetLogPath(log_path_.c_str());
  }
  void TearDown() override {
    SetLogPath("");
    g_textureSizeDivisor = 1;
    GpuTest::TearDown();
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder_.File(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  // Level 0 of a texture loaded from `path` (a private copy), or empty after a failure.
  std::vector<std::uint8_t> Load(const std::string& path, DWORD filter, D3DCOLOR key, HRESULT* result) {
    D3DTexture* t = nullptr;
    *result = D3D_LoadTexture(path.c_str(), &t, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, filter, key);
    if (FAILED(*result) || !t) return {};
    D3DLOCKED_RECT lr;
    std::vector<std::uint8_t> out;
    if (t->texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      const auto* rows = static_cast<const std::uint8_t*>(lr.pBits);
      out.assign(rows, rows + static_cast<std::size_t>(lr.Pitch) * t->textureHeight);
      t->texture->UnlockRect(0);
    }
    t->Release();
    return out;
  }
  ScratchFolder folder_;
  std::string log_path_;
};

TEST_F(PictureLoads, ATextureMadeFromAPictureDecodedAheadIsTheSameAndFailuresAreReportedAsBefore) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    DWORD filter;
    D3DCOLOR key;
    unsigned divisor;  // of the load (the request asks for 1)
  };
  std::vector<std::uint8_t> damaged = GradientPng(9, 9);
  damaged.resize(damaged.size() / 2);
  const Case cases[] = {
      {"plain.png", GradientPng(37, 21), D3DX_FILTER_NONE, 0, 1},
      {"keyed.png", GradientPng(16, 16), D3DX_FILTER_NONE, test_images::Gradient(1, 1)[0], 1},
      {"stretched.png", GradientPng(20, 12), D3DX_FILTER_TRIANGLE, 0, 1},
      {"shrunk.png", GradientPng(40, 30), D3DX_FILTER_NONE, 0, 2},  // the prepared level does not fit
      {"damaged.png", damaged, D3DX_FILTER_NONE, 0, 1},
  };
  for (const Case& c : cases) {
    const std::string path = Write(c.name, c.file);
    g_textureSizeDivisor = c.divisor;
    HRESULT plain_result = S_OK;
    const std::vector<std::uint8_t> plain = Load(path, c.filter, c.key, &plain_result);
    const std::string plain_log = ScratchFolder::Read(log_path_);
    PictureRequest request{path, 1, c.filter, c.key};
    ASSERT_TRUE(GamePictureLoader().Request(request)) << c.name;
    while (!GamePictureLoader().Idle()) std::this_thread::yield();
    HRESULT ahead_result = S_OK;
    const std::vector<std::uint8_t> ahead = Load(path, c.filter, c.key, &ahead_result);
    const std::string log = ScratchFolder::Read(log_path_);
    EXPECT_EQ(ahead_result, plain_result) << c.name;
    EXPECT_TRUE(ahead == plain) << c.name << ": the texture differs from one loaded without the loader";
    // The same log lines again, nothing more.
    EXPECT_EQ(log, plain_log + plain_log) << c.name;
    EXPECT_EQ(GamePictureLoader().Outstanding(), 0u) << c.name;
    std::ofstream(log_path_, std::ios::trunc);
    g_textureSizeDivisor = 1;
  }
  // A missing picture asked for ahead still gets the load's own line.
  const std::string missing = folder_.File("missing.png");
  ASSERT_TRUE(GamePictureLoader().Request({missing, 1, D3DX_FILTER_NONE, 0}));
  HRESULT result = S_OK;
  EXPECT_TRUE(Load(missing, D3DX_FILTER_NONE, 0, &result).empty());
  EXPECT_TRUE(FAILED(result));
  EXPECT_NE(ScratchFolder::Read(log_path_).find(missing + " is not found."), std::string::npos)
      << ScratchFolder::Read(log_path_);
}

}  // namespace
