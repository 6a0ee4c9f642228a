// Texture uploads inside draws: each stage samples its own texture whatever unit the
// upload works on, writes to rectangles of a texture in use reach the GPU, and managed
// textures let go of their memory copies once uploaded and get them back, unchanged, on lock;
// rectangles overwritten whole wait without a memory copy for the next upload.
#include <cstring>
#include <vector>

#include "gpu_test_fixture.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/pixel_format.h"

namespace {

using DeviceBindings = GpuTest;

TEST_F(DeviceBindings, FreshTexturesOnTwoStagesLandOnTheirOwnUnits) {
  IDirect3DTexture9* first = MakeTexture(1, 1, {0xFF0000FFu});
  IDirect3DTexture9* second = MakeTexture(1, 1, {0xFFFF0000u});
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, first);
  device->SetTexture(1, second);
  // Stage 0 passes its texture on; stage 1 adds its own.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  DrawScreenQuad(0, 0, 2, 2, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(0, 0), 0xFFFF00FFu);
  device->SetTexture(1, nullptr);
  device->SetTexture(0, nullptr);
  first->Release();
  second->Release();
}

TEST_F(DeviceBindings, RectangleWritesReachTheGpuAndLeaveTheRest) {
  std::vector<std::uint32_t> texels(8 * 8, 0xFF808080u);
  IDirect3DTexture9* t = MakeTexture(8, 8, texels);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, t);
  DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFFu);  // uploads the whole texture
  // Two separate rectangles between draws, then a full lock that only reads.
  RECT a{1, 1, 3, 2}, b{5, 6, 7, 8};
  for (const RECT* r : {&a, &b}) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(t->LockRect(0, &locked, r, 0), D3D_OK);
    for (LONG y = 0; y < r->bottom - r->top; ++y)
      for (LONG x = 0; x < r->right - r->left; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            0xFF00FF00u;
    t->UnlockRect(0);
  }
  D3DLOCKED_RECT peek;
  ASSERT_EQ(t->LockRect(0, &peek, nullptr, D3DLOCK_READONLY), D3D_OK);
  t->UnlockRect(0);
  DrawScreenQuad(16, 0, 24, 8, 0xFFFFFFFFu);
  auto f = Frame();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool written = (x >= 1 && x < 3 && y == 1) || (x >= 5 && x < 7 && y >= 6);
      EXPECT_EQ(f[y * kWidth + 16 + x], written ? 0xFF00FF00u : 0xFF808080u) << x << "," << y;
      EXPECT_EQ(f[y * kWidth + x], 0xFF808080u);  // the first draw saw the old texels
    }
  }
  device->SetTexture(0, nullptr);
  t->Release();
}

// A managed texture of `format` whose every level holds bytes counting up from `seed`.
IDirect3DTexture9* PatternTexture(IDirect3DDevice9* device, UINT size, UINT levels, D3DFORMAT format,
                                  std::uint8_t seed, D3DPOOL pool = D3DPOOL_MANAGED, DWORD usage = 0) {
  IDirect3DTexture9* t = nullptr;
  EXPECT_EQ(device->CreateTexture(size, size, levels, usage, format, pool, &t), D3D_OK);
  if (!t) return nullptr;
  for (UINT level = 0; level < t->GetLevelCount(); ++level) {
    D3DSURFACE_DESC d;
    t->GetLevelDesc(level, &d);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
    const UINT row = d.Width * platform::gpu::BitsPerPixel(format) / 8;
    for (UINT y = 0; y < d.Height; ++y)
      for (UINT x = 0; x < row; ++x)
        static_cast<std::uint8_t*>(lr.pBits)[y * lr.Pitch + x] = static_cast<std::uint8_t>(seed + level * 40 + y * row + x);
    t->UnlockRect(level);
  }
  return t;
}

// True when every level still holds the bytes PatternTexture wrote (read through a lock).
bool HoldsPattern(IDirect3DTexture9* t, D3DFORMAT format, std::uint8_t seed) {
  for (UINT level = 0; level < t->GetLevelCount(); ++level) {
    D3DSURFACE_DESC d;
    t->GetLevelDesc(level, &d);
    D3DLOCKED_RECT lr;
    if (t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY) != D3D_OK) return false;
    const UINT row = d.Width * platform::gpu::BitsPerPixel(format) / 8;
    bool same = true;
    for (UINT y = 0; y < d.Height; ++y)
      for (UINT x = 0; x < row; ++x)
        same = same && static_cast<const std::uint8_t*>(lr.pBits)[y * lr.Pitch + x] ==
                           static_cast<std::uint8_t>(seed + level * 40 + y * row + x);
    t->UnlockRect(level);
    if (!same) return false;
  }
  return true;
}

bool LevelHoldsMemory(IDirect3DTexture9* t, UINT level) {
  IDirect3DSurface9* s = nullptr;
  if (t->GetSurfaceLevel(level, &s) != D3D_OK || !s) return false;
  const bool holds = platform::gpu::GpuAccess::HoldsMemoryCopy(s);
  s->Release();
  return holds;
}

TEST_F(DeviceBindings, ManagedTexturesLetGoOfTheirMemoryOnceDrawnAndGiveTheSameBytesBack) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  struct Case {
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD usage;
    bool released;  // the copies go after the upload
  };
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, true},  {D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0, true},
      {D3DFMT_A8, D3DPOOL_MANAGED, 0, true},        {D3DFMT_L8, D3DPOOL_MANAGED, 0, true},
      {D3DFMT_A8L8, D3DPOOL_MANAGED, 0, true},
      // Converted on upload: GL does not hold these bytes as they are.
      {D3DFMT_R5G6B5, D3DPOOL_MANAGED, 0, false},   {D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, 0, false},
      // Written again and again by design.
      {D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " pool " << c.pool);
    // Three levels, each with its own bytes; the X byte of X8R8G8B8 comes back too.
    IDirect3DTexture9* t = PatternTexture(device, 4, 3, c.format, 7, c.pool, c.usage);
    ASSERT_NE(t, nullptr);
    device->SetTexture(0, t);
    DrawScreenQuad(0, 0, 4, 4, 0xFFFFFFFFu);
    for (UINT level = 0; level < 3; ++level) EXPECT_EQ(LevelHoldsMemory(t, level), !c.released) << level;
    EXPECT_TRUE(HoldsPattern(t, c.format, 7));
    // Once read back the copies stay, through later draws.
    DrawScreenQuad(0, 0, 4, 4, 0xFFFFFFFFu);
    EXPECT_TRUE(LevelHoldsMemory(t, 0));
    device->SetTexture(0, nullptr);
    t->Release();
  }
}

TEST_F(DeviceBindings, ATextureFilledPieceByPieceKeepsItsMemoryForGood) {
  // Cells of a cache (8 x 8 in 64 x 64) written before the first upload: one (a 64th of it),
  // or the first two rows of them (a quarter of it, in many pieces). Either way the texture
  // will be written again, so its copy stays, also once later writes have covered all of it.
  for (const LONG firstCells : {1, 16}) {
    SCOPED_TRACE(testing::Message() << firstCells << " cells first");
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTexture(0, t);
    D3DLOCKED_RECT locked;
    for (LONG i = 0; i < firstCells; ++i) {
      RECT cell{i % 8 * 8, i / 8 * 8, i % 8 * 8 + 8, i / 8 * 8 + 8};
      ASSERT_EQ(t->LockRect(0, &locked, &cell, 0), D3D_OK);
      t->UnlockRect(0);
    }
    DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFFu);
    EXPECT_TRUE(LevelHoldsMemory(t, 0));
    for (LONG row = 16; row < 64; row += 8) {
      RECT line{0, row, 64, row + 8};
      ASSERT_EQ(t->LockRect(0, &locked, &line, 0), D3D_OK);
      t->UnlockRect(0);
      DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFFu);
      EXPECT_TRUE(LevelHoldsMemory(t, 0)) << row;
    }
    device->SetTexture(0, nullptr);
    t->Release();
  }
}

TEST_F(DeviceBindings, AWriteAfterTheCopiesWentReachesTheGpuAndKeepsTheRest) {
  std::vector<std::uint32_t> texels(8 * 8, 0xFF808080u);
  IDirect3DTexture9* t = MakeTexture(8, 8, texels);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, t);
  DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFFu);
  ASSERT_FALSE(LevelHoldsMemory(t, 0));
  RECT r{2, 3, 5, 4};
  D3DLOCKED_RECT locked;
  ASSERT_EQ(t->LockRect(0, &locked, &r, 0), D3D_OK);
  for (int x = 0; x < 3; ++x) static_cast<std::uint32_t*>(locked.pBits)[x] = 0xFF00FF00u;
  t->UnlockRect(0);
  // A dirty rectangle asked for with nothing written changes nothing either.
  t->AddDirtyRect(nullptr);
  DrawScreenQuad(16, 0, 24, 8, 0xFFFFFFFFu);
  auto f = Frame();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(f[y * kWidth + 16 + x], (y == 3 && x >= 2 && x < 5) ? 0xFF00FF00u : 0xFF808080u) << x << "," << y;
  device->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(DeviceBindings, ReleasedCopiesComeBackForSurfaceCopiesAndWhenTheDeviceGoes) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  IDirect3DTexture9* t = PatternTexture(device, 8, 1, D3DFMT_A8R8G8B8, 21);
  ASSERT_NE(t, nullptr);
  device->SetTexture(0, t);
  DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFFu);
  device->SetTexture(0, nullptr);
  ASSERT_FALSE(LevelHoldsMemory(t, 0));
  // A copy into a memory surface reads the texture's bytes.
  IDirect3DTexture9* copy = PatternTexture(device, 8, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
  ASSERT_NE(copy, nullptr);
  IDirect3DSurface9 *from = nullptr, *to = nullptr;
  t->GetSurfaceLevel(0, &from);
  copy->GetSurfaceLevel(0, &to);
  EXPECT_EQ(device->UpdateSurface(from, nullptr, to, nullptr), D3D_OK);
  from->Release();
  to->Release();
  EXPECT_TRUE(HoldsPattern(copy, D3DFMT_A8R8G8B8, 21));
  copy->Release();
  // Released again by a fresh texture, the copies come back when the device goes first.
  IDirect3DTexture9* kept = PatternTexture(device, 8, 1, D3DFMT_A8R8G8B8, 33);
  device->SetTexture(0, kept);
  DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFFu);
  device->SetTexture(0, nullptr);
  ASSERT_FALSE(LevelHoldsMemory(kept, 0));
  delete g_d3dApp;
  g_d3dApp = nullptr;
  EXPECT_TRUE(HoldsPattern(kept, D3DFMT_A8R8G8B8, 33));
  kept->Release();
  t->Release();
}

namespace staged {

struct Fill {
  RECT rect;
  std::uint32_t texel;
};

// Writes each rectangle whole through LockRectToOverwrite, in order.
void Overwrite(IDirect3DTexture9* t, const std::vector<Fill>& fills) {
  for (const Fill& f : fills) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(t->LockRectToOverwrite(f.rect, &locked), D3D_OK);
    for (LONG y = 0; y < f.rect.bottom - f.rect.top; ++y)
      for (LONG x = 0; x < f.rect.right - f.rect.left; ++x)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &f.texel, 4);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  }
}

// The 64 x 64 texels the fills leave over a texture of `ground`, later fills over earlier.
std::vector<std::uint32_t> Expected(std::uint32_t ground, const std::vector<Fill>& fills) {
  std::vector<std::uint32_t> texels(64 * 64, ground);
  for (const Fill& f : fills)
    for (LONG y = f.rect.top; y < f.rect.bottom; ++y)
      for (LONG x = f.rect.left; x < f.rect.right; ++x) texels[y * 64 + x] = f.texel;
  return texels;
}

// The texture's level 0 through a lock that only reads.
std::vector<std::uint32_t> Read(IDirect3DTexture9* t) {
  std::vector<std::uint32_t> texels(64 * 64, 0xDEADBEEFu);
  D3DLOCKED_RECT locked;
  if (t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return texels;
  for (int y = 0; y < 64; ++y)
    std::memcpy(&texels[y * 64], static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, 64 * 4);
  t->UnlockRect(0);
  return texels;
}

// How many of the top-left 64 x 64 pixels of a frame `width` pixels wide differ from the texels.
int PixelsOtherThan(const std::vector<std::uint32_t>& frame, int width, const std::vector<std::uint32_t>& texels) {
  int wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) wrong += frame[y * width + x] != texels[y * 64 + x];
  return wrong;
}

// Cells of a row (each continues the one before: they go as one band), a cell on another
// row, a cell written again before the upload, one of another height after the band, and
// one apart on the first row.
const std::vector<Fill> kCells = {
    {{0, 0, 8, 8}, 0xFF0000FFu},    {{8, 0, 16, 8}, 0xFF00FF00u}, {{16, 0, 24, 8}, 0xFFFF0000u},
    {{8, 16, 16, 24}, 0xFFFFFF00u}, {{8, 0, 16, 8}, 0xFF00FFFFu}, {{24, 0, 32, 4}, 0xFFFF00FFu},
    {{40, 0, 48, 8}, 0x80808080u}};

}  // namespace staged

TEST_F(DeviceBindings, RectanglesOverwrittenWholeReachTheGpuInOrderAndComeBackOnLock) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  struct Case {
    const char* name;
    D3DPOOL pool;
    DWORD usage;
    bool writtenBefore;  // an ordinary lock made all of it grey first
    bool drawn;          // drawn before it is read back
    bool staged;         // holds no memory copy until read back
  };
  const Case cases[] = {
      {"fresh managed texture", D3DPOOL_MANAGED, 0, false, true, true},
      {"fresh, read back without a draw", D3DPOOL_MANAGED, 0, false, false, true},
      {"written by a lock before", D3DPOOL_MANAGED, 0, true, true, false},
      {"dynamic", D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 64, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &t), D3D_OK);
    const std::uint32_t ground = c.writtenBefore ? 0xFF808080u : 0;
    if (c.writtenBefore) {
      D3DLOCKED_RECT locked;
      ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &ground, 4);
      t->UnlockRect(0);
    }
    staged::Overwrite(t, staged::kCells);
    EXPECT_EQ(LevelHoldsMemory(t, 0), !c.staged);
    device->SetTexture(0, t);
    std::vector<std::uint32_t> expected = staged::Expected(ground, staged::kCells);
    if (c.drawn) {
      DrawScreenQuad(0, 0, 64, 64, 0xFFFFFFFFu);
      EXPECT_EQ(staged::PixelsOtherThan(Frame(), kWidth, expected), 0);
    }
    EXPECT_EQ(staged::Read(t), expected);
    EXPECT_TRUE(LevelHoldsMemory(t, 0));
    // Read back, the texture keeps its copy: later rectangles go into it and show as well.
    std::vector<staged::Fill> more = staged::kCells;
    more.push_back({{40, 40, 64, 64}, 0xFF123456u});
    staged::Overwrite(t, {more.back()});
    expected = staged::Expected(ground, more);
    DrawScreenQuad(0, 0, 64, 64, 0xFFFFFFFFu);
    EXPECT_EQ(staged::PixelsOtherThan(Frame(), kWidth, expected), 0);
    EXPECT_EQ(staged::Read(t), expected);
    device->SetTexture(0, nullptr);
    t->Release();
  }
}

TEST_F(DeviceBindings, AStagedTextureInTheStorageOfAnotherShowsNoneOfItsTexels) {
  // The storage a staged texture leaves is cleared only where that texture wrote when the
  // next one takes it: the next shows its own rectangles on zero, whatever it overwrites.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  const std::vector<std::vector<staged::Fill>> owners = {
      staged::kCells,
      {{{32, 32, 40, 40}, 0xFF00FF00u}},
      {{{0, 56, 64, 64}, 0xFFFFFFFFu}, {{60, 0, 64, 64}, 0xFF0000FFu}},
  };
  for (std::size_t i = 0; i < owners.size(); ++i) {
    SCOPED_TRACE(i);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    staged::Overwrite(t, owners[i]);
    const std::uint64_t reused = platform::gpu::g_glStorageReused;
    device->SetTexture(0, t);
    DrawScreenQuad(0, 0, 64, 64, 0xFFFFFFFFu);
    if (i > 0) {
      EXPECT_EQ(platform::gpu::g_glStorageReused, reused + 1);
    }
    EXPECT_EQ(staged::PixelsOtherThan(Frame(), kWidth, staged::Expected(0, owners[i])), 0);
    device->SetTexture(0, nullptr);
    t->Release();  // its storage becomes the next one's
  }
}

TEST_F(DeviceBindings, StagedRectanglesComeBackWhenTheDeviceGoes) {
  // One texture only staged, never drawn; one drawn, then written again: both hold every
  // rectangle once the device (and its GL context) has gone.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  IDirect3DTexture9 *never = nullptr, *drawn = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &never), D3D_OK);
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &drawn), D3D_OK);
  staged::Overwrite(never, staged::kCells);
  staged::Overwrite(drawn, staged::kCells);
  device->SetTexture(0, drawn);
  DrawScreenQuad(0, 0, 64, 64, 0xFFFFFFFFu);
  device->SetTexture(0, nullptr);
  std::vector<staged::Fill> more = staged::kCells;
  more.push_back({{40, 40, 64, 64}, 0xFF123456u});
  staged::Overwrite(drawn, {more.back()});
  ASSERT_FALSE(LevelHoldsMemory(never, 0));
  ASSERT_FALSE(LevelHoldsMemory(drawn, 0));
  delete g_d3dApp;
  g_d3dApp = nullptr;
  EXPECT_EQ(staged::Read(never), staged::Expected(0, staged::kCells));
  EXPECT_EQ(staged::Read(drawn), staged::Expected(0, more));
  never->Release();
  drawn->Release();
}

}  // namespace
