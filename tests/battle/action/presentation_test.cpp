// The timelines an action's presentation lays out: for sample skills, every queue's jobs with
// their moments (the actor's own queue and the free queues M, V, N, K, F, G, B) written out
// and compared with golden files; and the hit and outcome displays run on a test battle.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../phase/phase_test_battle.h"
#include "battle_texts.h"
#include "battle/action/hit_display.h"
#include "battle/action/presentation.h"
#include "battle/move/move_job.h"
#include "battle/presentation/presentation_jobs.h"
#include "battle/unit/departure.h"
#include "battle/unit/job_kinds.h"
#include "battle/unit/motion_set.h"
#include "gamedata/bt_text.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using velmora::battle::testing::bare_unit_t;
using velmora::battle::testing::battle_holder_t;
using response_t = action_t::response_t;

std::string Demangled(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : type.name();
  std::free(name);
  if (text.find("lambda") != std::string::npos) return "lambda";
  // The last name of the path, without its namespaces or template arguments.
  if (const std::size_t angle = text.find('<'); angle != std::string::npos) text.resize(angle);
  if (const std::size_t colon = text.rfind("::"); colon != std::string::npos) text = text.substr(colon + 2);
  return text;
}

std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

std::string Point(const D3DXVECTOR3& p) { return "(" + Fixed(p.x) + "," + Fixed(p.y) + "," + Fixed(p.z) + ")"; }

// One job as a line of the dump.
std::string Describe(const job::job_t& j) {
  if (auto* w = dynamic_cast<const job::static_time_wait_t*>(&j)) return "at " + Fixed(w->deadline);
  if (auto* w = dynamic_cast<const job::time_wait_t*>(&j)) return "wait " + Fixed(w->seconds);
  if (auto* c = dynamic_cast<const job::camera_t*>(&j))
    return "camera " + Demangled(c->placement.target_type()) + " speed " + Fixed(c->speed);
  if (auto* c = dynamic_cast<const job::callback_t*>(&j)) return "callback " + Demangled(c->function.target_type());
  if (auto* l = dynamic_cast<const job::log_t*>(&j)) return std::string("log \"") + l->text.c_str() + "\"";
  if (auto* v = dynamic_cast<const job::voice_t*>(&j))
    return "voice " + std::to_string(v->code) + (v->units ? " list " + std::to_string(v->units->size()) : "");
  if (auto* r = dynamic_cast<const job::requital_t*>(&j))
    return "requital " + std::to_string(r->code) + " number " + std::to_string(r->number);
  if (auto* s = dynamic_cast<const job::sound_t*>(&j))
    return std::string("sound ") + s->name.c_str() + " positional " + std::to_string(s->positional);
  if (auto* a = dynamic_cast<const job::anime_t*>(&j))
    return "motion " + a->name + " loop " + std::to_string(a->loop) + " start " + Fixed(a->start);
  if (auto* t = dynamic_cast<const job::tremble_t*>(&j)) return "tremble " + Fixed(t->duration) + " " + Point(t->displacement);
  if (auto* m = dynamic_cast<const job::straight_move_t*>(&j))
    return "straight " + Fixed(m->param.duration) + " to " + Point(m->param.end) + " curve " +
           std::to_string(m->param.curve.kind);
  if (auto* m = dynamic_cast<const job::horizontal_move_t*>(&j))
    return "horizontal " + Fixed(m->param.duration) + " to " + Point(m->param.end);
  if (auto* m = dynamic_cast<const job::parabola_move_t*>(&j))
    return "jump " + Fixed(m->param.duration) + " height " + Fixed(m->param.height) + " landing " +
           Fixed(m->param.end_height);
  if (dynamic_cast<const job::move_wait_t*>(&j)) return "move wait";
  if (auto* b = dynamic_cast<const job::burial_outfit_t*>(&j)) return "outfit dead " + std::to_string(b->dead);
  if (auto* d = dynamic_cast<const job::update_dear_t*>(&j)) return "dear " + std::to_string(d->value);
  if (auto* k = dynamic_cast<const job::show_kill_t*>(&j)) return "kills " + std::to_string(k->count);
  if (auto* r = dynamic_cast<const job::retreat_t*>(&j)) return "retreat " + std::to_string(r->kind);
  return Demangled(typeid(j));
}

void DumpQueue(std::ostringstream& out, const char* name, const job::static_queue_t& queue) {
  out << "  " << name << ":\n";
  if (const auto current = queue.current.lock()) out << "    " << Describe(*current) << "\n";
  for (const auto& j : queue.pending) out << "    " << Describe(*j) << "\n";
}

// Every queue the actions filled, the actors' own queues and the other units' queues last.
std::string Dump(const std::vector<action_timeline_t>& timelines, const std::vector<std::shared_ptr<unit_t>>& others) {
  std::ostringstream out;
  for (std::size_t i = 0; i < timelines.size(); ++i) {
    const auto actor = timelines[i].actor.lock();
    out << "action " << i << " actor " << (actor ? actor->name : "gone") << "\n";
    for (const auto& [letter, queue] : timelines[i].queues) {
      const char name[2] = {letter, 0};
      if (queue) DumpQueue(out, name, *queue);
    }
  }
  for (const auto& unit : others) {
    out << "unit " << unit->name << "\n";
    DumpQueue(out, "own", unit->jobs);
  }
  return out.str();
}

void CompareWithGolden(const std::string& dump, const std::string& name) {
  const std::string path = std::string(VOSTREL_SOURCE_DIR) + "/tests/battle/action/golden/" + name + ".txt";
  if (const char* update = std::getenv("VOSTREL_UPDATE_GOLDEN"); update && *update == '1') {
    std::ofstream(path, std::ios::binary) << dump;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path << "; the dump:\n" << dump;
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(dump, golden.str());
}

// The battle texts the displays log, with markers of their values.
void WriteDisplayTexts() {
  WriteBattleTexts({{"53", "%s: %s aims at %d/%d"}, {"59", "%s uses %s"}, {"61", "dear %d"},
                    {"69", "%s knocked to %d/%d"}, {"70", "%s takes %d"}, {"71", "%s takes %d, %s is down"},
                    {"72", "%s takes %d, %s is defeated"}, {"77", "%s is missed"}, {"82", "%s defeated"}});
}

std::vector<std::string> LogLines(const log_drawer_t& log) {
  std::vector<std::string> lines;
  for (auto it = log.line_list.rbegin(); it != log.line_list.rend(); ++it) lines.push_back(it->c_str());
  return lines;
}

class ActionPresentation : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteDisplayTexts();
    // Enemy columns 1 to 4 and party columns down to -3, over six rows.
    h.battle->grid_manager.extent[side_enemy] = {1, 0, 4, 5};
    h.battle->grid_manager.extent[side_party] = {-3, 0, -1, 5};
  }
  void TearDown() override { clear_bt_text(); }

  std::shared_ptr<bare_unit_t> Unit(const char* name, int side, grid_t cell, float hp = 50) {
    auto unit = h.add_unit(side, {cell.x, cell.y, cell.x, cell.y}, hp);
    unit->name = name;
    unit->display_box = unit->cell_box;
    unit->info.height = 2.0f;
    unit->info.scale = 1.0f;
    unit->info.extent = 0.5f;
    unit->info.stand_off = 1.5f;
    unit->info.duration1 = 0.4f;  // approach
    unit->info.duration2 = 0.3f;  // return
    unit->info.preeffect = 100;
    unit->voice_prefix = "v01";
    unit->position = unit->display_position();
    return unit;
  }
  action_t Action(const std::shared_ptr<unit_t>& actor, grid_t cell, std::uint32_t flags,
                  const skin::motion_info_t* motion, const std::vector<std::shared_ptr<unit_t>>& targets,
                  bool commanded = true) {
    skill_row_t row{};
    row.id = 0x6000050;
    row.flags_b = flags;
    row.area = 0x11000001;
    row.preeffect = -1;
    if (motion) std::snprintf(row.motion, sizeof row.motion, "%s", "attack");
    action_t action(actor, D3DXVECTOR3(0, 0, 0), row, 7, cell, true, false, commanded, {0.0f, 0.0f}, nullptr);
    action.skill_motion = motion;
    action.target.cells = {cell};
    action.grid_extent = {1, 0, 4, 5};
    action.outcome = std::make_shared<action_t::responses_t>(targets);
    return action;
  }
  static void Damage(response_t& r, int amount, bool fell = false) {
    r.flags |= response_t::kConnects | response_t::kDamageRow | response_t::kDamageDealt;
    r.amount = amount;
    r.hp_after = r.hp_before - static_cast<float>(amount);
    if (fell) r.flags |= response_t::kFell;
  }

  battle_holder_t h;
};

// A party unit runs to an enemy with a motion of two hits, numbers per hit, sounds, voices,
// a quake, two effect entries, a lunge, a tremble and a cue; the enemy falls at the last hit.
TEST_F(ActionPresentation, ARunningStrikeWithAFullMotion) {
  skin::motion_info_t motion;
  motion.length = 1.0;
  motion.hit_times = {0.4, 0.6};
  motion.value_2 = 0.2;
  motion.sounds.emplace(0.1, basic_string_t<char>("sw01"));
  motion.voices.emplace(0.05, 100);
  motion.voices.emplace(0.3, 102);
  motion.pairs.emplace(0.5, std::make_pair(0.25, 0.3f));
  motion.effect_entries.emplace(0.3, nullptr);
  motion.effect_entries.emplace(0.6, nullptr);
  motion.cues.emplace(0.35, skin::motion_cue_t{basic_string_t<char>("slash"), 0.0, false});
  motion.range_a = std::make_unique<std::pair<double, double>>(0.2, 0.1);
  motion.range_b = std::make_unique<skin::motion_info_t::range_b_t>(skin::motion_info_t::range_b_t{0.5, 0.2, 0.1f});
  auto ari = Unit("ari", 1, {-1, 1});
  auto slime = Unit("slime", 2, {1, 1});
  std::vector<action_t> actions{Action(ari, {1, 1}, 0x20 | 0x2000, &motion, {slime})};
  Damage(actions[0].outcome->responses[0], 100, true);
  std::vector<action_timeline_t> timelines;
  present_actions(actions, *h.battle, 1, false, 1, &timelines);
  ASSERT_EQ(timelines.size(), 1u);
  CompareWithGolden(Dump(timelines, {ari, slime}), "presentation_running_strike");
}

// An enemy blow without a skill motion: no camera step of its own, one hit display of 0.5 s
// at S + P and the outcome display after it; the party unit it hits is knocked back (its
// line waits for the damage line) and a second party unit is knocked back early.
TEST_F(ActionPresentation, ABlowWithoutAMotionAndItsKnockBacks) {
  auto ari = Unit("ari", 1, {-1, 1});
  auto mina = Unit("mina", 1, {-1, 2});
  auto golem = Unit("golem", 2, {1, 1});
  std::vector<action_t> actions{Action(golem, {-1, 1}, 0, nullptr, {ari, mina})};
  action_t::responses_t& outcome = *actions[0].outcome;
  Damage(outcome.responses[0], 30);
  outcome.responses[0].cell_after = {-2, 1};
  Damage(outcome.responses[1], 12);
  outcome.responses[1].cell_after = {-3, 2};
  outcome.responses[1].flags |= response_t::kStrongKnockBack;
  outcome.chain_step = 2;
  outcome.dear_after = 40;
  outcome.kill_count_after = 3;
  std::vector<action_timeline_t> timelines;
  present_actions(actions, *h.battle, 2, false, 1, &timelines);
  ASSERT_EQ(timelines.size(), 1u);
  CompareWithGolden(Dump(timelines, {golem, ari, mina}), "presentation_blow_knock_back");
  // The early slide took the record's cell after away from the knock-back display.
  EXPECT_EQ(outcome.responses[1].cell_after.x, kUnsetField);
  EXPECT_EQ(mina->display_box.x0, -3);
}

// A party unit steps forward; the first effect entry comes before 0.2 s, so the camera
// frames the points (no re-frame). The action is not commanded and the outcome shifts the
// columns: the other party unit walks to its new place and the next action waits for it.
TEST_F(ActionPresentation, AStepForwardWithAColumnShiftDelaysTheNextAction) {
  skin::motion_info_t motion;
  motion.length = 0.8;
  motion.hit_times = {0.3};
  motion.value_2 = 0.7;  // the walk after the shift ends 0.1 s after it
  motion.effect_entries.emplace(0.1, nullptr);
  auto ari = Unit("ari", 1, {-1, 1});
  auto mina = Unit("mina", 1, {-1, 3});
  auto slime = Unit("slime", 2, {1, 1});
  auto bat = Unit("bat", 2, {2, 3});
  std::vector<action_t> actions{Action(ari, {1, 1}, 0x800, &motion, {slime}, false),
                                Action(bat, {-1, 3}, 0, nullptr, {mina})};
  Damage(actions[0].outcome->responses[0], 10);
  actions[0].outcome->column_shift = 1;
  actions[0].outcome->party_positions = std::make_shared<action_t::party_positions_t>();
  (*actions[0].outcome->party_positions)[mina] = mina->position + D3DXVECTOR3(12.0f, 0, 0);
  Damage(actions[1].outcome->responses[0], 5);
  std::vector<action_timeline_t> timelines;
  present_actions(actions, *h.battle, 1, false, 1, &timelines);
  ASSERT_EQ(timelines.size(), 2u);
  CompareWithGolden(Dump(timelines, {ari, mina, bat}), "presentation_step_forward_shift");
}

// The displays run on the test battle: a three-hit skill with numbers per hit pops 33, 33
// and 34 and logs the fall once; without flag 0x2000 it pops 100 once in the outcome
// display; a miss shows the miss line once; knock-back lines follow the damage lines.
TEST_F(ActionPresentation, TheHitDisplaysSplitNumbersAndOrderTheLines) {
  auto ari = Unit("ari", 1, {-1, 1});
  auto slime = Unit("slime", 2, {1, 1});
  auto frog = Unit("frog", 2, {1, 2});
  struct Case {
    const char* name;
    bool per_hit;
    bool miss;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"per hit", true, false, {"pop 110 33", "pop 110 33", "pop 110 34"}},
      {"whole", false, false, {"pop 110 100"}},
      {"miss", false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.battle->calls.clear();
    h.battle->log_lines.line_list.clear();
    auto outcome = std::make_shared<action_t::responses_t>(std::vector<std::shared_ptr<unit_t>>{slime, frog});
    outcome->miss = c.miss;
    if (!c.miss) Damage(outcome->responses[0], 100, true);
    outcome->responses[1].cell_after = {2, 2};
    auto pending = std::make_shared<std::vector<std::string>>();
    knock_back_display_t{h.battle, outcome, 1, pending}(ari);
    EXPECT_TRUE(LogLines(h.battle->log_lines).empty());
    for (int left = 3; left >= 1; --left) {
      action_t::reaction_proc_t hit;
      hit.host = h.battle;
      hit.outcome = outcome;
      hit.hit_effect = 100;
      hit.party_actor = true;
      hit.per_hit = c.per_hit;
      hit.left = left;
      hit(ari);
    }
    outcome_display_t shown;
    shown.host = h.battle;
    shown.outcome = outcome;
    shown.party_actor = true;
    shown.per_hit = c.per_hit;
    shown.pending = pending;
    shown(ari);
    std::vector<std::string> pops;
    for (const std::string& call : h.battle->calls)
      if (call.rfind("pop ", 0) == 0) pops.push_back(call);
    EXPECT_EQ(pops, c.calls);
    const std::vector<std::string> lines = LogLines(h.battle->log_lines);
    // The knock-back line comes last, after the damage and fall lines; the fall is logged once.
    std::vector<std::string> expected;
    if (c.miss) {
      expected = {"[ff8e8e]slime[] is missed", "[ff8e8e]frog[] is missed"};
    } else if (c.per_hit) {
      expected = {"[ff8e8e]slime[] takes 33", "[ff8e8e]slime[] takes 33",
                  "[ff8e8e]slime[] takes 34, [ff8e8e]slime[] is defeated"};
    } else {
      expected = {"[ff8e8e]slime[] takes 100, [ff8e8e]slime[] is defeated"};
    }
    expected.push_back("[ff8e8e]frog[] knocked to 2/3");
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(pending->empty());
  }
}

}  // namespace
