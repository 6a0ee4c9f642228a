// Unit reactions: the damage pose and its colour flash (fading to white in 0.5 s of battle
// clock), the voices chosen by situation through a recording voice sink, the coloured name,
// and granted effects that follow the unit and dim after their charge time.
#include <gtest/gtest.h>

#include <set>

#include "battle/bare_unit.h"
#include "battle/unit/figure_fixture.h"
#include "battle/unit/test_figure.h"
#include "core/files/files_fixture.h"
#include "core/random.h"
#include "core/timer.h"
#include "graphics/articulated/project_cache.h"
#include "framework/effect/effect.h"
#include "phase_test_battle.h"

namespace {

using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;
using velmora::battle::testing::voice_recorder_t;

// The one tint the body's colour list still holds; null when none lives.
std::shared_ptr<D3DXCOLOR> live_tint(const unit_t& unit) {
  std::shared_ptr<D3DXCOLOR> found;
  if (unit.skin)
    for (const auto& weak : unit.skin->color_factors)
      if (auto tint = weak.lock()) found = tint;
  return found;
}

// Units with the test figure for a body.
class BattleUnitDamage : public TestFigureFixture {
 protected:
  std::shared_ptr<velmora::battle::testing::bare_unit_t> Figure(battle_holder_t& h) {
    auto unit = h.make_unit();
    EXPECT_TRUE(velmora::battle::testing::give_test_skin(*unit));
    return unit;
  }
  static std::string Motion(const unit_t& unit) { return unit.skin->current_motion.anime.c_str(); }
};

void step(unit_t& unit, double seconds, bool clock = true) {
  velmora::advancer::advance_context_t context;
  context.flags = clock ? velmora::advancer::advance_context_t::kClockRuns : 0;
  context.elapsed = seconds;
  unit.advance(context);
}

TEST_F(BattleUnitDamage, TheFlashFadesFromItsColourToWhiteInHalfASecondOfBattleClock) {
  struct case_t {
    const char* name;
    std::uint32_t flags, colour;
    bool flashes;
    D3DXCOLOR start;
    double hold;
  };
  const case_t cases[] = {
      {"no damage motion: red", 0, 0, true, {1, 0, 0, 1}, 1.0},
      {"one damage motion: no flash", 1, 0, false, {}, 0.8},
      {"one damage motion and a colour", 1, 0x80FF4000u, true, {1, 64 / 255.0f, 0, 128 / 255.0f}, 0.8},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    battle_holder_t h;
    auto unit = Figure(h);
    unit->info.flags = c.flags;
    EXPECT_TRUE(unit->play_damage(1.0, c.colour));
    EXPECT_DOUBLE_EQ(unit->damage_hold, c.hold);
    EXPECT_EQ(Motion(*unit), c.flags ? "damage" : "stand");
    std::weak_ptr<D3DXCOLOR> tint = live_tint(*unit);
    ASSERT_EQ(!tint.expired(), c.flashes);
    if (!c.flashes) continue;
    EXPECT_EQ(*tint.lock(), c.start);
    h.frame(0.1);
    EXPECT_EQ(*tint.lock(), D3DXCOLOR(c.start.r, 0.2f, 0.2f, c.start.a));  // red and alpha keep their start
    h.frame(1.0, false);  // the clock stands
    EXPECT_EQ(*tint.lock(), D3DXCOLOR(c.start.r, 0.2f, 0.2f, c.start.a));
    h.frame(0.3);
    EXPECT_FLOAT_EQ(tint.lock()->g, 0.8f);
    h.frame(0.1);
    EXPECT_TRUE(tint.expired());  // dropped at 0.5 s
    EXPECT_TRUE(h.battle->owned.empty());
  }
}

// A unit outside any battle still takes the pose, but its flash has nobody to fade it:
// the tint is dropped at once instead of staying on the body. A unit without a body holds
// the pose's time and reports that nothing flashed.
TEST_F(BattleUnitDamage, WithoutABattleNoTintIsLeftBehind) {
  auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>();
  ASSERT_EQ(unit->battle, nullptr);
  EXPECT_FALSE(unit->play_damage(1.0, 0x80FF4000u));
  EXPECT_DOUBLE_EQ(unit->damage_hold, 1.0);
  ASSERT_TRUE(velmora::battle::testing::give_test_skin(*unit));
  EXPECT_TRUE(unit->play_damage(1.0, 0x80FF4000u));
  EXPECT_EQ(live_tint(*unit), nullptr);
}

TEST_F(BattleUnitDamage, ThePairedPoseHoldsTheFirstMotionThenPlaysTheSecond) {
  battle_holder_t h;
  auto unit = Figure(h);
  unit->info.flags = 2;
  EXPECT_TRUE(unit->play_damage(1.0, 0));
  EXPECT_EQ(Motion(*unit), "damage_01");
  EXPECT_DOUBLE_EQ(unit->damage_hold, 0.6);  // the duration less the second motion's length
  EXPECT_EQ(live_tint(*unit), nullptr);
  velmora::advancer::advance_context_t body;
  body.flags = velmora::advancer::advance_context_t::kClockRuns;
  body.elapsed = 0.25;
  unit->skin->advance(body);  // a restart would set the time back to 0
  EXPECT_TRUE(unit->play_damage(0.5, 0));
  EXPECT_DOUBLE_EQ(unit->damage_hold, 0.6);  // a shorter hit does not shorten the hold
  EXPECT_DOUBLE_EQ(unit->skin->time(), 0.25);
  EXPECT_TRUE(unit->play_damage(2.0, 0));
  EXPECT_DOUBLE_EQ(unit->damage_hold, 1.6);
  step(*unit, 1.0, false);
  EXPECT_DOUBLE_EQ(unit->damage_hold, 1.6);
  step(*unit, 1.0);
  EXPECT_EQ(Motion(*unit), "damage_01");
  step(*unit, 0.7);
  EXPECT_EQ(Motion(*unit), "damage_03");
  EXPECT_NEAR(unit->damage_hold, 0.4, 1e-12);
  step(*unit, 0.5);
  EXPECT_DOUBLE_EQ(unit->damage_hold, 0.0);
  EXPECT_EQ(Motion(*unit), "damage_03");  // played once, and held while it plays
  unit->skin->advance(body);
  unit->skin->advance(body);
  step(*unit, 0.0);
  EXPECT_EQ(Motion(*unit), "stand");  // over: back to the idle motion, looping

  auto plain = h.make_unit();
  plain->info.flags = 2;  // no body: the plain hold and nothing to flash
  EXPECT_FALSE(plain->play_damage(1.0, 0));
  EXPECT_DOUBLE_EQ(plain->damage_hold, 1.0);
}

TEST(BattleUnitVoices, SituationsChooseVoicesAndTheUnitsStateSilencesThem) {
  struct case_t {
    const char* name;
    const char* prefix;
    int situation;
    std::vector<std::int32_t> ids;
    std::set<std::string> playable;  // voice files that exist ("sound x" for sounds)
    float hp;
    int condition;
    bool spoke;
    std::vector<std::string> tried;
  };
  const case_t cases[] = {
      {"plain situation", "mi", 5, {}, {"miB04"}, 10, 0, true, {"miB04"}},
      {"missing voice", "mi", 5, {}, {}, 10, 0, false, {"miB04"}},
      {"no prefix", "", 5, {}, {"B04"}, 10, 0, false, {}},
      {"situation 0", "mi", 0, {}, {"miBxx"}, 10, 0, false, {}},
      {"one sound for all", "*se01", 64, {}, {"sound se01"}, 10, 0, true, {"sound se01"}},
      {"fallen", "mi", 5, {}, {"miB04"}, 0, 0, false, {}},
      {"fallen, the ending's voice", "mi", 31, {}, {"miB30"}, 0, 0, true, {"miB30"}},
      {"asleep", "mi", 5, {}, {"miB04"}, 10, 11, false, {}},
      {"asleep, its own voice", "mi", 25, {}, {"miB24"}, 10, 11, true, {"miB24"}},
      {"condition 15", "mi", 5, {}, {"miB04"}, 10, 15, false, {}},
      {"condition 15, its own voice", "mi", 29, {}, {"miB28"}, 10, 15, true, {"miB28"}},
      {"party line, own id listed", "mi", 103, {10, 20}, {"miB08"}, 10, 0, true,
       {"miB10", "miB11", "miB12", "miB13", "miB14", "miB15", "miB08"}},
      {"party line, not listed", "mi", 103, {50, 7}, {"miB09"}, 10, 0, true, {"miB14", "miB15", "miB09"}},
      {"party line found", "mi", 103, {30}, {"miB13"}, 10, 0, true, {"miB12", "miB13"}},
      {"second party line, own id listed", "mi", 104, {60, 20}, {"miB16"}, 10, 0, false, {"miB22"}},
      {"second party line, empty list", "mi", 104, {}, {"miB16"}, 10, 0, true, {"miB16"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    voice_recorder_t voices([&](const std::string& name, int kind) {
      return c.playable.count(kind == 14 ? "sound " + name : name) != 0;
    });
    battle_holder_t h;
    auto unit = h.make_unit();
    unit->race_id = 20;
    unit->voice_prefix = c.prefix;
    unit->points[0] = c.hp;
    if (c.condition) unit->conditions.add(c.condition);
    EXPECT_EQ(unit->speak(c.situation, c.ids), c.spoke);
    EXPECT_EQ(voices.tried, c.tried);
  }
}

TEST(BattleUnitVoices, RandomSituationsFallBackToTheirBaseVoiceAndTheEndingVoiceHoldsTheEnding) {
  const std::set<std::vector<std::string>> fallbacks = {{"miB00"}, {"miB01", "miB00"}};
  for (int i = 0; i < 8; ++i) {
    voice_recorder_t voices([](const std::string&, int) { return false; });
    battle_holder_t h;
    auto unit = h.make_unit();
    unit->voice_prefix = "mi";
    EXPECT_FALSE(unit->speak(91));
    EXPECT_EQ(fallbacks.count(voices.tried), 1u);
    voices.tried.clear();
    EXPECT_FALSE(unit->speak(97));  // one of 49, 56, 57 and no fallback
    ASSERT_EQ(voices.tried.size(), 1u);
    EXPECT_TRUE(voices.tried[0] == "miB48" || voices.tried[0] == "miB55" || voices.tried[0] == "miB56");
  }
  voice_recorder_t voices;
  battle_holder_t h;
  auto unit = h.make_unit();
  unit->voice_prefix = "mi";
  ending_voice_until() = 0;
  EXPECT_TRUE(unit->speak(5));
  EXPECT_EQ(ending_voice_until(), 0.0);
  EXPECT_TRUE(unit->speak(31));
  EXPECT_GT(ending_voice_until(), GetElapsedTime() + 4.0);
  ending_voice_until() = 0;

  // The random speaker takes the first unit whose voice plays.
  auto silent = h.make_unit();
  std::vector<std::weak_ptr<unit_t>> list = {silent, unit};
  EXPECT_EQ(speak_by_random_unit(list, 5), unit);
  EXPECT_EQ(speech_ids(103, list).size(), 2u);
  EXPECT_TRUE(speech_ids(5, list).empty());
}

// The random voices draw one step of the global generator: with it seeded, the pick is known.
TEST(BattleUnitVoices, RandomPicksFollowTheGlobalGenerator) {
  const Xorshift128 saved = g_Random;
  const struct {
    int situation;
    std::vector<int> voices;  // by the step modulo their count
  } cases[] = {{91, {1, 2}}, {93, {37, 38, 39}}, {96, {47, 48}}, {97, {49, 56, 57}}};
  for (const auto& c : cases) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(::testing::Message() << c.situation << " seed " << seed);
      g_Random = Xorshift128::FromSeedWord(seed);
      Xorshift128 copy = g_Random;
      const int voice = c.voices[copy.Next() % c.voices.size()];
      voice_recorder_t voices;
      battle_holder_t h;
      auto unit = h.make_unit();
      unit->voice_prefix = "mi";
      EXPECT_TRUE(unit->speak(c.situation));
      char name[16];
      std::snprintf(name, sizeof name, "miB%02d", voice - 1);
      EXPECT_EQ(voices.tried, std::vector<std::string>{name});
    }
  }
  g_Random = saved;
}

TEST(BattleUnitNames, TheNameIsTaggedInItsSidesColour) {
  battle_holder_t h;
  auto pc = h.make_unit(1);
  pc->race_id = 987654;  // no btText name: the unit's own
  pc->name = "Mina";
  auto en = h.make_unit(2);
  en->race_id = 987654;
  en->name = "Slime";
  EXPECT_EQ(pc->colored_name(), "[8eabff]Mina[]");
  EXPECT_EQ(en->colored_name(), "[ff8e8e]Slime[]");
}

// An effect that writes down the calls of the setters a charge uses.
class recording_effect_t : public CEffect {
 public:
  recording_effect_t() : CEffect(1, 0.0, 0) {}
  bool Update(double) override { return true; }
  void SetPosition(const D3DXVECTOR3& at) override { position = at; }
  void SetScale(float s) override { scale = s; }
  void SetAlpha(unsigned a) override { alpha = a; }
  int SetFlag(int flag, int value) override {
    emission = flag + value;
    return 0;
  }
  float scale = 1;
  unsigned alpha = 255;
  int emission = -1;
};

TEST(BattleUnitGrants, GrantedEffectsFollowTheUnitAndChargesDimThem) {
  battle_holder_t h;
  auto unit = h.make_unit();
  auto first = std::make_shared<recording_effect_t>();
  auto second = std::make_shared<recording_effect_t>();
  auto weak = std::make_shared<recording_effect_t>();
  EXPECT_EQ(unit->grant_effect(1, nullptr, {}, 0), nullptr);
  EXPECT_EQ(unit->grant_effect(1, first, {0, 1, 0}, 2), nullptr);
  EXPECT_EQ(unit->grant_effect(1, second, {0, 2, 0}, 0), first);  // the replaced one comes back
  EXPECT_EQ(unit->grant_effect(2, weak, {1, 0, 0}, 1), nullptr);
  unit->position = {5, 0, 5};
  step(*unit, 1.0 / 60);
  EXPECT_EQ(second->position, D3DXVECTOR3(5, 2, 5));
  EXPECT_EQ(weak->position, D3DXVECTOR3(6, 0, 5));

  h.frame(1.0);
  h.frame(5.0, false);  // the clock stands: the charges wait
  EXPECT_EQ(first->alpha, 255u);
  h.frame(0.25);
  EXPECT_EQ(first->alpha, 128u);  // the strong charge still acts on the effect it was made for
  EXPECT_FLOAT_EQ(first->scale, 0.6f);
  EXPECT_EQ(first->emission, 0);
  EXPECT_EQ(weak->alpha, 128u);
  EXPECT_FLOAT_EQ(weak->scale, 0.75f);
  EXPECT_EQ(weak->emission, -1);
  EXPECT_TRUE(h.battle->owned.empty());

  // A charge whose effect ended first leaves without touching anything.
  auto gone = std::make_shared<recording_effect_t>();
  unit->grant_effect(3, gone, {}, 2);
  EXPECT_EQ(unit->take_granted_effect(3), gone);
  EXPECT_EQ(unit->take_granted_effect(3), nullptr);
  gone.reset();
  h.frame(0.1);
  EXPECT_TRUE(h.battle->owned.empty());
}

}  // namespace
