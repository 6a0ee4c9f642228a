// The demo's units name their hits by basic hit numbers: each unit's default hit id, and the
// two stronger grades of the four base hits, compile through the demo's btEffect table to
// that number, which the effect library serves (no stand-in).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "battle/preeffect.h"
#include "effects/spell_registry.h"
#include "framework/effect/effect_registry.h"
#include "gamedata/game_tables_fixture.h"
#include "gamedata/static_info.h"

namespace {

class DemoHits : public GameTablesFixture {
 protected:
  void SetUp() override {
    GameTablesFixture::SetUp();
    if (!PutDemoTables()) GTEST_SKIP() << "the demo content is not staged";
  }
  void TearDown() override {
    ClearEffectCreators();  // the library registered by the test goes with it
    SetSmokeMarkerMaker(nullptr);
    GameTablesFixture::TearDown();
  }
};

TEST_F(DemoHits, EveryUnitsHitCompilesToALibraryHit) {
  auto info = velmora::get_battle_static_info();
  std::ifstream in(std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage" / "data" / "btEffect.dat",
                   std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  velmora::battle::preeffect_table_t table(bytes.data(), bytes.size());
  efEffect::RegisterSpellEffects();
  ASSERT_FALSE(velmora::g_btUnit.rows.empty());
  for (const velmora::unit_row_t& unit : velmora::g_btUnit.rows) {
    const int base = unit.preeffect;
    const bool graded = base == 100 || base == 110 || base == 120 || base == 130;
    for (int code = base; code <= base + (graded ? 2 : 0); ++code) {
      SCOPED_TRACE(testing::Message() << "unit " << unit.kind << " hit " << code);
      const auto hit = table.make_preeffect(code);
      EXPECT_EQ(hit->request.number, code);
      EXPECT_NE(FindEffectCreator(hit->request.number), nullptr);
      EXPECT_GT(hit->request.scale, 0.0f);
    }
  }
}

}  // namespace
