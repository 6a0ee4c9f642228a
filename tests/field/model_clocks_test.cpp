// Resting models: a still model leaves the update walk after its first update and keeps, to
// the bit, the clock the walk would have given it; it wakes when its clock is set, when it
// loads another file, when its object gains something to advance and when it is advanced on
// its own; the walk's work follows the models that move, not the still ones.
#include "field/field_model_fixture.h"
#include "field/model_clocks.h"

namespace {

int g_updates = 0;
double g_lastStep = -1;
void CountUpdate(CModel*, D3DMesh*, SModelSubsetInfo*, double step) {
  ++g_updates;
  g_lastStep = step;
}

// The steps of a game's frames, each first added to the shared clock as the scenes do.
const double kSteps[] = {1.0 / 60, 1.0 / 60, 1.0 / 30, 0.1, 1.0 / 60, 0.0, 1.0 / 120, 1.0 / 60, 0.25, 1.0 / 60};

void Walk(double step) {
  g_modelClock += step;
  CModel::UpdateAnimatedModels(step, nullptr);
}

// The clock a model of the walk would have after the steps from `first` on, done one by one.
double OwnClock(double rate, std::size_t first, std::size_t last) {
  double clock = 0;
  for (std::size_t i = first; i < last; ++i) clock += rate * kSteps[i];
  return clock;
}

}  // namespace

using ModelClocksTest = FieldModelTest;

TEST_F(ModelClocksTest, RestingModelsKeepTheClocksTheWalkGivesThem) {
  struct Piece {
    const char* name;
    double rate;
    bool shared;
    std::size_t loadedBefore;  // the step before which it is made
    CModel* model = nullptr;
  };
  Piece pieces[] = {
      {"own clock", 1.0, false, 0},    {"own clock too", 1.0, false, 0}, {"half rate", 0.5, false, 0},
      {"shared clock", 1.0, true, 0}, {"made later", 1.0, false, 3},    {"shared, made later", 1.0, true, 3},
  };
  const std::string path = WriteFile(QuadsX({{0, 0, 0}}), "piece.x");
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    for (Piece& p : pieces) {
      if (p.loadedBefore != i) continue;
      p.model = new CModel;
      ASSERT_EQ(p.model->Load(path.c_str(), nullptr, nullptr, false), S_OK);
      p.model->timeRate = p.rate;
      if (p.shared) p.model->flags |= CModel::kSharedClock;
    }
    Walk(kSteps[i]);
    for (const Piece& p : pieces) {
      if (!p.model) continue;
      SCOPED_TRACE(p.name);
      SCOPED_TRACE(i);
      EXPECT_EQ(p.model->Clock(), p.shared ? g_modelClock : OwnClock(p.rate, p.loadedBefore, i + 1));
    }
    // Only the pieces made for this step are walked; the others rest, four kinds of them
    // (both own clocks at rate 1 share one) and then the later pieces' two.
    EXPECT_EQ(CModel::AdvancedInFull(), 0u);
    EXPECT_EQ(CModel::AdvancedByClock(), i == 0 ? 4u : i == 3 ? 2u : 0u);
  }
  EXPECT_EQ(ModelClocks::RestingModels(), 6u);
  EXPECT_EQ(ModelClocks::RestingKinds(), 4u) << "the shared clocks are one kind";
  delete pieces[0].model;
  delete pieces[4].model;
  EXPECT_EQ(ModelClocks::RestingKinds(), 3u);
}

TEST_F(ModelClocksTest, ARestingModelWakesAndGoesOnFromItsClock) {
  struct Case {
    const char* name;
    void (*wake)(CModel* model, const std::string& other);
    std::size_t inFull;  // models advanced in full by the next step
  };
  const Case cases[] = {
      {"its clock is set", [](CModel* m, const std::string&) { m->SetClock(10.0); }, 0},
      {"it loads another file",
       [](CModel* m, const std::string& other) { ASSERT_EQ(m->Load(other.c_str(), nullptr, nullptr, false), S_OK); },
       0},
      {"it is advanced on its own", [](CModel* m, const std::string&) { m->Advance(1.0, nullptr); }, 0},
      // The model beside it, of the same object, wakes with it.
      {"its object gains an update handler",
       [](CModel* m, const std::string&) {
         m->ForEachSubset(nullptr, [](void*, CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s) -> int {
           if (s) s->update = CountUpdate;
           return 1;
         });
       },
       2},
  };
  const std::string path = WriteFile(QuadsX({{0, 0, 0}}), "piece.x");
  const std::string other = WriteFile(QuadsX({{1, 0, 0}}), "other.x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* model = new CModel;
    auto* beside = new CModel;  // of the same object, resting with it
    ASSERT_EQ(model->Load(path.c_str(), nullptr, nullptr, false), S_OK);
    ASSERT_EQ(beside->Load(path.c_str(), nullptr, nullptr, false), S_OK);
    Walk(0.25);
    Walk(0.25);
    ASSERT_EQ(ModelClocks::RestingModels(), 2u);
    c.wake(model, other);
    const double woken = model->Clock();
    g_updates = 0;
    Walk(0.5);
    EXPECT_EQ(model->Clock(), woken + 0.5);
    EXPECT_EQ(beside->Clock(), 1.0);
    EXPECT_EQ(CModel::AdvancedInFull(), c.inFull);
    EXPECT_EQ(g_updates, static_cast<int>(c.inFull));
    if (c.inFull) {
      EXPECT_EQ(g_lastStep, 0.5);
    }
    delete model;
    delete beside;
    EXPECT_EQ(ModelClocks::RestingKinds(), 0u);
  }
}

TEST_F(ModelClocksTest, AnimatedAndUnanimatedModelsNeverRest) {
  auto* puppet = new CModel;
  ASSERT_EQ(puppet->Load((std::string(VOSTREL_SOURCE_DIR) + "/content/mesh/puppet.x").c_str(), nullptr, nullptr, false),
            S_OK)
      << Log();
  CModel* still = LoadQuads({{0, 0, 0}});
  still->flags &= ~CModel::kAnimated;
  for (int i = 0; i < 3; ++i) Walk(1.0 / 30);
  EXPECT_EQ(CModel::AdvancedInFull(), 1u);
  EXPECT_EQ(ModelClocks::RestingModels(), 0u);
  EXPECT_EQ(still->Clock(), 0.0);
  EXPECT_DOUBLE_EQ(puppet->Clock(), 0.1);
}

namespace {
int g_nested = 0;
// Runs one walk of 0.5 inside the walk that first updates it.
void WalkInside(CModel*, D3DMesh*, SModelSubsetInfo*, double) {
  if (g_nested++ == 0) CModel::UpdateAnimatedModels(0.5, nullptr);
}
}  // namespace

TEST_F(ModelClocksTest, AWalkInsideAnotherMovesEveryStillClockByBoth) {
  // Still pieces before and after a model whose handler walks again: those before it come
  // to rest before the inner walk, those after it are walked by both.
  const std::string path = WriteFile(QuadsX({{0, 0, 0}}), "piece.x");
  std::vector<CModel*> still;
  auto piece = [&] {
    still.push_back(new CModel);
    ASSERT_EQ(still.back()->Load(path.c_str(), nullptr, nullptr, false), S_OK);
  };
  piece();
  piece();
  CModel* mover = LoadQuads({{0, 0, 0}}, "mover.x");
  mover->ForEachSubset(nullptr, [](void*, CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s) -> int {
    if (s) s->update = WalkInside;
    return 1;
  });
  piece();
  piece();
  g_nested = 0;
  CModel::UpdateAnimatedModels(0.25, nullptr);
  for (CModel* m : still) EXPECT_EQ(m->Clock(), 0.75);
  EXPECT_EQ(mover->Clock(), 0.75);
  CModel::UpdateAnimatedModels(0.25, nullptr);
  for (CModel* m : still) EXPECT_EQ(m->Clock(), 1.0);
  EXPECT_EQ(ModelClocks::RestingModels(), 4u);
}
