// The store's sections as the pending payload and the save carry them: what a reader makes
// of partial, damaged or out-of-range sections.
#include <gtest/gtest.h>

#include "core/value/binary_value_parse.h"
#include "gamedata/party_fixture.h"

namespace {

using namespace velmora;
using binary_value::writer_t;

class PartySections : public PartyFixture {
 protected:
  // Reads a document written by `write` into the live store.
  template <class F>
  void Read(F write) {
    writer_t w;
    write(w);
    bytes_ = w.finish();
    binary_value::document_t root;
    binary_value::parse(root, bytes_);
    Store().read_sections(root);
  }
  std::vector<std::uint8_t> bytes_;
};

TEST_F(PartySections, PartialAndOddSectionsKeepWhatTheyLackAsItWas) {
  Read([](writer_t& w) {
    {
      writer_t item = w.begin_member_array("item");
      {
        writer_t counts = item.begin_array();
        for (std::int32_t v : {0x05000001, 3, 0, 7}) counts.write_int(v);
      }
      writer_t collected = item.begin_array();
      collected.write_int(0x01000002);
    }
    writer_t general = w.begin_member_array("general");
    general.write_int(500);
    general.write_int(2);
  });
  EXPECT_EQ(Store().GetItemCount(kPotion, false), 3);
  EXPECT_TRUE(Store().IsItemCollect(kPotion));
  EXPECT_FALSE(Store().IsItemCollect(0));
  EXPECT_EQ(Store().GetItemCount(kLongSword, false), 0);
  EXPECT_TRUE(Store().IsItemCollect(kLongSword));
  EXPECT_EQ(Store().GetMoney(), 500);
  EXPECT_EQ(Store().GetQuest(), 2);
  EXPECT_EQ(Store().GetAlmighty(), 0);

  Read([](writer_t& w) {
    writer_t general = w.begin_member_array("general");
    general.write_int(-5);
    general.write_int(-1);
    general.write_bool(true);
  });
  EXPECT_EQ(Store().GetMoney(), 0);
  EXPECT_EQ(Store().GetAlmighty(), 1);
}

TEST_F(PartySections, RecordsCarryTheLevelCapAndAMemberComesBackWithinRange) {
  Store().records().max_enemy_rows = 5;
  set_level_cap(40);
  writer_t saved;
  Store().write_sections(saved);
  std::vector<std::uint8_t> bytes = saved.finish();
  reset_user_data();
  EXPECT_EQ(get_level_cap(), 99);
  store_ = get_user_data();
  binary_value::document_t root;
  binary_value::parse(root, bytes);
  Store().read_sections(root);
  EXPECT_EQ(get_level_cap(), 40);
  EXPECT_EQ(Store().records().max_enemy_rows, 5);

  // A member saved at level 150 with a weapon and more slots than it has holes.
  Read([](writer_t& w) {
    writer_t units = w.begin_member_array("unit");
    units.write_int(1);
    writer_t member;
    member.write_string("exist");
    member.write_bool(true);
    member.write_string("lv");
    member.write_int(150);
    member.write_string("weapon");
    member.write_int(static_cast<std::int32_t>(kLongSword));
    {
      writer_t lapis = member.begin_member_array("lapis");
      for (std::uint32_t id : {kLifeStone, 0u, kGuardStone}) lapis.write_int(static_cast<std::int32_t>(id));
    }
    const std::vector<std::uint8_t> form = member.finish();
    units.write_binary(form.data(), form.size());
    units.write_int(2);  // an unpaired id is ignored
  });
  auto alto = Store().find_player(1);
  ASSERT_NE(alto, nullptr);
  EXPECT_EQ(alto->level(), 99);
  EXPECT_EQ(alto->exp(), get_exp_for_level(99));
  EXPECT_EQ(alto->weapon(), kLongSword);
  // The long sword has two holes: the lapis of the third slot went back to the stock.
  EXPECT_EQ(alto->lapis(), (lapis_list_t{kLifeStone, 0}));
  EXPECT_TRUE(Store().IsItemCollect(kGuardStone));
  EXPECT_EQ(Store().GetItemCount(kGuardStone, false), 1);
  EXPECT_EQ(Store().find_player(2), nullptr);
  EXPECT_EQ(Store().GetPlayerNum(), 1);
}

}  // namespace
