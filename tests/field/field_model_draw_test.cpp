// The draw walks of the field models: layers in ascending order up to the highest in use,
// groups no model uses, pass masks, far-to-near order, handlers, and failures.
#include <map>

#include "field/field_model_fixture.h"
#include "platform/result_codes.h"

namespace {

std::vector<SModelSubsetInfo*> Records(CModel* model) {
  std::vector<SModelSubsetInfo*> out;
  model->ForEachSubset(&out, [](void* user, CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s) -> int {
    if (s) static_cast<std::vector<SModelSubsetInfo*>*>(user)->push_back(s);
    return 1;
  });
  return out;
}

// Draw handler that records (subset, layer of the draw state, context) and draws nothing.
struct Seen {
  int subset, layer;
  void* context;
};
std::vector<Seen> g_seen;
int RecordAndSkip(CModel*, D3DMesh*, SModelSubsetInfo* s, void* context) {
  g_seen.push_back({s->subset, CModel::DrawState().layer, context});
  return 1;
}
int RecordAndLetDraw(CModel* m, D3DMesh* c, SModelSubsetInfo* s, void* context) {
  RecordAndSkip(m, c, s, context);
  return 0;
}

}  // namespace

using FieldModelDraw = FieldModelTest;

TEST_F(FieldModelDraw, LayersAreDrawnInAscendingOrderUpToTheHighestInUse) {
  // Subset 0 on layer 2, subset 1 on layer 0, both in group 9; subset 2 in group 1.
  CModel* a = LoadQuads({{0, 0, 5, 9, 2}, {1, 0, 5, 9, 0}, {2, 0, 5, 1, 0}}, "a.x");
  CModel* b = LoadQuads({{0, 0, 5, 9, 1}}, "b.x");
  EXPECT_EQ(CModel::GetMaxLayer(9), 2);
  EXPECT_EQ(CModel::GetMaxLayer(1), 0);
  EXPECT_EQ(CModel::GetMaxLayer(5), -1);
  EXPECT_EQ(CModel::GetMaxLayer(32), -1);

  for (SModelSubsetInfo* s : Records(a)) s->draw = RecordAndLetDraw;
  for (SModelSubsetInfo* s : Records(b)) s->draw = RecordAndLetDraw;
  int map = 0;
  ASSERT_EQ(CModel::DrawGroup(9, kAllLayers, 0xFFFFFFFF, &map), S_OK);
  // Layer 0 of every model, then layer 1, then layer 2.
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].subset, 1);
  EXPECT_EQ(g_seen[0].layer, 0);
  EXPECT_EQ(g_seen[1].layer, 1);
  EXPECT_EQ(g_seen[2].subset, 0);
  EXPECT_EQ(g_seen[2].layer, 2);
  EXPECT_EQ(g_seen[2].context, &map);
  EXPECT_EQ(services_.drawn, (std::vector<DWORD>{1, 0, 0}));

  // One layer only; a group nobody uses draws nothing, with every layer as well.
  g_seen.clear();
  services_.drawn.clear();
  CModel::DrawGroup(9, 1, 0xFFFFFFFF, nullptr);
  CModel::DrawGroup(5, kAllLayers, 0xFFFFFFFF, nullptr);
  CModel::DrawGroupSorted(false, 5, kAllLayers, 0xFFFFFFFF, nullptr);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].layer, 1);

  // The tables follow the live models.
  delete a;
  EXPECT_EQ(CModel::GetMaxLayer(9), 1);
  EXPECT_EQ(CModel::GetMaxLayer(1), -1);
  delete b;
  EXPECT_EQ(CModel::GetMaxLayer(9), -1);
  g_seen.clear();
}

TEST_F(FieldModelDraw, PassMaskDrawableFlagAndEmptySubsetsChooseWhatIsDrawn) {
  struct Case {
    std::uint32_t mask;
    std::vector<DWORD> drawn;
  };
  // Subset 0 ordinary (0x1), subset 1 see-through (0x8), subset 2 pocket (0x2).
  CModel* m = LoadQuads({{0, 0, 5, 1, 0, 0x3001}, {1, 0, 5, 1, 0, 0x3008}, {2, 0, 5, 1, 0, 0x3002}});
  for (const Case& c : {Case{9, {0, 1}}, Case{1, {0}}, Case{8, {1}}, Case{2, {2}}, Case{0x40, {}}}) {
    SCOPED_TRACE(c.mask);
    services_.drawn.clear();
    CModel::DrawGroup(1, kAllLayers, c.mask, nullptr);
    EXPECT_EQ(services_.drawn, c.drawn);
  }
  // A subset without vertices is never drawn; a model without the drawable flag neither.
  services_.drawn.clear();
  Records(m)[1]->vertices.clear();
  CModel::DrawGroup(1, kAllLayers, 9, nullptr);
  EXPECT_EQ(services_.drawn, (std::vector<DWORD>{0}));
  m->flags &= ~CModel::kDrawable;
  services_.drawn.clear();
  CModel::DrawGroup(1, kAllLayers, 9, nullptr);
  CModel::DrawGroupSorted(true, 1, kAllLayers, 9, nullptr);
  EXPECT_TRUE(services_.drawn.empty());
}

TEST_F(FieldModelDraw, SortedDrawGoesFarToNearAcrossModelsAndKeepsTiesInOrder) {
  // Without a camera the view is the identity: depth is z.
  LoadQuads({{0, 0, 5, 2}, {0, 0, 20, 2}, {0, 0, 10, 2}, {3, 0, 10, 2}}, "near.x");
  CModel* other = LoadQuads({{0, 0, 15, 2}, {0, 0, 1, 2}}, "far.x");
  for (CModel* m : CModel::Models())
    for (SModelSubsetInfo* s : Records(m)) s->draw = RecordAndSkip;
  int map = 0;
  ASSERT_EQ(CModel::DrawGroupSorted(false, 2, kAllLayers, 0xFFFFFFFF, &map), S_OK);
  // z: 20 (near.x 1), 15 (far.x 0), 10 (near.x 2), 10 (near.x 3), 5 (near.x 0), 1 (far.x 1)
  ASSERT_EQ(g_seen.size(), 6u);
  const int expected[] = {1, 0, 2, 3, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g_seen[i].subset, expected[i]) << i;
  EXPECT_EQ(g_seen[0].context, &map);
  // The model matrix moves a model's subsets in the order too.
  g_seen.clear();
  D3DXMATRIX back;
  D3DXMatrixTranslation(&back, 0, 0, 100);
  other->SetMatrix(back);
  CModel::DrawGroupSorted(true, 2, kAllLayers, 0xFFFFFFFF, nullptr);
  ASSERT_EQ(g_seen.size(), 6u);
  EXPECT_EQ(g_seen[0].subset, 0);  // far.x 0 at z 115
  EXPECT_EQ(g_seen[1].subset, 1);  // far.x 1 at z 101
  g_seen.clear();
}

TEST_F(FieldModelDraw, HandlerThatDrewReplacesTheDefaultDraw) {
  CModel* m = LoadQuads({{0, 0, 5}, {1, 0, 5}});
  auto records = Records(m);
  records[0]->draw = RecordAndSkip;
  records[1]->draw = RecordAndLetDraw;
  CModel::DrawGroup(1, kAllLayers, 1, nullptr);
  EXPECT_EQ(services_.drawn, (std::vector<DWORD>{1}));
  EXPECT_EQ(g_seen.size(), 2u);
  g_seen.clear();
}

namespace {

class FailingServices : public RecordingServices {
 public:
  HRESULT SetTexture(DWORD, D3DTexture*) override { return D3DERR_INVALIDCALL; }
  HRESULT DrawSubset(d3dx::Mesh& mesh, DWORD attribute) override {
    RecordingServices::DrawSubset(mesh, attribute);
    return attribute == failOn ? E_OUTOFMEMORY : S_OK;
  }
  DWORD failOn = 99;
};

}  // namespace

TEST_F(FieldModelDraw, FailedTextureIsLoggedAndDrawnWhileAFailedDrawEndsTheWalk) {
  LoadQuads({{0, 0, 5}, {1, 0, 5}, {2, 0, 5}});
  FailingServices failing;
  SetModelServices(&failing);
  ClearLog();
  EXPECT_EQ(CModel::DrawGroup(1, kAllLayers, 1, nullptr), S_OK);
  EXPECT_EQ(failing.drawn, (std::vector<DWORD>{0, 1, 2}));
  EXPECT_NE(Log().find("D3D_SetTexture: D3DERR_INVALIDCALL"), std::string::npos) << Log();
  failing.drawn.clear();
  failing.failOn = 1;
  EXPECT_EQ(CModel::DrawGroup(1, kAllLayers, 1, nullptr), E_OUTOFMEMORY);
  EXPECT_EQ(CModel::DrawGroupSorted(false, 1, kAllLayers, 1, nullptr), E_OUTOFMEMORY);
  EXPECT_EQ(failing.drawn, (std::vector<DWORD>{0, 1, 0, 1}));
  SetModelServices(&services_);
}
