// The scenario's particle scene: settings and defaults, one manager restarted by a second
// exec, spawn rates, reuse of ended particles, prewarm, and batches of at most 1024 vertices.
#include <gtest/gtest.h>

#include "effect_quad_fixture.h"
#include "framework/effect/scene_mgr.h"

namespace {

class SceneMgr : public EffectQuadTest {
 protected:
  void SetUp() override {
    EffectQuadTest::SetUp();
    g_sceneSettings = SceneSettings{};
    g_sceneCamera = SceneCamera{};
  }
  void TearDown() override {
    g_sceneSettings = SceneSettings{};
    g_sceneCamera = SceneCamera{};
    EffectQuadTest::TearDown();
  }
};

TEST_F(SceneMgr, SettingsPickDefaultTexturesAndAreas) {
  struct Case {
    int kind;
    const char* texture;
    const char* expected;
    float height;
  } cases[] = {{1, "*", "firefly", 20}, {1, "", "firefly", 20}, {0, "*x", "ball_02", 50},
               {2, "snow", "snow", 50},  {3, nullptr, "ball_02", 50}};
  for (const auto& c : cases) {
    SetSceneInfo(c.kind, 1, 2, 0.5, c.texture);
    EXPECT_EQ(g_sceneSettings.texture, c.expected) << c.kind;
    EXPECT_FLOAT_EQ(g_sceneSettings.area[0], 50);
    EXPECT_FLOAT_EQ(g_sceneSettings.area[1], c.height);
    EXPECT_FLOAT_EQ(g_sceneSettings.area[3], -c.height);
  }
  SetSceneArea(10, 5, -1);
  EXPECT_FLOAT_EQ(g_sceneSettings.area[2], 10);
  EXPECT_FLOAT_EQ(g_sceneSettings.area[1], 5);
  SetSceneInfo(7, 0, 0, 1, "x");  // an unknown kind leaves the area
  EXPECT_FLOAT_EQ(g_sceneSettings.area[0], 10);

  SetSceneCamera(2, 90, 0, 0);
  EXPECT_FLOAT_EQ(g_sceneCamera.current.x, 0);
  EXPECT_NEAR(g_sceneCamera.target.x, D3DX_PI / 2, 1e-6);
  SetSceneCamera(0, 45, 10, 0);
  EXPECT_NEAR(g_sceneCamera.current.x, D3DX_PI / 4, 1e-6);
  EXPECT_EQ(g_sceneCamera.current, g_sceneCamera.target);
  SetSceneFov(90);
  EXPECT_NEAR(g_sceneCamera.fov, D3DX_PI / 2, 1e-6);
}

TEST_F(SceneMgr, ASecondExecRestartsTheOneManager) {
  SetSceneInfo(1, 1, 1, 1, "*");
  CSceneMgr::Exec(false);
  CSceneMgr* first = CSceneMgr::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->updateMask, 0x80000000u);
  EXPECT_EQ(first->layer, 5);
  first->visible = 0;
  CSceneMgr::Exec(true);
  EXPECT_EQ(CSceneMgr::Instance(), first);
  EXPECT_EQ(first->visible, 1);
  EXPECT_GT(first->AliveCount(), 0);  // prewarmed: 50 steps of 0.1 s at 10 fireflies a second
  EXPECT_EQ(g_effectList.LayerCount(5), 1);
  ResetEffects();
  EXPECT_EQ(CSceneMgr::Instance(), nullptr);
}

TEST_F(SceneMgr, SpawnRateFollowsTheKindsPeriodAndEndedParticlesAreReused) {
  EXPECT_DOUBLE_EQ(SceneSpawnPeriod(0, 0.5), 0.1);
  EXPECT_DOUBLE_EQ(SceneSpawnPeriod(1, 1), 0.1);
  EXPECT_DOUBLE_EQ(SceneSpawnPeriod(3, 1), 0.005);
  EXPECT_DOUBLE_EQ(SceneSpawnPeriod(2, 0), 0);
  SetSceneInfo(0, 1, 1, 0.4, "*");  // one particle per 0.125 s (exact in binary)
  CSceneMgr::Exec(false);
  CSceneMgr* m = CSceneMgr::Instance();
  for (int i = 0; i < 10; ++i) {
    m->time += 0.125;
    m->Update(0.125);
  }
  EXPECT_EQ(m->AliveCount(), 10);
  EXPECT_EQ(m->particles.size(), 10u);
  m->Update(0);  // a zero step does nothing
  EXPECT_EQ(m->AliveCount(), 10);
  // Past every life the particles end but stay for reuse.
  for (int i = 0; i < 100; ++i) {
    m->time += 0.125;
    m->Update(0.125);
  }
  const std::size_t kept = m->particles.size();
  EXPECT_LT(kept, 110u);  // ended ones were taken again
}

TEST_F(SceneMgr, ManyParticlesDrawInBatchesOfAtMost1024Vertices) {
  SetSceneInfo(1, 1, 1, 100, "*");  // a firefly every millisecond
  SetSceneArea(1, 1, -1);
  CSceneMgr::Exec(false);
  CSceneMgr* m = CSceneMgr::Instance();
  SetSceneCamera(0, 0, 0, 0);
  m->time += 0.3;
  m->Update(0.3);  // about 300 at once, all alive
  ASSERT_GT(m->AliveCount(), 256);
  ASSERT_LE(m->AliveCount(), 512);
  // They stand 1 unit round the camera; move them in front of it.
  for (CBillboard* p : m->particles) p->position.z += 20;
  m->Draw();
  EXPECT_EQ(m->lastDrawCalls, 2);
  m->visible = 0;
  m->Draw();
  EXPECT_EQ(m->lastDrawCalls, 0);
}

}  // namespace
