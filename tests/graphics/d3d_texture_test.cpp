// Texture records: creation from picture files, sharing by path, size rules, format
// fallbacks, lost-device backup and restore, and damaged pictures.
#include <filesystem>
#include <fstream>

#include "gpu_test_fixture.h"
#include "core/log.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_image_cache.h"
#include "graphics/d3d_texture.h"
#include "platform/gpu/d3dx_texture.h"
#include "platform/image/image_fixtures.h"

namespace {

// Exercises texture records on the device that GpuTest sets up, with generated pictures written to
// a temporary folder. Tests load a picture through D3D_LoadTexture or create a render target with
// D3D_CreateTexture, then check the record's sizes, format, reference count or pixels. Managed
// textures are read by locking level 0; render targets are bound with D3D_SetRenderTarget and read
// back through Pixel or Frame, so the binding must come before the read. The refused formats, the
// size divisor and the texture list are shared by the tests, so each has to leave them as the next
// expects.
class Textures : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // The process id keeps test processes running at the same time out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("vostrel_textures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  // A refusal or divisor left behind would change the format or size that the next test's textures
  // get, so both go back to their defaults here, even after a failed ASSERT.
  void TearDown() override {
    platform::gpu::SetRefusedTextureFormats({});
    g_textureSizeDivisor = 1;
    GpuTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // Returns the full path. The stream is a temporary that closes at the end of its statement, so
  // the whole file is on disk before a caller loads it.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(Textures, SameSourceIsSharedUnlessPrivateAndFiltersMatchAsDocumented) {
  std::string path = Write("face.png", test_images::Png(8, 8, 0xFF00FF00u));
  D3DTexture *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &a, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, 0), S_OK);
  std::string upper = path;
  // The path ends in the eight characters "face.png", so this changes the stem to "FACE" and
  // leaves the folder and extension alone. The second load must find the first record although the
  // case differs.
  upper.replace(upper.size() - 8, 4, "FACE");
  ASSERT_EQ(D3D_LoadTexture(upper.c_str(), &b, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, 0), S_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refCount, 2);
  EXPECT_STREQ(a->name, "face.png");
  // The third argument, 1, asks for a private record, so the same path and settings give a new
  // one.
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &c, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, 0), S_OK);
  EXPECT_NE(c, a);
  // Filter 1 finds any record; another filter only its own.
  EXPECT_EQ(D3D_FindTexture(path.c_str(), 1, D3DFMT_UNKNOWN, D3DX_FILTER_NONE), a);
  // The record was loaded with the linear filter, so asking for point finds nothing.
  EXPECT_EQ(D3D_FindTexture(path.c_str(), 1, D3DFMT_UNKNOWN, D3DX_FILTER_POINT), nullptr);
  // A format that differs from the record's rules it out even with the filter that matches any.
  EXPECT_EQ(D3D_FindTexture(path.c_str(), 1, D3DFMT_R5G6B5, D3DX_FILTER_NONE), nullptr);
  // a and b are the same record with two references, so the first release leaves 1 and the second
  // destroys it. Neither pointer may be used after that.
  EXPECT_EQ(a->Release(), 1);
  EXPECT_EQ(b->Release(), 0);
  c->Release();
  EXPECT_TRUE(D3D_TextureList().empty());
}

TEST_F(Textures, PicturesArePlacedInPowerOfTwoSquares) {
  std::string path = Write("wide.png", test_images::Png(100, 60, 0xFF336699u));
  D3DTexture* t = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &t, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, 0), S_OK);
  // The longer side, 100, rounds up to 128, and the shorter side takes the same size.
  EXPECT_EQ(t->textureWidth, 128u);
  EXPECT_EQ(t->textureHeight, 128u);
  EXPECT_EQ(t->imageWidth, 100u);
  EXPECT_EQ(t->imageHeight, 60u);
  // Unscaled in the top-left corner: texel (99, 59) is the picture, (100, 0) is not.
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto* rows = static_cast<const std::uint8_t*>(lr.pBits);
  // Pitch counts bytes, so the row is found on the byte pointer before the cast to 32-bit texels.
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(rows + 59 * lr.Pitch)[99], 0xFF336699u);
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(rows)[100], 0x00000000u);
  t->texture->UnlockRect(0);
  t->Release();

  // With a divisor of 2, the 1000 x 500 picture's 1024 square becomes 512. The image width is cut
  // from 1000 to 512, the height of 500 still fits, and sourceWidth keeps the original 1000.
  g_textureSizeDivisor = 2;
  path = Write("big.png", test_images::Png(1000, 500, 0xFF808080u));
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &t, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, 0), S_OK);
  EXPECT_EQ(t->textureWidth, 512u);
  EXPECT_EQ(t->imageWidth, 512u);
  EXPECT_EQ(t->imageHeight, 500u);
  EXPECT_EQ(t->sourceWidth, 1000u);
  // The load asked for no filter, but a picture that has to be scaled is recorded with the linear
  // one.
  EXPECT_EQ(t->filter, D3DX_FILTER_LINEAR);
  // Stretched over the whole texture.
  ASSERT_EQ(t->texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Row 511 lies below the 500 image rows, so an unscaled copy would leave this texel empty.
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(lr.pBits) + 511 * lr.Pitch)[511],
            0xFF808080u);
  t->texture->UnlockRect(0);
  t->Release();
}

TEST_F(Textures, RefusedFormatsFallBackInTheirOrder) {
  std::string path = Write("alpha.png", test_images::Png(4, 4, 0x80FFFFFFu));
  // Each case refuses one more format than the last, so the expected values spell out the fallback
  // order for a picture with alpha.
  struct Case {
    std::vector<D3DFORMAT> refused;
    D3DFORMAT expected;
  } cases[] = {
      {{}, D3DFMT_A8R8G8B8},
      {{D3DFMT_A8R8G8B8}, D3DFMT_A4R4G4B4},
      {{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}, D3DFMT_X8R8G8B8},
      {{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8}, D3DFMT_R5G6B5},
  };
  for (const auto& c : cases) {
    platform::gpu::SetRefusedTextureFormats(c.refused);
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3D_LoadTexture(path.c_str(), &t, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, 0), S_OK);
    EXPECT_EQ(t->format, c.expected);
    t->Release();
  }
  // With all four candidates refused nothing is left to try, and the load fails without handing
  // out a texture.
  platform::gpu::SetRefusedTextureFormats({D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5});
  D3DTexture* t = nullptr;
  EXPECT_EQ(D3D_LoadTexture(path.c_str(), &t, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, 0),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(t, nullptr);
}

TEST_F(Textures, DamagedOrMissingPicturesGiveNoTextureAndNoSuccess) {
  auto png = test_images::Png(16, 16, 0xFF112233u);
  // Half of the file keeps the PNG signature but loses the end of the data, so it opens and then
  // fails to decode.
  std::string cut = Write("cut.png", std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2));
  std::string log_path = (dir_ / "log.txt").string();
  SetLogPath(log_path.c_str());
  for (const std::string& path : {cut, (dir_ / "missing.png").string()}) {
    // Starts as a non-null dummy, so the null check below proves that a failed load clears the
    // output itself.
    D3DTexture* t = reinterpret_cast<D3DTexture*>(1);
    EXPECT_TRUE(FAILED(D3D_LoadTexture(path.c_str(), &t, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0)));
    EXPECT_EQ(t, nullptr);
  }
  SetLogPath("");
  std::ifstream in(log_path);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The two failures log differently: the cut file as invalid data with its path, the missing one
  // as E_FAIL.
  EXPECT_NE(log.find("D3DTexture::Create(file): D3DXERR_INVALIDDATA \"" + cut + "\""), std::string::npos) << log;
  EXPECT_NE(log.find("D3DTexture::Create(file): E_FAIL"), std::string::npos) << log;
  EXPECT_TRUE(D3D_TextureList().empty());
}

TEST_F(Textures, RenderTargetsSurviveResetThroughTheirBackupAndOthersStay) {
  D3DTexture *target = nullptr, *empty_restore = nullptr;
  ASSERT_EQ(D3D_CreateTexture(&target, 16, 16, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  ASSERT_EQ(target->ColorFill(nullptr, 0xFF4080C0u), D3D_OK);
  std::string path = Write("kept.png", test_images::Png(4, 4, 0xFF010203u));
  D3DTexture* managed = nullptr;
  ASSERT_EQ(D3D_LoadTexture(path.c_str(), &managed, 0, 0, 0, D3DPOOL_MANAGED, 1, 0), S_OK);
  // Kept to show that the reset leaves the managed texture's own object in place rather than
  // recreating it.
  IDirect3DTexture9* managed_texture = managed->texture;

  std::vector<std::pair<int, int>> calls;
  // The lambda captures nothing so that it can convert to a plain function pointer; the vector
  // arrives through the context argument.
  auto callback = [](int phase, int restored, void* context) {
    static_cast<std::vector<std::pair<int, int>>*>(context)->push_back({phase, restored});
  };
  D3D_AddResetCallback(callback, &calls);
  ASSERT_EQ(g_d3dApp->Reset(nullptr), D3D_OK);
  // One reset makes two calls: phase 0 with restored 0, then phase 1 with restored 1.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
  EXPECT_EQ(managed->texture, managed_texture);
  ASSERT_NE(target->texture, nullptr);
  ASSERT_NE(target->backup, nullptr);
  D3D_SetRenderTarget(target);
  EXPECT_EQ(Pixel(5, 5), 0xFF4080C0u);
  D3D_SetRenderTarget(nullptr);
  // Without a backup, Restore leaves the texture opaque black.
  ASSERT_EQ(D3D_CreateTexture(&empty_restore, 8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  empty_restore->ColorFill(nullptr, 0xFFFFFFFFu);
  // Drops the device texture by hand. No reset has run since this record was created, so Restore
  // has no backup to copy from, and the white fill shows that the black is new.
  empty_restore->texture->Release();
  empty_restore->texture = nullptr;
  ASSERT_EQ(empty_restore->Restore(), D3D_OK);
  D3D_SetRenderTarget(empty_restore);
  EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
  D3D_SetRenderTarget(nullptr);

  // A device that is still lost resets nothing and calls no callback.
  calls.clear();
  device->SimulateDeviceLost(true);
  EXPECT_EQ(g_d3dApp->Reset(nullptr), D3DERR_DEVICELOST);
  EXPECT_TRUE(calls.empty());
  device->SimulateDeviceLost(false);
  // Removal takes the same callback and context pair that was added, and returns 1 when it finds
  // it and 0 when it is already gone.
  EXPECT_EQ(D3D_RemoveResetCallback(callback, &calls), 1);
  EXPECT_EQ(D3D_RemoveResetCallback(callback, &calls), 0);
  // New parameters replace the stored ones and resize the back buffer.
  D3DPRESENT_PARAMETERS bigger = g_d3dApp->presentParams;
  bigger.BackBufferWidth = 80;
  ASSERT_EQ(g_d3dApp->Reset(&bigger), D3D_OK);
  EXPECT_EQ(g_d3dApp->presentParams.BackBufferWidth, 80u);
  // The viewport has to follow the new back buffer width.
  EXPECT_EQ(g_d3dApp->viewport.Width, 80u);
  // A reset to a size the device refuses fails; a reset back to a valid size afterwards
  // succeeds with D3D_OK and brings the render target back with its picture.
  D3DPRESENT_PARAMETERS none = bigger;
  none.BackBufferWidth = 0;
  EXPECT_EQ(g_d3dApp->Reset(&none), D3DERR_INVALIDCALL);
  // The target's picture must outlast the failed reset in between, so that this one can still
  // restore it.
  EXPECT_EQ(g_d3dApp->Reset(&bigger), D3D_OK);
  ASSERT_NE(target->texture, nullptr);
  D3D_SetRenderTarget(target);
  EXPECT_EQ(Pixel(5, 5), 0xFF4080C0u);
  D3D_SetRenderTarget(nullptr);
  managed->Release();
  empty_restore->Release();
  // Teardown releases what is still referenced.
  ++target->refCount;
}

TEST_F(Textures, ColorFillClampsToTheTextureAndQuadsUseTheHalfPixelRule) {
  D3DTexture* t = nullptr;
  ASSERT_EQ(D3D_CreateTexture(&t, 4, 4, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  t->ColorFill(nullptr, 0xFF0000FFu);
  // Clamped to the 4 x 4 texture, this becomes columns 2 to 3 and rows 0 to 1.
  RECT beyond{2, -5, 40, 2};
  EXPECT_EQ(t->ColorFill(&beyond, 0xFFFF0000u), D3D_OK);
  D3D_SetRenderTarget(t);
  // Frame is indexed as y * 4 + x: (2, 0) and (3, 1) are inside the red fill, while (0, 0) and (3,
  // 2) keep the blue.
  auto f = Frame();
  EXPECT_EQ(f[0], 0xFF0000FFu);
  EXPECT_EQ(f[2], 0xFFFF0000u);
  EXPECT_EQ(f[1 * 4 + 3], 0xFFFF0000u);
  EXPECT_EQ(f[2 * 4 + 3], 0xFF0000FFu);
  D3D_SetRenderTarget(nullptr);
  // The texture drawn with Draw lands texel for texel at (20, 30).
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  // The clear above resets colour but not depth, so depth testing is turned off to keep old depth
  // values from hiding the quad.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  float dest[4] = {20, 30, 24, 34};
  ASSERT_EQ(t->Draw(dest, nullptr, 0xFFFFFFFFu), D3D_OK);
  // Screen pixel (20 + x, 30 + y) must show texel (x, y), so (22, 30) is red texel (2, 0). Pixels
  // 19 and 24 lie just outside the quad and stay black; a half-pixel shift would blend or move
  // these edges.
  EXPECT_EQ(Pixel(20, 30), 0xFF0000FFu);
  EXPECT_EQ(Pixel(22, 30), 0xFFFF0000u);
  EXPECT_EQ(Pixel(23, 33), 0xFF0000FFu);
  EXPECT_EQ(Pixel(24, 30), 0xFF000000u);
  EXPECT_EQ(Pixel(19, 30), 0xFF000000u);
  t->Release();
}

}  // namespace
