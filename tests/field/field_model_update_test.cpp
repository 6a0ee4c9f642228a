// Advancing field models on their own and on the shared clock, the subset walk, and culling
// against the camera.
#include "field/field_model_fixture.h"
#include "graphics/d3d_camera.h"
#include "graphics/model/skinning_workers.h"
#include "platform/result_codes.h"

namespace {

// Steps models by hand and checks their clocks, the order and stopping of the subset walk, and
// which models the camera can see. The clock tests hang RecordStep on the subsets; as a plain
// function it can only leave what it was given in these two globals, which the test reads after
// Advance or UpdateAnimatedModels. The culling tests put an application of their own into
// g_d3dApp, so that the view and the screen size are known, and put the earlier one back
// afterwards.
double g_lastStep = -1;
int g_updates = 0;
void RecordStep(CModel*, D3DMesh*, SModelSubsetInfo*, double step) {
  g_lastStep = step;
  ++g_updates;
}

void SetUpdateHandler(CModel* model, SubsetUpdateHandler handler) {
  // The handler itself travels as the user pointer and is cast back in the callback, so nothing
  // has to outlive the walk.
  model->ForEachSubset(reinterpret_cast<void*>(handler),
                       [](void* user, CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s) -> int {
                         if (s) s->update = reinterpret_cast<SubsetUpdateHandler>(user);
                         return 1;
                       });
}


using FieldModelUpdate = FieldModelTest;

TEST_F(FieldModelUpdate, ClockAdvancesOnItsOwnOrFollowsTheSharedClock) {
  struct Case {
    const char* name;
    bool shared;
    double clock, sharedClock, rate, dt;
    double wantClock, wantHandlerStep;
  };
  // On its own clock the step is 0.5 times the rate 2, so 1 becomes 2. On the shared clock dt is
  // ignored: going from 1 to 3 is 2, times the rate 0.5 a step of 1. When the shared clock is
  // behind, the model still takes its time, 1, but the handler gets 0 and not -2.
  const Case cases[] = {
      {"own clock scaled by the rate", false, 1.0, 0.0, 2.0, 0.5, 2.0, 1.0},
      {"shared clock ahead", true, 1.0, 3.0, 0.5, 0.1, 3.0, 1.0},
      {"shared clock behind: no step", true, 3.0, 1.0, 1.0, 0.1, 1.0, 0.0},
  };
  CModel* m = LoadQuads({{0, 0, 0}});
  SetUpdateHandler(m, RecordStep);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m->flags = c.shared ? (m->flags | CModel::kSharedClock) : (m->flags & ~CModel::kSharedClock);
    // All cases use the same model, so its clock is set anew and nothing carries over from the
    // case before.
    m->SetClock(c.clock);
    m->timeRate = c.rate;
    g_modelClock = c.sharedClock;
    m->Advance(c.dt, nullptr);
    EXPECT_DOUBLE_EQ(m->Clock(), c.wantClock);
    EXPECT_DOUBLE_EQ(g_lastStep, c.wantHandlerStep);
  }
}

TEST_F(FieldModelUpdate, OnlyAnimatedModelsAreUpdatedAndTheirAnimationRuns) {
  CModel* still = LoadQuads({{0, 0, 0}}, "still.x");
  still->flags &= ~CModel::kAnimated;
  CModel* moving = LoadQuads({{0, 0, 0}}, "moving.x");
  SetUpdateHandler(still, RecordStep);
  SetUpdateHandler(moving, RecordStep);
  g_updates = 0;
  CModel::UpdateAnimatedModels(0.25, nullptr);
  // Both models have the handler on their single subset, so a count of 1 means that only the
  // moving one was updated.
  EXPECT_EQ(g_updates, 1);
  EXPECT_DOUBLE_EQ(moving->Clock(), 0.25);
  EXPECT_DOUBLE_EQ(still->Clock(), 0.0);

  // The puppet's walk moves its bones: its box changes as the animation plays.
  auto* puppet = new CModel;
  ASSERT_EQ(puppet->Load((std::string(VOSTREL_SOURCE_DIR) + "/content/mesh/puppet.x").c_str(), nullptr, nullptr, false),
            S_OK)
      << Log();
  ASSERT_EQ(puppet->object->SetAnimationByName("wave", 0), S_OK);
  D3DXVECTOR3 lo, hi, lo2, hi2;
  // A step of 0 poses the bones without moving time, so the first box belongs to the start of the
  // animation.
  CModel::UpdateAnimatedModels(0, nullptr);
  puppet->GetBoundingBox(&lo, &hi);
  for (int i = 0; i < 12; ++i) CModel::UpdateAnimatedModels(1.0 / 30, nullptr);
  // The skinning must be finished when the update returns, as the box is read straight after. The
  // 12 steps have played 0.4 seconds.
  EXPECT_FALSE(SkinningPending());
  puppet->GetBoundingBox(&lo2, &hi2);
  EXPECT_GT(hi2.y, hi.y + 0.1f) << "the waving arm is raised above the head";
}

TEST_F(FieldModelUpdate, SubsetWalkStopsSkipsAndReportsTheLastResult) {
  LoadQuads({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  // The model just loaded is the last in the list.
  CModel* m = CModel::Models().back();
  struct Walk {
    int frameResult, containerResult, subsetResult;
    int stopAtSubset;  // -1: never
    int wantSubsets, wantResult;
  };
  // A negative result skips what lies below but lets the walk go on, so it still visits the rest
  // and returns the absolute value of the last result. Zero ends it: stopping at subset 1 has
  // counted subsets 0 and 1, hence 2.
  const Walk walks[] = {
      {1, 1, 1, -1, 3, 1},   // everything
      {-1, 1, 1, -1, 0, 1},  // frames skip their containers
      {1, -1, 1, -1, 0, 1},  // containers skip their subsets
      {1, 1, -2, -1, 3, 2},  // the absolute value of the last result
      {1, 1, 1, 1, 2, 0},    // zero stops at once
  };
  for (const Walk& w : walks) {
    struct State {
      const Walk* walk;
      int subsets = 0;
    } state{&w};
    const int result = m->ForEachSubset(&state, [](void* user, CModel*, D3DFrame*, D3DMesh* c, SModelSubsetInfo* s) -> int {
      auto& st = *static_cast<State*>(user);
      // The null arguments tell the levels apart: no container means a frame, and a container
      // without a subset means the container itself.
      if (!c) return st.walk->frameResult;
      if (!s) return st.walk->containerResult;
      ++st.subsets;
      return s->subset == st.walk->stopAtSubset ? 0 : st.walk->subsetResult;
    });
    EXPECT_EQ(state.subsets, w.wantSubsets);
    EXPECT_EQ(result, w.wantResult);
  }
}


// A camera at z = -10 looking at the origin, 45 degrees, near 1, far 100, 64 x 64 pixels.
class FieldModelCulling : public FieldModelTest {
 protected:
  void SetUp() override {
    FieldModelTest::SetUp();
    saved_ = g_d3dApp;
    // The view and projection calls below must find this application, so it is put in place first.
    // It is a member and dies with the fixture, so TearDown must take the pointer back.
    g_d3dApp = &app_;
    app_.presentParams.BackBufferWidth = 64;
    app_.presentParams.BackBufferHeight = 64;
    app_.viewport.Width = 64;
    app_.viewport.Height = 64;
    D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3D_SetProjection(D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
    D3D_UpdateTransforms();
  }
  void TearDown() override {
    g_d3dApp = saved_;
    FieldModelTest::TearDown();
  }
  D3DApplication app_;
  D3DApplication* saved_ = nullptr;
};


TEST_F(FieldModelCulling, ModelsOutsideTheViewAreNeitherDrawnNorSorted) {
  CModel* m = LoadQuads({{0, 0, 0}});
  struct Case {
    const char* name;
    float x, y, z;
    bool visible;
  };
  // At 10 units the view reaches 10 times tan 22.5 degrees, about 4.14, to each side. The quad at
  // x = 4 spans 3.5 to 4.5 and is partly inside, so it must be kept. At z = 95 it is 105 from the
  // eye, past the far plane at 100.
  const Case cases[] = {
      {"in front", 0, 0, 0, true},
      {"at the edge of the view", 4, 0, 0, true},
      {"behind the camera", 0, 0, -12, false},
      {"beyond the far plane", 0, 0, 95, false},
      {"far to the side", 60, 0, 0, false},
      {"far below", 0, -60, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, c.x, c.y, c.z);
    m->SetMatrix(place);
    EXPECT_EQ(m->IsVisible(), c.visible);
    services_.drawn.clear();
    CModel::DrawGroup(1, kAllLayers, 1, nullptr);
    CModel::DrawGroupSorted(false, 1, kAllLayers, 1, nullptr);
    // A visible quad is drawn once by each of the two calls, hence 2.
    EXPECT_EQ(services_.drawn.size(), c.visible ? 2u : 0u);
  }
}

}  // namespace
