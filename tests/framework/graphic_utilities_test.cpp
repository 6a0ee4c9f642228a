// Device-state guards, blend presets, the scene states, the shared records, file textures,
// the mip table and the grey-scale filter, on the offscreen device.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/settings.h"
#include "framework/graphic/blend.h"
#include "framework/graphic/file_texture.h"
#include "framework/graphic/monochrome.h"
#include "framework/graphic/shared_records.h"
#include "framework/graphic/state_guards.h"
#include "framework/renderer/scene_states.h"
#include "graphics/graphics_fixture.h"
#include "platform/image/image_fixtures.h"

namespace {

using namespace velmora::graphic;

class GraphicUtilities : public GraphicsTest {
 protected:
  // The readers start from 0xDEAD so that a failed read cannot pass for a state whose value is
  // really 0.
  DWORD Rs(D3DRENDERSTATETYPE s) {
    DWORD v = 0xDEAD;
    device->GetRenderState(s, &v);
    return v;
  }
  DWORD Tss(DWORD stage, D3DTEXTURESTAGESTATETYPE t) {
    DWORD v = 0xDEAD;
    device->GetTextureStageState(stage, t, &v);
    return v;
  }
  DWORD Ss(D3DSAMPLERSTATETYPE t) {
    DWORD v = 0xDEAD;
    device->GetSamplerState(0, t, &v);
    return v;
  }
  // The stream is a temporary, so the file is flushed and closed at the end of that statement and
  // is complete on disk before the path is returned.
  std::string WritePicture(const std::string& name, std::uint32_t colour) {
    std::string path = folder_.File(name);
    auto bytes = test_images::Png(4, 4, colour);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
};

// Each guard remembers the value it finds, so the restores are right only in reverse order, which
// C++ scope exit provides: the reference value goes 5, 6, 7, 8 and back through 7 and 6 to 5. Both
// kinds of render state guard are mixed on one state to show that they nest with each other.
TEST_F(GraphicUtilities, NestedGuardsRestoreInReverseOrderAndLeaveTheOutermostValue) {
  device->SetRenderState(D3DRS_ALPHAREF, 5);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  {
    CRenderStateGuard a(D3DRS_ALPHAREF, 6);
    render_state_guard_t b(D3DRS_ALPHAREF, DWORD{7});
    CSamplerStateGuard s(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    CTextureStageStateGuard t(D3DTSS_COLOROP, D3DTOP_ADD);
    {
      render_state_guard_t c(D3DRS_ALPHAREF, DWORD{8});
      EXPECT_EQ(Rs(D3DRS_ALPHAREF), 8u);
    }
    EXPECT_EQ(Rs(D3DRS_ALPHAREF), 7u);
    EXPECT_EQ(Ss(D3DSAMP_MAGFILTER), D3DTEXF_LINEAR);
    EXPECT_EQ(Tss(0, D3DTSS_COLOROP), D3DTOP_ADD);
  }
  EXPECT_EQ(Rs(D3DRS_ALPHAREF), 5u);
  EXPECT_EQ(Ss(D3DSAMP_MAGFILTER), D3DTEXF_POINT);
  EXPECT_EQ(Tss(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
}

TEST_F(GraphicUtilities, AGuardWhoseReadFailsNeitherSetsNorRestores) {
  const D3DRENDERSTATETYPE bogus = 0x7000;
  DWORD probe = 0;
  // The rest of the test means something only if the device really refuses to read this state, so
  // that is checked first.
  ASSERT_TRUE(FAILED(device->GetRenderState(bogus, &probe)));
  device->SetRenderState(D3DRS_ALPHAREF, 3);
  {
    render_state_guard_t g(bogus, DWORD{1});
    EXPECT_FALSE(g.remembered());
    // A guard that had no old value to remember must not write on exit either, as it would put an
    // arbitrary number into the device.
    CRenderStateGuard h(bogus, 1);
    device->SetRenderState(D3DRS_ALPHAREF, 4);  // what the scope does stays
  }
  EXPECT_EQ(Rs(D3DRS_ALPHAREF), 4u);
  // Without a device every guard is inert.
  IDirect3DDevice9* saved = g_d3dApp->device;
  // The guards reach the device through the global wrapper, while Rs uses the fixture's own
  // pointer. The global is put back before the check, so only the guard sees a null device.
  g_d3dApp->device = nullptr;
  { render_state_guard_t g(D3DRS_ALPHAREF, DWORD{9}); EXPECT_FALSE(g.remembered()); }
  g_d3dApp->device = saved;
  EXPECT_EQ(Rs(D3DRS_ALPHAREF), 4u);
}

// The starting values differ from what the guards set, so both the change inside the scope and the
// restore after it can be seen.
TEST_F(GraphicUtilities, TextureFvfAndScreenGuardsPutBackWhatTheyFound) {
  IDirect3DTexture9* a = MakeTexture(1, 1, {0xFFFFFFFFu});
  IDirect3DTexture9* b = MakeTexture(1, 1, {0xFF000000u});
  device->SetTexture(0, a);
  device->SetFVF(D3DFVF_XYZRHW);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  {
    texture_guard_t t(0, b);
    fvf_guard_t f(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // For flat drawing this guard turns depth testing and depth writing off, sets the depth
    // comparison to LESSEQUAL and applies the given filter, all four undone on exit.
    screen_draw_guard_t s(D3DTEXF_POINT);
    IDirect3DTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, b);
    // GetTexture adds a reference for the caller, which has to be given back or the texture would
    // outlive the test.
    bound->Release();
    EXPECT_EQ(Rs(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(Rs(D3DRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(Rs(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
    EXPECT_EQ(Ss(D3DSAMP_MINFILTER), D3DTEXF_POINT);
  }
  IDirect3DTexture9* bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, a);
  bound->Release();
  DWORD fvf = 0;
  device->GetFVF(&fvf);
  EXPECT_EQ(fvf, D3DFVF_XYZRHW);
  EXPECT_EQ(Rs(D3DRS_ZENABLE), 1u);
  EXPECT_EQ(Rs(D3DRS_ZWRITEENABLE), 1u);
  EXPECT_EQ(Rs(D3DRS_ZFUNC), D3DCMP_ALWAYS);
  EXPECT_EQ(Ss(D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
  // The device holds its own reference to a bound texture, so the stage is emptied before the test
  // gives up its two.
  device->SetTexture(0, nullptr);
  a->Release();
  b->Release();
}

// The wrapper keeps its own copy of the world matrix beside the device's. The guard has to change
// and restore both together, or code that reads the copy would work with a different transform
// from the one being drawn with.
TEST_F(GraphicUtilities, ATransformGuardKeepsTheWrapperCopyEqualToTheDevice) {
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 1, 2, 3);
  device->SetTransform(D3DTS_WORLD, &world);
  // The call above went straight to the device, so the copy is brought level by hand before the
  // guard remembers anything.
  g_d3dApp->world = world;
  D3DXMATRIX now;
  {
    // With no matrix given, the guard sets the identity for its scope.
    transform_guard_t g(D3DTS_WORLD);
    device->GetTransform(D3DTS_WORLD, &now);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&now));
    EXPECT_EQ(std::memcmp(&now, &g_d3dApp->world, sizeof now), 0);
  }
  device->GetTransform(D3DTS_WORLD, &now);
  EXPECT_EQ(std::memcmp(&now, &world, sizeof now), 0);
  EXPECT_EQ(std::memcmp(&now, &g_d3dApp->world, sizeof now), 0);
}

TEST_F(GraphicUtilities, BlendGuardsSetTheirPresetAndANumberOutOfRangeTakesPresetOne) {
  struct Case {
    int preset;
    DWORD src, dest, op;
  };
  // The last row is the number out of range: 9 has no preset and ends up with ordinary alpha
  // blending, the same three states as row 0.
  const Case cases[] = {
      {0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
      {2, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD},
      {3, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD},
      {4, D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD},
      {5, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD},
      {6, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
      {9, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
  };
  // None of these three values occurs in its column of the table, so a state that was not set, or
  // not restored, cannot match by chance.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    {
      blend_guard_t outer(c.preset);
      EXPECT_EQ(Rs(D3DRS_SRCBLEND), c.src);
      EXPECT_EQ(Rs(D3DRS_DESTBLEND), c.dest);
      EXPECT_EQ(Rs(D3DRS_BLENDOP), c.op);
      // The inner guard comes after the checks and is destroyed first. It must hand back the outer
      // preset before the outer guard restores the starting values; for row 6 both set the same
      // states.
      blend_guard_t inner(6);
    }
    EXPECT_EQ(Rs(D3DRS_SRCBLEND), D3DBLEND_ONE);
    EXPECT_EQ(Rs(D3DRS_DESTBLEND), D3DBLEND_ZERO);
    EXPECT_EQ(Rs(D3DRS_BLENDOP), D3DBLENDOP_MAX);
  }
}

// Capturing compares the device's current states with the start-up record and hands out that same
// object when they agree, so equal states share one record. Writing the record to the device first
// makes them agree.
TEST_F(GraphicUtilities, CapturedExtendedBlendSharesTheMatchingStartUpRecord) {
  default_extended_blend()->write(device);
  EXPECT_EQ(capture_extended_blend().get(), default_extended_blend().get());
  // One differing state is enough to break the match, and the capture then returns a separate
  // record that carries the value read from the device.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678u);
  auto odd = capture_extended_blend();
  EXPECT_NE(odd.get(), default_extended_blend().get());
  EXPECT_EQ(odd->texture_factor, 0x12345678u);
}

TEST_F(GraphicUtilities, SceneStatesRestoreEverythingButTheSamplerFilters) {
  // The values are chosen against the scene's own, for example 77 against an alpha reference of 1
  // and blending off against on, so that a missed restore shows up.
  const std::pair<D3DRENDERSTATETYPE, DWORD> before[] = {
      {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_LIGHTING, TRUE},     {D3DRS_SPECULARENABLE, TRUE},
      {D3DRS_FOGENABLE, TRUE},        {D3DRS_ZENABLE, TRUE},      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ALPHAREF, 77},           {D3DRS_ALPHATESTENABLE, TRUE}, {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ONE}, {D3DRS_TEXTUREFACTOR, 0x11223344u},
  };
  for (auto [s, v] : before) device->SetRenderState(s, v);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  // With both filter settings at 1 the scene picks linear filtering, which differs from the point
  // filter set just above.
  g_Settings.TextureFilterMin = 1;
  g_Settings.TextureFilterMag = 1;
  {
    velmora::renderer::scene_states_t states;
    EXPECT_EQ(Rs(D3DRS_CULLMODE), D3DCULL_CCW);
    EXPECT_EQ(Rs(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(Rs(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(Rs(D3DRS_ALPHAREF), 1u);
    EXPECT_EQ(Rs(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(Rs(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA);
    EXPECT_EQ(Rs(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(Rs(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    // Disabling stage 1 ends the texture cascade there, so a leftover operation such as the ADD
    // set above cannot colour the scene.
    EXPECT_EQ(Tss(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
    EXPECT_EQ(Ss(D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
  }
  for (auto [s, v] : before) EXPECT_EQ(Rs(s), v) << s;
  EXPECT_EQ(Tss(1, D3DTSS_COLOROP), D3DTOP_ADD);
  // The filter was POINT before the scope and stays LINEAR after it: sampler filters are set but
  // not remembered, so later drawing must set its own.
  EXPECT_EQ(Ss(D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
}

TEST(SharedRecords, ProjectionIsDividedByItsRowThreeColumnFourElementAndCameraAnglesFollowTheEye) {
  _FLDPERS p{0.8f, 1.5f, 1.0f, 100.0f};
  D3DXMATRIX plain;
  D3DXMatrixPerspectiveFovLH(&plain, p.fov, p.aspect, p.zn, p.zf);
  ASSERT_EQ(plain._34, 1.0f);
  D3DXMATRIX made = projection_matrix(p);
  // Bytes can be compared because the element _34 of this matrix is exactly 1, and dividing by 1
  // changes no bit.
  EXPECT_EQ(std::memcmp(&plain, &made, sizeof plain), 0);
  D3DXMATRIX twice = plain;
  for (auto& row : twice.m)
    for (float& v : row) v *= 2;
  // Doubling and halving are exact in binary floating point, so dividing every element by 2 must
  // give back the first matrix bit for bit.
  ASSERT_EQ(twice._34, 2.0f);
  D3DXMATRIX halved = normalize_projection(twice);
  EXPECT_EQ(std::memcmp(&halved, &plain, sizeof plain), 0);
  D3DXMATRIX zero = plain;
  // A matrix with 0 in this place cannot be divided and comes back unchanged.
  zero._34 = 0;
  D3DXMATRIX kept = normalize_projection(zero);
  EXPECT_EQ(std::memcmp(&kept, &zero, sizeof zero), 0);

  // The eye is 10 up and 10 back from the target, at a distance of sqrt(200) = 14.14, so the pitch
  // is asin(10 / 14.14), about 0.785 or 45 degrees. Making a camera also makes it the current one.
  auto cam = make_camera(D3DXVECTOR3(0, 10, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  EXPECT_EQ(current_camera(), cam);
  EXPECT_NEAR(cam->yaw, 0.0f, 1e-6f);
  EXPECT_NEAR(cam->pitch, std::asin(10.0f / std::sqrt(200.0f)), 1e-6f);
  D3DXVECTOR3 eye = cam->eye();
  EXPECT_NEAR(eye.y, 10.0f, 1e-4f);
  EXPECT_NEAR(eye.z, -10.0f, 1e-4f);
  // Eye and target coincide, so there is no viewing direction to measure; the pitch is then a
  // fixed quarter turn instead of the result of a division by zero.
  auto same = make_camera(D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(0, 1, 0));
  EXPECT_FLOAT_EQ(same->pitch, 1.5707964f);
  auto vp = default_viewport();
  EXPECT_EQ(vp->X, 0u);
  EXPECT_EQ(vp->MaxZ, 1.0f);
}

// A file texture moves once from its first state to loaded or failed and stays there. Further
// calls of load only report the outcome, so they neither read the file nor add a reference to the
// handle.
TEST_F(GraphicUtilities, AFileTextureLoadsOnceAndAMissingFileFailsForGood) {
  std::string path = WritePicture("dot.png", 0xFF336699u);
  auto texture = get_file_texture(path.c_str());
  ASSERT_TRUE(texture);
  EXPECT_EQ(get_file_texture(path.c_str()), texture);  // shared by path
  EXPECT_TRUE(texture->load());
  D3DTexture* first = texture->handle();
  EXPECT_TRUE(texture->load());
  EXPECT_EQ(texture->handle(), first);
  EXPECT_EQ(first->refCount, 1);
  EXPECT_EQ(texture->state(), file_texture_t::kLoaded);
  EXPECT_EQ(texture->image_width(), 4u);

  auto missing = get_file_texture(folder_.File("nothing.png").c_str());
  EXPECT_FALSE(missing->load());
  EXPECT_EQ(missing->state(), file_texture_t::kFailed);
  // The file now exists, yet the failed state is kept. Files therefore have to be in place before
  // the first load.
  WritePicture("nothing.png", 0xFFFFFFFFu);
  EXPECT_FALSE(missing->load());  // not tried again
  texture.reset();
  missing.reset();
}

// Both callers must see success, also the one that did not do the loading. Each thread writes only
// its own flag, and the flags are read after both joins, so the test itself has no data race.
TEST_F(GraphicUtilities, TwoThreadsAskingForOneFileTextureLoadItOnce) {
  std::string path = WritePicture("both.png", 0xFF102030u);
  auto texture = get_file_texture(path.c_str());
  bool a = false, b = false;
  std::thread first([&] { a = texture->load(); });
  std::thread second([&] { b = texture->load(); });
  first.join();
  second.join();
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  ASSERT_NE(texture->handle(), nullptr);
  // A single reference, and a lookup by path that gives the same handle, show that the second
  // caller did not load the file again.
  EXPECT_EQ(texture->handle()->refCount, 1);
  EXPECT_EQ(D3D_FindTexture(path.c_str(), 0, 0, 1), texture->handle());
}

// The table is global, so it is cleared at both ends. An unknown name counts as one level, and
// setting a name again in other letter case replaces the number, here 4 by 2, instead of adding a
// second entry.
TEST(MipTable, UnknownFilesHaveOneLevelAndLetterCaseSharesAnEntry) {
  clear_texture_mip_levels();
  EXPECT_EQ(get_texture_mip_levels("never.png"), 1);
  set_texture_mip_levels("Face01", 4);
  EXPECT_EQ(get_texture_mip_levels("face01"), 4);
  EXPECT_EQ(get_texture_mip_levels("FACE01"), 4);
  set_texture_mip_levels("FACE01", 2);
  EXPECT_EQ(get_texture_mip_levels("Face01"), 2);
  clear_texture_mip_levels();
}

// Draws a 2 x 2 texture of four colours through the filter over the 64 x 64 frame.
class GreyFilter : public GraphicUtilities {
 protected:
  // The quad covers 2 x 2 pixels, one for each texel, and blending is off, so the pixels read back
  // are the filter's output alone. The draw has to lie inside the guard's scope, since the filter
  // is applied when the guard is made and restored when it goes.
  std::vector<std::uint32_t> DrawThrough(const std::shared_ptr<auto_status_t>& filter, D3DCOLOR vertex) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, texture_);
    {
      status_guard_t guard(filter);
      DrawScreenQuad(0, 0, 2, 2, vertex);
    }
    device->SetTexture(0, nullptr);
    return Region(0, 0, 2, 2);
  }
  // The base class comes first here because the texture is made on its device, and last in
  // TearDown because the texture must be released while that device still exists.
  void SetUp() override {
    GraphicUtilities::SetUp();
    texture_ = MakeTexture(2, 2, kTexels);
  }
  void TearDown() override {
    if (texture_) texture_->Release();
    GraphicUtilities::TearDown();
  }
  // Pure red, green and blue test one weight each, and the fourth colour tests their sum. The
  // order matches the pixels that DrawThrough returns.
  static inline const std::vector<std::uint32_t> kTexels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808040u};
  IDirect3DTexture9* texture_ = nullptr;
};

// Colours are packed as ARGB, so shift 16 gives red, 8 green and 0 blue.
int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

TEST_F(GreyFilter, FullStrengthGivesTheLuminanceOfEachTexelTimesTheVertexColour) {
  g_Settings.ShaderEnable = 1;
  auto filter = std::make_shared<monochrome_t>(0, 1.0f);
  ASSERT_EQ(filter->shader_state(), monochrome_t::kCreated) << LogText();
  auto pixels = DrawThrough(filter, 0xFFFFFFFFu);
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint32_t t = kTexels[i];
    // The weights add up to 1, so white would stay white. Red gives 0.29891 * 255 = 76.2, and the
    // mixed texel 38.3 + 75.1 + 7.3 = 120.7, the same in all three channels.
    const double grey = 0.29891 * Channel(t, 16) + 0.58661 * Channel(t, 8) + 0.11448 * Channel(t, 0);
    SCOPED_TRACE(i);
    EXPECT_NEAR(Channel(pixels[i], 16), grey, 1.0);
    EXPECT_NEAR(Channel(pixels[i], 8), grey, 1.0);
    EXPECT_NEAR(Channel(pixels[i], 0), grey, 1.0);
  }
  // Half strength lies halfway between the texel and its grey; the vertex colour multiplies.
  auto half = std::make_shared<monochrome_t>(0, 0.5f);
  pixels = DrawThrough(half, 0xFF808080u);
  const std::uint32_t red = kTexels[0];
  const double grey = 0.29891 * 255;
  // Red is half of 76.2 plus half of 255, which is 165.6, and the vertex colour scales it to about
  // 83. Green has only the grey half, 38.1, and ends near 19.
  EXPECT_NEAR(Channel(pixels[0], 16), (0.5 * grey + 0.5 * Channel(red, 16)) * (128.0 / 255.0), 1.5);
  EXPECT_NEAR(Channel(pixels[0], 8), (0.5 * grey) * (128.0 / 255.0), 1.5);
  // After the scope the device draws with its fixed function again.
  device->SetTexture(0, texture_);
  DrawScreenQuad(0, 0, 2, 2, 0xFFFFFFFFu);
  device->SetTexture(0, nullptr);
  EXPECT_EQ(Region(0, 0, 1, 1)[0] & 0xFFFFFFu, 0xFF0000u);
}

// The capabilities are passed in, so the form is chosen by these numbers and not by the device the
// test runs on.
TEST_F(GreyFilter, WithoutShadersTheStagesOfTheFixedFunctionFormAreSetAndRestored) {
  D3DCAPS9 caps;
  caps.TextureOpCaps = 0x00800000 | 0x01000000 | 0x02000000;
  caps.PrimitiveMiscCaps = 0x400 | 0x8000;
  caps.MaxTextureBlendStages = 8;
  struct Case {
    DWORD stages;
    bool extended;
    DWORD last;
  };
  // The extended form fills stages 0 to 3 and one more after them, five in all, which 3 stages
  // cannot hold. The shorter form needs stages 0 to 2 and just fits.
  for (Case c : {Case{8, true, 3}, Case{3, false, 1}}) {
    SCOPED_TRACE(c.stages);
    caps.MaxTextureBlendStages = c.stages;
    auto filter = std::make_shared<monochrome_t>(1, 0.5f, caps, false);
    EXPECT_TRUE(filter->basic_form());
    EXPECT_EQ(filter->extended_form(), c.extended);
    // Half of 255 is 127.5 and is cut to 127, or 0x7F, the byte repeated in the constants checked
    // for the extended form.
    EXPECT_EQ(filter->strength_byte(), 127);
    // Read before apply, because the stage after the last one is also overwritten and has to
    // return to this value.
    const DWORD before = Tss(c.last + 1, D3DTSS_COLOROP);
    const DWORD factor = Rs(D3DRS_TEXTUREFACTOR);
    filter->apply();
    EXPECT_EQ(Tss(0, D3DTSS_RESULTARG), D3DTA_TEMP);
    EXPECT_EQ(Tss(c.last + 1, D3DTSS_COLOROP), D3DTOP_MODULATE);
    EXPECT_EQ(Tss(c.last + 1, D3DTSS_ALPHAARG1), D3DTA_TEMP);
    if (c.extended) {
      EXPECT_EQ(Tss(2, D3DTSS_CONSTANT), 0x00D9B4F0u);
      EXPECT_EQ(Tss(3, D3DTSS_CONSTANT), 0x7F7F7Fu);
      EXPECT_EQ(Rs(D3DRS_TEXTUREFACTOR), 0x7F7F7F7Fu);
    } else {
      EXPECT_EQ(Tss(1, D3DTSS_COLOROP), D3DTOP_DOTPRODUCT3);
      EXPECT_EQ(Rs(D3DRS_TEXTUREFACTOR), 0x00E269B3u);
    }
    filter->restore();
    EXPECT_EQ(Tss(0, D3DTSS_RESULTARG), D3DTA_CURRENT);
    EXPECT_EQ(Tss(c.last + 1, D3DTSS_COLOROP), before);
    EXPECT_EQ(Rs(D3DRS_TEXTUREFACTOR), factor);
  }
  // Without the capabilities and shaders the filter does nothing.
  auto none = std::make_shared<monochrome_t>(0, 1.0f, D3DCAPS9{}, false);
  const DWORD op = Tss(0, D3DTSS_COLOROP);
  // Apply changes nothing here, and restore may still be called after it, so a guard can hold such
  // a filter without asking first.
  none->apply();
  EXPECT_EQ(Tss(0, D3DTSS_COLOROP), op);
  none->restore();
}

// The reset only marks the shader as lost; it is made again when the filter is next applied, here
// through the guard in DrawThrough.
TEST_F(GreyFilter, ADeviceResetMakesTheShaderAgainOnTheNextApply) {
  g_Settings.ShaderEnable = 1;
  auto filter = std::make_shared<monochrome_t>(0, 1.0f);
  ASSERT_EQ(filter->shader_state(), monochrome_t::kCreated);
  ASSERT_EQ(g_d3dApp->Reset(nullptr), S_OK);
  EXPECT_EQ(filter->shader_state(), monochrome_t::kToCreate);
  auto pixels = DrawThrough(filter, 0xFFFFFFFFu);
  EXPECT_EQ(filter->shader_state(), monochrome_t::kCreated);
  // The red texel has no green of its own, so a green value near 76 can come only from the working
  // filter.
  EXPECT_NEAR(Channel(pixels[0], 8), 0.29891 * 255, 1.0);
}

}  // namespace
