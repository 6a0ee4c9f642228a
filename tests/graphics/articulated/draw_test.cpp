/*
 * Draws models through CDrawContext on a real device and checks the pixels, the device states, the
 * vertices and the calls to the blend hook. Each draw sits in its own block because the context
 * gives the device states back when it is destroyed; states set by drawing can be checked only
 * inside the block, restored ones only after it. The last two tests load projects without drawing
 * and check how cell maps find and share their textures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "articulated_draw_fixture.h"
#include "core/files/archives.h"
#include "graphics/d3d_texture.h"

namespace {

using articulated::Blend;
using articulated::CDrawContext;
using articulated::ChangeBlend_Timing;

class ArticulatedDraw : public ArticulatedDrawFixture {};

// Three pictures are taken from one device, so the frame is cleared to the same colour before each
// new one; otherwise the earlier figure would still show in the next golden image.
TEST_F(ArticulatedDraw, DemoFigureGoldenImages) {
  auto model = Demo("idle", 10);
  ASSERT_TRUE(model);
  {
    CDrawContext context(true);
    model->Draw(context, articulated::Blend_NoChange);
  }
  ExpectGolden("demo_idle_10.png");

  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060u, 1.0f, 0);
  {
    CDrawContext context(true);
    model->Draw(context, articulated::Blend_Add);  // the glow and the eye only
  }
  ExpectGolden("demo_idle_10_add.png");

  // Later in the animation the head has turned its cell (rotated in the picture) and, at the
  // end, hides with its eye; "depth" orders by z.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060u, 1.0f, 0);
  auto turned = Demo("idle", 35);
  // This animation is timed at 10 fps, so frame 0 means 0.05 s.
  auto depth = Demo("depth", 0, 10);
  // Half a unit is a quarter of the view's width, 32 of 128 pixels, which moves this figure off
  // the centre where the other one stands.
  depth->SetPosition(0.5f, 0.4f, 0.5f);
  {
    CDrawContext context(true);
    turned->Draw(context, articulated::Blend_NoChange);
    depth->Draw(context, articulated::Blend_NoChange);
  }
  ExpectGolden("demo_idle_35_depth.png");
}

// Sets known values, draws once, and expects exactly these values afterwards. Sampler 0 and
// texture stages 1 and 2 are covered; the state of stage 0 is not compared.
TEST_F(ArticulatedDraw, DeviceStatesAreRestoredAfterTheBatch) {
  auto model = Demo("idle", 10);
  ASSERT_TRUE(model);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  // A state missing from this list is not checked, so a render state newly changed by drawing
  // needs an entry here too.
  const std::pair<D3DRENDERSTATETYPE, DWORD> renderStates[] = {
      {D3DRS_ZWRITEENABLE, FALSE}, {D3DRS_ZENABLE, FALSE},         {D3DRS_ZFUNC, D3DCMP_GREATER},
      {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_BLENDOP, D3DBLENDOP_MAX},
      {D3DRS_SRCBLENDALPHA, D3DBLEND_DESTCOLOR}, {D3DRS_DESTBLENDALPHA, D3DBLEND_SRCCOLOR},
      {D3DRS_BLENDOPALPHA, D3DBLENDOP_MIN}, {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_SEPARATEALPHABLENDENABLE, FALSE}, {D3DRS_TEXTUREFACTOR, 0x12345678}, {D3DRS_CULLMODE, D3DCULL_CW},
  };
  const std::pair<D3DSAMPLERSTATETYPE, DWORD> samplerStates[] = {
      {D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER}, {D3DSAMP_ADDRESSV, D3DTADDRESS_MIRRORONCE},
      {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}, {D3DSAMP_MINFILTER, D3DTEXF_LINEAR}, {D3DSAMP_MIPFILTER, D3DTEXF_POINT}};
  const std::tuple<DWORD, D3DTEXTURESTAGESTATETYPE, DWORD> stageStates[] = {
      {1, D3DTSS_RESULTARG, D3DTA_TEMP}, {1, D3DTSS_COLOROP, D3DTOP_ADD},     {1, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
      {1, D3DTSS_COLORARG2, D3DTA_SPECULAR}, {1, D3DTSS_ALPHAOP, D3DTOP_SUBTRACT}, {1, D3DTSS_ALPHAARG1, D3DTA_TFACTOR},
      {2, D3DTSS_COLOROP, D3DTOP_MODULATE}, {2, D3DTSS_ALPHAOP, D3DTOP_MODULATE}};
  for (const auto& [state, value] : renderStates) device->SetRenderState(state, value);
  for (const auto& [type, value] : samplerStates) device->SetSamplerState(0, type, value);
  for (const auto& [stage, type, value] : stageStates) device->SetTextureStageState(stage, type, value);
  device->SetTexture(0, texture);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  {
    CDrawContext context(false);
    model->Draw(context, articulated::Blend_NoChange);  // changes blends, filters, stages, FVF, texture
    DWORD fvf = 0;
    device->GetFVF(&fvf);
    // 0x144 is D3DFVF_XYZRHW (0x004), D3DFVF_DIFFUSE (0x040) and D3DFVF_TEX1 (0x100): vertices
    // already in screen space with a colour and one texture coordinate pair. It is read inside the
    // block because the context's end brings the old format back.
    EXPECT_EQ(fvf, 0x144u);
  }
  DWORD value = 0;
  for (const auto& [state, expected] : renderStates) {
    device->GetRenderState(state, &value);
    EXPECT_EQ(value, expected) << "render state " << state;
  }
  for (const auto& [type, expected] : samplerStates) {
    device->GetSamplerState(0, type, &value);
    EXPECT_EQ(value, expected) << "sampler state " << type;
  }
  for (const auto& [stage, type, expected] : stageStates) {
    device->GetTextureStageState(stage, type, &value);
    EXPECT_EQ(value, expected) << "stage " << stage << " state " << type;
  }
  device->GetFVF(&value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL));
  IDirect3DTexture9* bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture);
  // GetTexture adds a reference, which has to be given back apart from the test's own.
  if (bound) bound->Release();
  // Unbinding first drops the device's hold on the texture, so the Release that follows gives up
  // the test's own reference last.
  device->SetTexture(0, nullptr);
  texture->Release();
}

// Each case makes the model invisible in one way only, with the other values left normal. Draw has
// to return before it refreshes the pose, which is why the pose is still dirty afterwards.
TEST_F(ArticulatedDraw, InvisibleOrOutOfDepthModelsDrawNothingAndKeepTheirPose) {
  struct Case {
    const char* what;
    std::uint32_t tint;
    float alpha;
    float z;
  };
  // Depth is visible from 0 to 1, so 1.5 and -0.5 lie just outside on either side, while 0.5 is in
  // the middle.
  const Case cases[] = {
      {"opacity 0", 0xFFFFFFFF, 0.0f, 0.5f},
      {"tint alpha 0", 0x00FFFFFF, 1.0f, 0.5f},
      {"behind the far plane", 0xFFFFFFFF, 1.0f, 1.5f},
      {"before the near plane", 0xFFFFFFFF, 1.0f, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto model = Demo("idle", 10);
    ASSERT_TRUE(model);
    model->SetColor(c.tint);
    model->SetAlpha(c.alpha);
    model->SetPosition(0, 0, c.z);
    {
      CDrawContext context(true);
      model->Draw(context, articulated::Blend_NoChange);
    }
    EXPECT_TRUE(model->PoseDirty());
    // The frame is not cleared between cases: as long as nothing is drawn, it keeps the colour
    // from SetUp. ASSERT stops at the first wrong pixel instead of reporting thousands.
    for (std::uint32_t pixel : Frame()) ASSERT_EQ(pixel, 0xFF204060u);
  }
}

TEST_F(ArticulatedDraw, PointFilteringPutsVerticesOnPixelCentresAndRotatedCellsTurnTheirUvs) {
  auto model = Demo("idle", 35);
  ASSERT_TRUE(model);
  // One model pixel now covers 1.3 screen pixels, so unrounded corners would fall between pixels.
  model->transform.referenceSizeX *= 1.3f;  // off the pixel grid
  {
    CDrawContext context(true);
    model->Draw(context, articulated::Blend_NoChange);
  }
  for (const articulated::SPartState* state : model->DrawList())
    for (const auto& v : state->drawVertices) {
      // x + 0.5 must be whole, so a corner lies at a value such as 9.5. This is the half-pixel
      // shift with which Direct3D 9 maps texels exactly onto pixels for screen-space vertices.
      EXPECT_EQ(v.x + 0.5f, std::floor(v.x + 0.5f)) << state->part->name;
      EXPECT_EQ(v.y + 0.5f, std::floor(v.y + 0.5f)) << state->part->name;
      // The whole model is drawn at one depth; the order of its parts comes from the draw list,
      // not from z.
      EXPECT_EQ(v.z, model->transform.screenZ);
    }
  const articulated::SPartState* head = nullptr;
  for (const articulated::SPartState* state : model->DrawList())
    if (state->part->name == "head") head = state;
  ASSERT_TRUE(head);
  ASSERT_EQ(head->cell->name, "head-turned");
  // Cell (32, 16) 16 x 16 in a 64 x 64 picture, rotated in the picture.
  const std::pair<float, float> uv[4] = {{0.5f, 0.5f}, {0.5f, 0.25f}, {0.75f, 0.5f}, {0.75f, 0.25f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(head->drawVertices[i].u, uv[i].first) << i;
    EXPECT_FLOAT_EQ(head->drawVertices[i].v, uv[i].second) << i;
  }
}

// The hook is called with timing 0 and then 1 for each run of neighbouring parts with the same
// blend, not for each part.
TEST_F(ArticulatedDraw, TheBlendHookSeesEveryRunOfOneBlend) {
  auto model = Demo("idle", 10);
  ASSERT_TRUE(model);
  std::vector<std::pair<int, int>> calls;
  model->blendHook = [&](const std::shared_ptr<articulated::CArticulated>&, Blend blend, ChangeBlend_Timing timing) {
    calls.emplace_back(blend, timing);
    // Returning the blend it was given leaves the drawing as it is.
    return blend;
  };
  {
    CDrawContext context(true);
    model->Draw(context, articulated::Blend_NoChange);
  }
  // Draw order: glow (add), body (mix), shade (mul), arm, head (mix), eye (add).
  const std::vector<std::pair<int, int>> expected = {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {4, 0},
                                                     {4, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
  EXPECT_EQ(calls, expected);
}

TEST_F(ArticulatedDraw, SubtractedPartsSetTheSubBlendAndDarkenTheFrame) {
  // "turn" shows every remaining key kind; its cut is the figure's subtracted part.
  auto model = Demo("turn", 20);
  ASSERT_TRUE(model);
  // A mid-grey background leaves room to subtract in every colour channel.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080u, 1.0f, 0);
  const std::vector<std::uint32_t> before = Frame();
  {
    CDrawContext context(true);
    model->Draw(context, articulated::Blend_Sub);
    // The result is frame minus source times source alpha: a frame value of 0x80 and a source of
    // 0x40 at half alpha give 0x60. For alpha the source counts as zero and the frame's alpha is
    // multiplied by itself, so an opaque frame stays opaque.
    const std::pair<D3DRENDERSTATETYPE, DWORD> sub[] = {
        {D3DRS_SEPARATEALPHABLENDENABLE, TRUE}, {D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},    {D3DRS_DESTBLEND, D3DBLEND_ONE},
        {D3DRS_BLENDOPALPHA, D3DBLENDOP_REVSUBTRACT}, {D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO},
        {D3DRS_DESTBLENDALPHA, D3DBLEND_DESTALPHA},   {D3DRS_ALPHABLENDENABLE, TRUE},
    };
    for (const auto& [state, value] : sub) {
      DWORD now = 0;
      device->GetRenderState(state, &now);
      EXPECT_EQ(now, value) << "render state " << state;
    }
  }
  // Only the cut was drawn, and only by taking colour away.
  const std::vector<std::uint32_t> after = Frame();
  int darker = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Checks blue, green and red in turn; alpha is left out here. No channel may grow, and the
    // count below makes sure that something was drawn at all.
    for (int shift : {0, 8, 16}) EXPECT_LE((after[i] >> shift) & 0xFF, (before[i] >> shift) & 0xFF);
    darker += after[i] != before[i];
  }
  EXPECT_GT(darker, 0);

  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060u, 1.0f, 0);
  {
    CDrawContext context(true);
    model->Draw(context, articulated::Blend_NoChange);
  }
  ExpectGolden("demo_turn_20.png");
}

// Projects a and b are separate objects that name the same cell map file, and their textures must
// be one object. Project c tests the search for the picture: its cell map names an images folder
// that does not exist, so the file beside the project has to be found without a "not found" in the
// log.
TEST_F(ArticulatedDraw, ProjectsNamingOnePictureShareItsTexture) {
  PutDemo();
  // A copy of the demo in a subfolder whose cell map names "images/demo.png" while the picture
  // lies beside the project; and a second project reaching the first picture.
  for (const char* file : {"demo.sspj", "demo.ssae", "demo.png"})
    Put(std::string("articulated/copy/") + file, ScratchFolder::Read(Game() + "/articulated/" + file));
  std::string cellMap = ScratchFolder::Read(Game() + "/articulated/demo.ssce");
  // 19 is the length of the text searched for, 11 for the tag and 8 for the file name. If the
  // demo's cell map no longer held it, replace would throw and the test would fail here.
  cellMap.replace(cellMap.find("<imagePath>demo.png"), 19, "<imagePath>images/demo.png");
  Put("articulated/copy/demo.ssce", cellMap);
  Put("articulated/same.sspj", Project({"demo.ssce"}, {"demo.ssae"}));
  auto a = Make("demo");
  auto b = Make("same");
  auto c = Make("copy\\demo");
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a->Project(), b->Project());
  const auto& ta = a->Project()->cellMaps[0]->texture;
  const auto& tb = b->Project()->cellMaps[0]->texture;
  ASSERT_TRUE(ta) << LogText();
  EXPECT_EQ(ta, tb);
  ASSERT_TRUE(c->Project()->cellMaps[0]->texture);
  EXPECT_EQ(LogText().find("not found"), std::string::npos) << LogText();
  // The demo picture is 64 pixels wide, so one pixel is 1/64 of the texture.
  EXPECT_FLOAT_EQ(a->Project()->cellMaps[0]->uPerPixel, 1.0f / 64);
}

// PutDemo is not called, so the program folder holds no loose copy and the project and its picture
// have to come out of data.pak.
TEST_F(ArticulatedDraw, TheDemoLoadsFromTheGamesArchiveWithItsPicture) {
  std::vector<ArchiveSourceEntry> files;
  const std::filesystem::path from = std::filesystem::path(VOSTREL_SOURCE_DIR) / "content" / "articulated";
  for (const char* file : {"demo.sspj", "demo.ssae", "demo.ssce", "demo.png"})
    files.push_back(File(file, ScratchFolder::Read((from / file).string())));
  Put("data.pak", ArchiveBytes({Folder("articulated", files)}));
  ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  // The load must not start before the mounted archives are ready, or the project might not be
  // found.
  WaitForArchives();
  auto model = Make("demo");
  ASSERT_TRUE(model);
  ASSERT_TRUE(model->Project()->cellMaps[0]->texture);
  EXPECT_EQ(model->Project()->cellMaps[0]->texture->imageWidth, 64u);
}

}  // namespace
