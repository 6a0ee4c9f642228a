// The party as scripts see it, run through the script host on the demo's tables: the party
// record object, its members' objects, the BTL_ functions, and the errors of all three.
#include <gtest/gtest.h>

#include <string>

#include "core/text_convert.h"
#include "dungeon/dungeon_state.h"
#include "gamedata/party_script_fixture.h"
#include "gamedata/quest_state.h"

namespace {

// Runs Lua chunks against the live party store and checks the outcome from both sides. Most checks
// are asserts inside a chunk, and ErrorOf answers "" only if all of them held. The C++ lines look
// at what a chunk does not see, such as the dungeon state, owners and the Lua stack. This helper
// is put in front of the chunks that compare lists, because == on two Lua tables compares identity
// and not contents.
constexpr const char* kSame = R"(
  function same(a, b)
    if #a ~= #b then return false end
    for i = 1, #a do if a[i] ~= b[i] then return false end end
    return true
  end
)";

using PartyScriptTest = PartyScriptFixture;

// The steps build on each other. The level is put back to 5 after the experience gain so that the
// later figures start from a known level, and reset_status() refills HP and MP before poison is
// tried. The staff's slots are read before the weapon changes, because the sword that replaces it
// has no holes.
TEST_F(PartyScriptTest, MemberObjects) {
  // Setters answer what really changed: from level 1, set_level(5) answers 4, and a second
  // set_hp(1) answers false. The poison argument is a percentage of the maximum HP, rounded half
  // up, so 50 on a maximum of 101 would take 51; without it the damage here is 1. Stock and
  // equipment trade places: the life stone leaves the stock for slot 2, and changing to the sword
  // puts both the staff and that stone back, one of each.
  ASSERT_EQ(ErrorOf(std::string(kSame) + R"(
    local party = user_data()
    local mina = party:get_player(2)
    assert(mina:get_race() == 2 and not mina:is_exist())
    mina:set_exist(true)
    assert(mina:is_exist() and party:is_exist_player(2))
    mina:set_exist()
    assert(not mina:is_exist())

    -- Levels and experience: set_level answers the change, add_exp nothing.
    assert(mina:get_level() == 1 and mina:set_level(5) == 4 and mina:get_level() == 5 and BTL_GetLevel(2) == 5)
    assert(select('#', mina:add_exp(100000)) == 0 and mina:get_level() > 5)
    mina:set_level(5)
    assert(mina:get_next_exp() == party:get_next_exp(2) and mina:get_next_exp(true) == party:get_next_exp(2, true))
    assert(mina:get_next_exp(true) < mina:get_next_exp())

    -- Figures from the status record.
    assert(mina:get_element() == 2 and mina:get_flag() == 0)
    assert(mina:get_element_offense(9) == 0 and mina:get_element_defense(-1) == 0)
    assert(mina:get_hp() == BTL_GetStatusHp(2) and mina:get_mp() == BTL_GetStatusMp(2))
    assert(mina:get_max_hp() == math.floor(mina:get_max_hp()) and mina:get_max_hp() == mina:get_hp())
    assert(mina:get_attack() > 0 and mina:get_guard() > 0 and mina:get_magic() > mina:get_attack())
    assert(mina:get_shield() > 0)

    -- HP, MP and poison.
    assert(mina:set_hp(1) and mina:get_hp() == 1 and not mina:set_hp(1))
    assert(mina:set_mp(0/0) and mina:get_mp() == 0)
    mina:reset_status()
    assert(mina:get_hp() == mina:get_max_hp() and mina:get_mp() == mina:get_max_mp())
    mina:administer_poison()
    assert(mina:is_poison() and BTL_IsPoison(2))
    mina:reset_status(false)
    assert(mina:is_poison())
    local hp = mina:get_hp()
    assert(mina:set_poison_damage() == 1 and mina:get_hp() == hp - 1)
    assert(mina:set_poison_damage(50) == math.floor(mina:get_max_hp() * 0.5 + 0.5))
    mina:reset_status()
    assert(not mina:is_poison())
    mina:administer_poison()
    mina:reset_bad()
    assert(not mina:is_poison())

    -- Skills: no flags stand for 3.
    assert(#mina:get_master_skill() > 0)
    assert(same(mina:get_master_skill(), mina:get_master_skill(1, 2)) and same(mina:get_master_skill(), mina:get_master_skill(3)))

    -- Equipment: her staff with four holes and two lapis.
    assert(mina:get_weapon() == 0x01000003 and mina:get_lapis_hole_count() == 4)
    assert(same(mina:get_lapis_slots(), {0x03000002, 0x03000003, 0, 0}))
    assert(mina:get_lapis(0) == 0x03000002 and mina:get_lapis(-1) == 0 and mina:get_lapis(4) == 0)
    assert(mina:get_equip_count(0x03000002) == 1 and mina:get_equip_count(0x01000003) == 1)
    assert(not mina:set_lapis(2, 0x03000001))  -- none in stock
    party:add_item_count(0x03000001, 1)
    assert(mina:can_equip(0x03000001) and mina:set_lapis(2, 0x03000001) and mina:get_lapis(2) == 0x03000001)
    assert(party:get_item_count(0x03000001) == 0)
    assert(not party:get_player(1):can_equip(0x01000003))  -- her staff is hers alone
    party:add_item_count(0x01000001, 1)
    assert(mina:set_weapon(0x01000001) and mina:get_weapon() == 0x01000001 and mina:get_lapis_hole_count() == 0)
    assert(party:get_item_count(0x01000003) == 1 and party:get_item_count(0x03000001) == 1)
  )"),
            "");
}

// The record object takes a unit id where a member object speaks for itself, so several checks ask
// both ways and expect the same answer. Unit 1 alone is made present, which is why the default
// member list has one entry while get_players(false) has two.
TEST_F(PartyScriptTest, PartyRecordObject) {
  // Money and stock calls answer the change applied, not the one requested. With 500 in hand,
  // add_money(-600) stops at 0 and answers -500. With 3 potions, set_item_count(50) stops at the
  // limit of 20 and answers 17. NaN counts as 0, so set_money(0/0) answers the loss of the full
  // 99999999. Flags given as separate arguments combine, so (1, 4) lists the same as 5. The count
  // with true includes worn equipment, hence one sword with none in stock.
  ASSERT_EQ(ErrorOf(std::string(kSame) + R"(
    local party = user_data()
    assert(getmetatable(user_data()) == getmetatable(party) and user_data():get_money() == 0)
    party:set_quest(7)
    assert(party:get_quest() == 7 and party:get_encount_ratio() == 1 and party:get_max_money() == 99999999)
    assert(party:set_money(500) == 500 and party:add_money(-600) == -500 and party:get_money() == 0)
    assert(party:is_money_overflow(100000000) and not party:is_money_overflow(99999999))
    assert(party:set_money(2^40) == 99999999 and party:set_money(0/0) == -99999999)
    assert(select('#', party:set_almighty()) == 0)
    party:set_almighty() party:set_almighty()
    assert(party:get_almighty() == 2)
    party:reset_almighty()
    assert(party:get_almighty() == 0)

    -- Members: only party races are recorded.
    assert(party:get_player(77) == nil and party:get_player(0x101) == nil)
    local alto = party:get_player(1)
    assert(getmetatable(alto) == getmetatable(party:get_player(2)) and getmetatable(alto) ~= getmetatable(party))
    assert(party:set_exist_player(1, true) and party:is_exist_player(1) and not party:is_exist_player(2))
    assert(not party:set_exist_player(77, true))
    assert(party:get_next_exp(1) == alto:get_next_exp() and party:get_next_exp(1, true) == alto:get_next_exp(true))
    local existing, all = party:get_players(), party:get_players(false)
    assert(#existing == 1 and existing[1]:get_race() == 1)
    assert(#all == 2 and all[1]:get_race() == 1 and all[2]:get_race() == 2)

    -- Status of one or every recorded unit.
    local mina = party:get_player(2)
    alto:set_hp(1) alto:administer_poison() mina:administer_poison()
    party:reset_status(1, false)
    assert(alto:get_hp() == alto:get_max_hp() and alto:is_poison() and mina:is_poison())
    party:reset_status()
    assert(not alto:is_poison() and not mina:is_poison())
    alto:administer_poison()
    local one = party:set_poison_damage(1)
    alto:reset_status(false)
    local ten = party:set_poison_damage(1, 10)
    assert(one == 1 and ten == math.floor(alto:get_max_hp() * 0.1 + 0.5) and party:set_poison_damage() == 0)
    party:reset_bad()
    assert(not alto:is_poison())

    -- Skills at level 1 and for the party.
    assert(party:is_heal_skill(0x06000002) and not party:is_cure_skill(0x06000002))
    -- The cure names the battle's poison (condition 10), a condition besides the field's bit 0.
    assert(party:is_cure_skill(0x06000004) and party:is_cure_poison_skill(0x06000004))
    assert(party:get_skill_icon(0x06000002) == 2 and party:get_skill_icon(0x06000099) == -1)
    assert(same(party:get_master_skill(), party:get_master_skill(3)) and #party:get_master_skill() > 0)
    assert(party:can_skill(1, 0x06000002) == 1 and party:can_skill(77, 0x06000002) == 0)
    local hp_cost, mp_cost = party:compute_consume_skill(1, 0x06000002)
    assert(hp_cost == 0 and mp_cost == 4)
    assert(select('#', party:compute_consume_skill(77, 0x06000002)) == 0)
    assert(select('#', party:compute_consume_skill(1, 0x06000099)) == 0)
    local mp = alto:get_mp()
    assert(party:consume_skill(1, 0x06000002) and alto:get_mp() == mp - 4)
    alto:set_hp(1)
    assert(party:apply_skill(1, 1, 0x06000002) and alto:get_hp() > 1)

    -- Stock.
    assert(party:add_item_count(0x05000001, 3) == 3 and party:set_item_count(0x05000001, 50) == 17)
    assert(party:get_item_count(0x05000001) == 20 and party:get_item_max_count(0x05000001) == 20)
    assert(party:get_item_max_count(0x05000099) == 0)
    assert(party:is_item_overflow(0x05000001, 1) and not party:is_item_overflow(0x05000001, 0))
    assert(party:is_heal_item(0x05000001) and not party:is_cure_item(0x05000001) and party:is_cure_item(0x05000002))
    assert(party:is_cure_poison_item(0x05000002) and not party:is_cure_poison_item(0x05000001))
    assert(party:get_item_icon(0x05000001) == 5 and party:get_item_icon(0x04000001) == -1)
    assert(party:is_item_collect(0x05000001) and not party:is_item_collect(0x04000001))
    assert(party:get_item_count(0x01000001) == 0 and party:get_item_count(0x01000001, true) == 1)
    assert(same(party:get_items(), party:get_items(0x11F)) and same(party:get_items(1, 4), party:get_items(5)))
    assert(same(party:get_items(0x10000001), {0x01000001, 0x01000002, 0x01000003}))
    assert(party:get_lapis_hole_count(0x01000002) == 2)
    assert(party:can_equip_item(2, 0x01000003) and not party:can_equip_item(1, 0x01000003))
    assert(party:can_item(0x05000001) == 1 and party:can_item(0x04000001) == 0)
    alto:set_hp(1)
    assert(party:apply_item(1, 0x05000001) and alto:get_hp() > 1)
    assert(party:consume_item(0) == false and party:consume_item(0x05000001) and party:get_item_count(0x05000001) == 19)
    assert(party:consume_item(0x04000001) and party:get_item_count(0x04000001) == 0)
  )"),
            "");
}

// The dungeon state is seeded by hand with values that differ from the cleared ones, so the checks
// after each chunk can tell what a transfer cleared from what it left alone.
TEST_F(PartyScriptTest, BtlFunctions) {
  // The chunks award a feat and clear a quest, so the quest state has to be known before they
  // start.
  gamedata::ResetQuestState(true);
  DunState().BoxFlags = {7};
  DunState().DoorFlags = {3};
  DunState().leaderX = 4, DunState().leaderDirection = 2, DunState().ArriveByWarp = 1;
  GlobalTimeSpeed() = 0.5;
  // The whole id counts for the object ranges, not just its low part. Area changes run from
  // 0x20000065 to 0x200000C8, that is 101 to 200 above the base 0x20000000, so 100 and 201 fail,
  // and so does 0x65 without the base. Amounts are first cut to 32 bits and then to the game's own
  // limits: 1e12 becomes 2147483647 and then 99999999, and 1e10 potions become 20. The variable
  // feat is left global so that it can be read after the chunk has ended.
  ASSERT_EQ(ErrorOf(R"(
    -- The dungeon's object ranges.
    assert(BTL_IsAreaChange(0x20000065) and BTL_IsAreaChange(0x200000C8) and not BTL_IsAreaChange(0x200000C9))
    assert(not BTL_IsAreaChange(0x20000064) and not BTL_IsAreaChange(0x21000065) and not BTL_IsAreaChange(0x65))
    assert(BTL_IsExit(0x2000006E) and not BTL_IsExit(0x2000006F) and BTL_IsUpDown(0x2000006F))
    assert(BTL_IsHole(0x20000082) and not BTL_IsHole(0x20000083) and BTL_IsDoor(0x2000012C))
    assert(BTL_IsBox(0x2000012D) and BTL_IsBox(0x20000190) and not BTL_IsBox(0x20000191))
    BTL_ReleaseCache()

    -- Numbers saturate to 32 bits, NaN reads as 0.
    BTL_SetMoney(1e12)
    assert(BTL_GetMoney() == 99999999)
    BTL_SetMoney(0/0)
    assert(BTL_GetMoney() == 0)
    assert(BTL_AddMoney(1e12) == 99999999 and BTL_AddMoney(-1e12) == -99999999)
    assert(BTL_AddItem(0x05000001, 1e10) == 20 and BTL_AddItem(0x05000001, -1/0) == -20)
    assert(BTL_AddItem(0x05000001, 0/0) == 0 and BTL_IsItemOverflow(0x05000001, 1e10))

    -- Feats' help texts; the carry-over and the new game clear the dungeon's state.
    BTL_SetAwardFeat(101)
    feat = BTL_GetAwardFeatComment(102)
    assert(BTL_GetAwardFeatComment(999) == nil)
    _BTL_TransferData(false)
    assert(BTL_IsAwardFeat(101))
  )"),
            "");
  // Scripts receive the text in the multi-byte encoding, so the expected text is converted before
  // the comparison. It belongs to feat 102 although the chunk awarded only 101: the help text does
  // not depend on having earned the feat.
  const std::string feat = WStringToMultiByte(u"薬師\n　傷薬を十個作った\n　調合の腕が上がった\n　");
  EXPECT_EQ(GlobalText("feat"), feat);
  // A transfer with false keeps the box flags and the feats, but it clears the door flags and the
  // leader's place and direction. The cleared direction is -1, not 0. The time speed is left as it
  // was.
  EXPECT_EQ(DunState().BoxFlags, std::vector<std::int32_t>{7});
  EXPECT_TRUE(DunState().DoorFlags.empty());
  EXPECT_EQ(DunState().leaderX, 0);
  EXPECT_EQ(DunState().leaderDirection, -1);
  EXPECT_EQ(DunState().ArriveByWarp, 0);
  EXPECT_EQ(GlobalTimeSpeed(), 0.5);
  // Filled just before the transfer with true, which also drops what the first transfer kept: the
  // box flags and the awarded feat.
  DunState().MoverTable = {{5, 1, 2}};
  ASSERT_EQ(ErrorOf("_BTL_TransferData(true) assert(not BTL_IsAwardFeat(101))"), "");
  EXPECT_TRUE(DunState().BoxFlags.empty());
  EXPECT_TRUE(DunState().MoverTable.empty());
  // The transfer has just emptied the box flags. Without a new entry, the check after BTL_InitData
  // would pass even if that call cleared nothing.
  DunState().BoxFlags = {8};
  ASSERT_EQ(ErrorOf("BTL_SetClearQuest(2) BTL_InitData() assert(not BTL_IsClearQuest(2) and BTL_GetQuestDataCount() == 3)"),
            "");
  EXPECT_TRUE(DunState().BoxFlags.empty());
  // The speed is global and not part of the party store, so the test puts it back itself.
  GlobalTimeSpeed() = 1.0;
}

// Ownership is followed in three stages: the script drops the member, the engine drops the store,
// then the script drops the store. The test watches through weak pointers, since a shared one
// would keep alive the very objects whose end it wants to see.
TEST_F(PartyScriptTest, ObjectsLiveWhileAScriptOrTheEngineHoldsThem) {
  // The names are globals on purpose. Locals would end with the chunk, and nothing in the script
  // would hold the objects any more.
  ASSERT_EQ(ErrorOf("party = user_data() mina = party:get_player(2) mina:set_level(3)"), "");
  // The storage is the lasting record of a unit, and its live member only observes the object
  // handed out, so the object can end while the record stays.
  std::weak_ptr<velmora::unit_storage_t> storage = Store().units().at(2);
  EXPECT_FALSE(storage.lock()->live.expired());
  ASSERT_EQ(ErrorOf("mina = nil"), "");
  // Setting the name to nil only removes a reference. The script's share of the object is released
  // when the collector runs.
  Collect();
  EXPECT_TRUE(storage.lock()->live.expired());
  // The former object is gone, so this level can only come from the storage.
  EXPECT_EQ(Store().find_player(2)->level(), 3);  // its state went back to the storage

  // The engine lets go of the store: the script's handle keeps it, until it is collected too.
  std::weak_ptr<velmora::user_data_t> store = store_;
  store_.reset();
  // Collecting before the check matters: it shows that the global party keeps the store, and not
  // some leftover the collector had yet to reach.
  Collect();
  EXPECT_FALSE(store.expired());
  ASSERT_EQ(ErrorOf("party = nil"), "");
  Collect();
  EXPECT_TRUE(store.expired());
  // The level has now outlived both the member object and the store that recorded it.
  EXPECT_EQ(velmora::get_user_data()->find_player(2)->level(), 3);  // the party came back from its payload
}

TEST_F(PartyScriptTest, NewRecordsAndStoresAreHandedToTheScriptHost) {
  // The fixture's store has to go first, so that the next request makes a new one.
  store_.reset();
  velmora::reset_user_data();
  std::weak_ptr<gamedata::CUserData> made = gamedata::GetUserData();
  EXPECT_FALSE(made.expired());  // the host's state co-owns it
  const int top = lua_gettop(L);
  // The returned pointers are temporaries that end with this statement. The unit outlives them
  // only because the script host took a share when the record was made, and that share lasts until
  // the next collection.
  std::weak_ptr<velmora::unit_data_t> unit = velmora::get_user_data()->find_or_create_player(1);
  // The handover must leave the Lua stack as it was, or values would pile up on the host's state
  // with each new record.
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_FALSE(unit.expired());
  Collect();
  EXPECT_TRUE(unit.expired());
  EXPECT_TRUE(made.expired());
}

TEST_F(PartyScriptTest, CastsKeepOwnershipAndRefuseOtherClasses) {
  // Both objects are held through their common base, so the casts have to go by the object's real
  // class.
  std::shared_ptr<velmora::lua::full_userdata_t> unit = Store().find_or_create_player(2);
  std::shared_ptr<velmora::lua::full_userdata_t> store = store_;
  EXPECT_EQ(velmora::lua::cast_user_data(unit), nullptr);
  EXPECT_EQ(velmora::lua::cast_unit_data(store), nullptr);
  // The count is taken before the cast so that the new owner shows as exactly one more: 2 would
  // become 3. The result therefore shares ownership with the original pointer and can keep the
  // object alive by itself.
  const long owners = unit.use_count();
  std::shared_ptr<velmora::unit_data_t> member = velmora::lua::cast_unit_data(unit);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->id(), 2u);
  EXPECT_EQ(unit.use_count(), owners + 1);
  EXPECT_EQ(velmora::lua::cast_user_data(store), store_);
}

// Builds the message of the BTL_ functions. For BTL_GetMoney(1) it is "t:1: error in function
// 'BTL_GetMoney'. bad argument #1 ([no object] expected, got number)". The "t:1:" in front is the
// chunk name and line, so it fits one-line chunks only. "[no object]" is what is expected where an
// argument is one too many.
std::string ArgumentError(const char* function, int n, const char* given, const char* expected) {
  return std::string("t:1: error in function '") + function + "'. bad argument #" + std::to_string(n) + " (" +
         expected + " expected, got " + given + ")";
}

// Three kinds of message are told apart. BTL_ functions refuse surplus arguments as well as wrong
// ones, and report an omitted argument as "no value" but an explicit nil as "nil". A bad receiver
// gives a message without a chunk position. A method's own arguments use Lua's standard wording
// and are numbered without the receiver, so the count in add_item_count is #2. The odd spellings
// are part of the expected text and must match exactly.
TEST_F(PartyScriptTest, ArgumentErrors) {
  const struct {
    const char* code;
    std::string message;
  } cases[] = {
      {"BTL_AddItem('x', 1)", ArgumentError("BTL_AddItem", 1, "string", "number")},
      {"BTL_AddItem(0x05000001)", ArgumentError("BTL_AddItem", 2, "no value", "number")},
      {"BTL_AddItem(0x05000001, 1, 2)", ArgumentError("BTL_AddItem", 3, "number", "[no object]")},
      {"BTL_GetMoney(1)", ArgumentError("BTL_GetMoney", 1, "number", "[no object]")},
      {"BTL_SetMoney(nil)", ArgumentError("BTL_SetMoney", 1, "nil", "number")},
      {"_BTL_TransferData(1)", ArgumentError("_BTL_TransferData", 1, "number", "boolean")},
      {"BTL_SetQuestScript({})", ArgumentError("BTL_SetQuestScript", 1, "table", "string")},
      {"BTL_ApplySkill(1, 2)", ArgumentError("BTL_ApplySkill", 3, "no value", "number")},
      {"BTL_IsAreaChange(true)", ArgumentError("BTL_IsAreaChange", 1, "boolean", "number")},
      {"BTL_ReleaseCache(0)", ArgumentError("BTL_ReleaseCache", 1, "number", "[no object]")},
      {"BTL_GetAwardFeatComment()", ArgumentError("BTL_GetAwardFeatComment", 1, "no value", "number")},
      {"BTL_GetHuntCount('x')", ArgumentError("BTL_GetHuntCount", 1, "string", "number")},
      {"_BTL_AddLots(1, user_data())", ArgumentError("_BTL_AddLots", 2, "[undefined]", "number")},
      // Methods: the receiver first, then their own arguments.
      {"user_data().get_money()", "no obejct. no augument."},
      {"user_data().get_money({})", "no obejct. no shared_ptr"},
      {"local p = user_data() p.get_money(p:get_player(1))",
       "no obejct. type mismatch. velmora::user_data_t != velmora::unit_data_t"},
      {"local p = user_data() p:get_player(1).get_level(p)",
       "no obejct. type mismatch. velmora::unit_data_t != velmora::user_data_t"},
      {"user_data():get_player('x')", "t:1: bad argument #1 to 'get_player' (number expected, got string)"},
      {"user_data():get_player(1):set_level()", "t:1: bad argument #1 to 'set_level' (number expected, got no value)"},
      {"user_data():set_lapis(1)", "t:1: attempt to call method 'set_lapis' (a nil value)"},
      {"user_data():add_item_count(0x05000001, {})", "t:1: bad argument #2 to 'add_item_count' (number expected, got table)"},
      {"user_data():get_items(1, 'x')", "t:1: bad argument #2 to 'get_items' (number expected, got string)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.code), c.message) << c.code;
  // Some cases name this potion with a valid count and fail only on a later argument, so a stock
  // of 0 shows that the arguments are checked before anything is added.
  EXPECT_EQ(Store().GetItemCount(0x05000001, false), 0);  // nothing was changed
}

}  // namespace
