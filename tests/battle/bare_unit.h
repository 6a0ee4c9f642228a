// A battle unit without a party member or an enemy race behind it: the tests set its values
// and rows directly. It is not entered; a test that needs it advanced or listed enters it.
#pragma once

#include <memory>
#include <string>

#include "battle/bare_unit.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/unit.h"
#include "framework/core.h"
#include "gamedata/bt_tables.h"

namespace velmora::battle::testing {

class bare_unit_t : public unit_t {
 public:
  explicit bare_unit_t(core_t* battle = nullptr, int group = 1)
      : unit_t(battle, dynamic_cast<phase_host_t*>(battle), {0, 0}, race_row_t{}, unit_row_t{}, 1, group,
               std::uint8_t{0}) {
    points[0] = max_points[0] = 1;
  }
  const float* equip_bonuses() const override { return bonuses; }
  void attack_skill(skill_row_t& out) const override {
    const std::int32_t generic = (info.flags & 0x4u) ? 0x6100001 : 0x6100000;
    const skill_row_t* row = find_skill_row(generic);
    out = row ? *row : skill_row_t{};
    out.id = generic;
  }
  std::string attack_description() const override { return {}; }
  void reset_idle() override { set_idle_variant(true); }
  bool enter(const std::shared_ptr<unit_t>& self) override { return load_skin(self); }
  void flush_result() override {
    if (!record_pending) return;
    record_pending = false;
    ++results_flushed;
    if (system) system->record_defeat(*this);
  }

  float bonuses[8] = {};
  bool record_pending = false;
  int results_flushed = 0;
};

}  // namespace velmora::battle::testing
