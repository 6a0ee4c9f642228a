// A battle over the demo's tables: group files written into the program folder as value
// trees, every random source of the battle seeded, the process stack and the battle's hooks
// emptied afterwards.
#pragma once

#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "battle/action/resolution.h"
#include "battle/action_engine.h"
#include "battle/battle_system.h"
#include "battle/enemy/think_random.h"
#include "battle/result/rewards.h"
#include "battle/unit/unit.h"
#include "core/random.h"
#include "core/process.h"
#include "core/value/binary_value_writer.h"
#include "gamedata/party_fixture.h"

// A value of a group file: integer, float, bool, text or array.
struct GroupValue {
  GroupValue(int v) : value(v) {}
  GroupValue(double v) : value(static_cast<float>(v)) {}
  GroupValue(bool v) : value(v) {}
  GroupValue(const char* v) : value(std::string(v)) {}
  std::variant<int, float, bool, std::string, std::vector<GroupValue>> value;

  void write(binary_value::writer_t& w) const {
    if (auto* i = std::get_if<int>(&value)) w.write_int(*i);
    if (auto* f = std::get_if<float>(&value)) w.write_float(*f);
    if (auto* b = std::get_if<bool>(&value)) w.write_bool(*b);
    if (auto* s = std::get_if<std::string>(&value)) w.write_string(s->c_str());
    if (auto* a = std::get_if<std::vector<GroupValue>>(&value)) {
      binary_value::writer_t child = w.begin_array();
      for (const GroupValue& v : *a) v.write(child);
    }
  }
};

template <class... T>
GroupValue A(T... items) {
  GroupValue v(0);
  v.value = std::vector<GroupValue>{GroupValue(items)...};
  return v;
}

class BattleFixture : public PartyFixture {
 protected:
  void SetUp() override {
    PartyFixture::SetUp();
    SeedBattleRandomness(1);
  }
  // Every random source of a battle from one word: the program's generator and the
  // engines of actions, dear rises, enemy thinking, aiming and rewards (each kept for the
  // whole process, so a test that ran before would otherwise leave them anywhere).
  static void SeedBattleRandomness(std::uint32_t word) {
    SeedRandomNumbers(word);
    velmora::battle::action_engine().seed(word);
    velmora::battle::dear_engine().seed(word + 1);
    velmora::battle::think_engine_a().seed(word + 2);
    velmora::battle::think_engine_b().seed(word + 3);
    velmora::battle::drop_engine().seed(word + 4);
    velmora::battle::special_item_engine().seed(word + 5);
    velmora::battle::aim_generator() = Xorshift128::FromSeedWord(word + 6);
    velmora::battle::last_hit_units().clear();
    velmora::battle::ending_voice_until() = 0;  // the frame clock starts again at 0
  }
  void TearDown() override {
    UnwindProcessStack();
    PartyFixture::TearDown();
  }

  // data/btG%05d.dat with an array root holding the entries.
  void PutGroup(int group, std::initializer_list<GroupValue> entries) const {
    binary_value::writer_t w;
    w.write_type(8);
    for (const GroupValue& e : entries) e.write(w);
    const std::vector<std::uint8_t> bytes = w.finish();
    char name[32];
    std::snprintf(name, sizeof name, "data/btG%05d.dat", group);
    Put(name, std::string(bytes.begin(), bytes.end()));
  }

  static velmora::battle::system_t* Battle() { return velmora::battle::find_battle(); }
  static std::vector<std::shared_ptr<velmora::battle::unit_t>> Enemies() {
    std::vector<std::shared_ptr<velmora::battle::unit_t>> list;
    for (const auto& u : Battle()->units()->units())
      if (u->group != 1) list.push_back(u);
    return list;
  }
};
