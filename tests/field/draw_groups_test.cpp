// The order of a field pass: groups, their states, the hook after each group, skipped groups.
#include "field/draw_groups.h"
#include "field/field_map_fixture.h"
#include "field/render_passes.h"

namespace {

using Events = std::vector<std::string>;

// One quad per blend kind named in the extension file, m0 … m6.
const char kKinds[] =
    "@material m0 @blend none\n"
    "@material m1 @blend copy\n"
    "@material m2 @blend copya\n"
    "@material m3 @blend add0\n"
    "@material m4 @blend sub\n"
    "@material m5 @blend alpha\n"
    "@material m6 @blend alpha3\n";

// The first value steps by 0.1 from -0.3 and the last by 1, so with n = 7 they run from -0.3 to
// 0.3 and from 0 to 6, and no two quads share a place.
std::vector<QuadSpec> Quads(int n) {
  std::vector<QuadSpec> quads;
  for (int i = 0; i < n; ++i) quads.push_back({static_cast<float>(i) * 0.1f - 0.3f, 0, static_cast<float>(i)});
  return quads;
}

// Runs one main pass over all seven blend kinds and reads back a single log in which draws (M) and
// hook calls (H) are interleaved, so the order between the two is tested as well as the order
// within each.
TEST_F(FieldMapTest, GroupsAreDrawnInPassOrderWithTheHookAfterEach) {
  CFieldMap* map = LoadMap(Quads(7), kKinds);
  InstallHook();
  GetFieldRenderState().passId = field_pass::kMain;
  EXPECT_EQ(RenderFieldPass(map), 1);
  // Hook numbers name groups and do not rise with the drawing order: 32 comes before any draw and
  // 11 closes the pass. M2, M5 and M6 are each drawn twice in a row, while m0, blend none, yields
  // no draw at all.
  const Events expected = {"H32", "M1", "H1", "M2", "M2", "H5", "H8", "M3", "H12", "H6", "M4", "H14",
                           "M5",  "M5", "H9", "H10", "H13", "M6", "M6", "H11"};
  EXPECT_EQ(Sequence(), expected);
  // The states each kind met.
  auto draw = [&](const char* what, int nth) {
    // The && counts nth down only on events whose name matches. For ("M2", 1) the first M2 lowers
    // nth to 0 and the second is returned.
    for (const FieldEvent& e : events_)
      if (e.what == what && nth-- == 0) return e;
    // A missing draw is reported by name, and the blank event lets the remaining comparisons run.
    ADD_FAILURE() << what;
    return FieldEvent{};
  };
  EXPECT_EQ(draw("M1", 0).src, static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(draw("M1", 0).dest, static_cast<DWORD>(D3DBLEND_ZERO));
  EXPECT_EQ(draw("M1", 0).cull, static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(draw("M2", 0).dest, static_cast<DWORD>(D3DBLEND_ONE));  // depth only first
  EXPECT_EQ(draw("M2", 1).dest, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(draw("M3", 0).dest, static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(draw("M3", 0).src, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  // Zero source with inverse source colour leaves target * (1 - source), which is how sub darkens
  // what lies beneath.
  EXPECT_EQ(draw("M4", 0).src, static_cast<DWORD>(D3DBLEND_ZERO));
  EXPECT_EQ(draw("M4", 0).dest, static_cast<DWORD>(D3DBLEND_INVSRCCOLOR));
  EXPECT_EQ(draw("M5", 0).zWrite, 0u);
  EXPECT_EQ(draw("M5", 0).cull, static_cast<DWORD>(D3DCULL_CW));  // far side first
  EXPECT_EQ(draw("M5", 1).cull, static_cast<DWORD>(D3DCULL_CCW));
}

// Goes through the whole-frame entry point instead of a single pass. Each hook of the main pass
// must turn up once, followed by 15, which RenderFieldPass alone does not call.
TEST_F(FieldMapTest, AFrameCallsTheHooksInTheirOrderAndEndsWith15) {
  CFieldMap* map = LoadMap(Quads(7), kKinds);
  InstallHook();
  RenderFieldMap(nullptr, nullptr, nullptr, map);
  std::vector<std::string> hooks;
  for (const std::string& e : Sequence())
    if (e[0] == 'H') hooks.push_back(e);
  EXPECT_EQ(hooks, (Events{"H32", "H1", "H5", "H8", "H12", "H6", "H14", "H9", "H10", "H13", "H11", "H15"}));
  EXPECT_EQ(events_.back().passId, field_pass::kMain);
}

TEST_F(FieldMapTest, TheReflectionPassMirrorsCullingAndLeavesReflectorsOut) {
  CFieldMap* map = LoadMap(Quads(3), "@material m0 @blend copy\n@material m1 @blend copy @reflect\n"
                                     "@material m2 @blend copy @reflect_caster 0\n");
  // Read after the map is loaded and before the pass, because the expected list depends on whether
  // this device keeps the reflection bit.
  const bool shaders = GetFieldRenderState().features & field_feature::kReflect;
  GetFieldRenderState().passId = field_pass::kReflection;
  EXPECT_EQ(RenderFieldPass(map), 1);
  // Only m0 is drawn in the reflection: m1 reflects (when the device keeps the bit; else it
  // is an ordinary subset), m2 is never reflected.
  const Events expected = shaders ? Events{"M0"} : Events{"M0", "M1"};
  EXPECT_EQ(Sequence(), expected);
  // Mirroring reverses the winding of triangles, so the usual CCW culling has to become CW to keep
  // the same sides visible.
  EXPECT_EQ(events_[0].cull, static_cast<DWORD>(D3DCULL_CW));
  // Without this the main pass would be appended to the reflection's events and the next
  // comparison would fail.
  events_.clear();
  GetFieldRenderState().passId = field_pass::kMain;
  RenderFieldPass(map);
  EXPECT_EQ(Sequence(), (Events{"M0", "M1", "M2"}));
}

TEST_F(FieldMapTest, AHookReturningZeroStopsThePass) {
  CFieldMap* map = LoadMap(Quads(7), kKinds);
  // The argument is the hook number that answers zero. Group 1 is drawn before its hook runs, so
  // M1 is still in the log; stopping at 32 further down leaves no draw at all.
  InstallHook(1);
  EXPECT_EQ(RenderFieldPass(map), 0);
  EXPECT_EQ(Sequence(), (Events{"H32", "M1", "H1"}));
  events_.clear();
  InstallHook(32);
  EXPECT_EQ(RenderFieldPass(map), 0);
  EXPECT_EQ(Sequence(), (Events{"H32"}));
  // Stopped after the blended groups capped the filters: the caller's filters come back.
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  // Values unlike the Direct3D defaults (point filter, anisotropy 1), so a pass that merely reset
  // the sampler would not pass for one that restored it.
  device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 8);
  InstallHook(8);
  EXPECT_EQ(RenderFieldPass(map), 0);
  DWORD filter = 0, anisotropy = 0;
  device->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
  device->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &anisotropy);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
  EXPECT_EQ(anisotropy, 8u);
}

TEST_F(FieldMapTest, SkippedGroupsAreNotDrawnButTheirHooksStillRun) {
  CFieldMap* map = LoadMap(Quads(7), kKinds);
  InstallHook();
  GetFieldRenderState().skipGroup[1] = 1;  // groups 1 to 4 and 7
  GetFieldRenderState().skipGroup[9] = 1;
  // Skipping is not stopping: the pass still returns 1. Entry 1 removes M1 and both M2 draws,
  // entry 9 both M5 draws, and M3, M4 and M6 remain.
  EXPECT_EQ(RenderFieldPass(map), 1);
  const Events expected = {"H32", "H1", "H5", "H8", "M3", "H12", "H6", "M4", "H14", "H9", "H10", "H13",
                           "M6",  "M6", "H11"};
  EXPECT_EQ(Sequence(), expected);
}

}  // namespace

namespace {

// Calls DrawSubsetWithStates directly, so the two mirror flags can be combined freely. Each flag
// exchanges CW and CCW and two cancel out: cw_ccw draws CCW then CW in a mirrored pass, and CW
// then CCW again when the model is mirrored too.
TEST_F(FieldMapTest, CullSettingsAndMirroringChooseTheSidesDrawn) {
  struct Case {
    const char* cull;  // the material's "@cull", or "" for none
    bool mirrorPass, mirroredModel;
    std::vector<DWORD> culls;  // of the draws, in order
  } cases[] = {
      {"", false, false, {D3DCULL_CCW}},
      {"@cull cw_ccw", false, false, {D3DCULL_CW, D3DCULL_CCW}},
      {"@cull ccw_cw", false, false, {D3DCULL_CCW, D3DCULL_CW}},
      {"@cull cw_ccw", true, false, {D3DCULL_CCW, D3DCULL_CW}},   // mirrored pass: sides exchange
      {"@cull cw_ccw", true, true, {D3DCULL_CW, D3DCULL_CCW}},    // mirrored twice: as they were
      {"@cull cw", false, true, {D3DCULL_CCW}},                   // a mirrored model turns a set cull
      {"@cull none", false, true, {D3DCULL_NONE}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cull) + (c.mirrorPass ? " mirror pass" : "") + (c.mirroredModel ? " mirrored" : ""));
    // The counter gives each case its own file name, cull0.x, cull1.x and so on, so no two cases
    // load under the same one.
    CFieldMap* map = LoadMap({{0, 0, 0}}, std::string("@material m0 ") + c.cull + "\n",
                             ("cull" + std::to_string(n++) + ".x").c_str());
    map->model->SetMirrored(c.mirroredModel);
    // The mesh may hang on the root frame itself or on its first child, so both places are tried.
    D3DMesh* container = static_cast<D3DMesh*>(map->model->object->rootFrame->pMeshContainer);
    if (!container)
      container = static_cast<D3DMesh*>(map->model->object->rootFrame->pFrameFirstChild->pMeshContainer);
    ASSERT_NE(container, nullptr);
    // A known starting value, which the check at the end of the loop body expects to find again
    // after the draws have changed it.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    events_.clear();
    ASSERT_EQ(DrawSubsetWithStates(container, &(*container->subsetInfo)[0], c.mirrorPass, c.mirroredModel), S_OK);
    std::vector<DWORD> culls;
    for (const FieldEvent& e : events_) culls.push_back(e.cull);
    EXPECT_EQ(culls, c.culls);
    DWORD after = 0;
    device->GetRenderState(D3DRS_CULLMODE, &after);
    EXPECT_EQ(after, static_cast<DWORD>(D3DCULL_CCW));
  }
}

// Blend copya normally takes two draws, depth then colour; with zwrite only, just one is left.
TEST_F(FieldMapTest, ZWriteOnlyDrawsDepthWithoutColour) {
  CFieldMap* map = LoadMap({{0, 0, 0}}, "@material m0 @blend copya @zwrite only\n");
  GetFieldRenderState().passId = field_pass::kMain;
  RenderFieldPass(map);
  // Asserted, not merely expected, since events_[0] is read next and must exist.
  ASSERT_EQ(Sequence(), (std::vector<std::string>{"M0"}));  // no extra depth-only draw
  // Source * 0 + target * 1 leaves the colour as it was, while depth is still written.
  EXPECT_EQ(events_[0].src, static_cast<DWORD>(D3DBLEND_ZERO));
  EXPECT_EQ(events_[0].dest, static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(events_[0].zWrite, 1u);
}

}  // namespace
