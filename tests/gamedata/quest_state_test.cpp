// Quest and feat progress: parameters, feats in file order, the quest script name, the
// save section with its truncations, and the lottery.
#include <gtest/gtest.h>

#include <cstdint>

#include "gamedata/dun_tables.h"
#include "gamedata/party_fixture.h"
#include "gamedata/quest_state.h"

namespace {

using namespace gamedata;
using bytes_t = std::vector<std::uint8_t>;

// Quest state and lots are reached through free functions, so they outlive a single test. Clearing
// them at both ends keeps one test's progress out of the next.
class QuestProgress : public PartyFixture {
 protected:
  void SetUp() override {
    PartyFixture::SetUp();
    empty_dun_tables();
    InitData();
    InitLots();
  }
  void TearDown() override {
    InitData();
    InitLots();
    empty_dun_tables();
    PartyFixture::TearDown();
  }
};

TEST_F(QuestProgress, ParametersFeatsAndScriptNames) {
  // Writing past the end grows the list with zeros: index 5 on an empty list gives six entries. A
  // negative index is refused, and reading outside the list, below it or one past its last entry,
  // yields 0.
  EXPECT_TRUE(SetQuestParam(5, 9));
  EXPECT_EQ(QuestState().params, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 9}));
  EXPECT_FALSE(SetQuestParam(-1, 4));
  EXPECT_EQ(GetQuestParam(-1), 0);
  EXPECT_EQ(GetQuestParam(6), 0);

  // Feats are kept in the order of the feat table, not of the awards, and a feat awarded twice is
  // held once.
  for (std::int32_t feat : {103, 101, 102, 102}) AwardFeat(feat);  // file order 101, 102, 103
  EXPECT_EQ(QuestState().feats, (std::vector<std::int32_t>{101, 102, 103}));
  // An id the table lacks is only logged; the list checked after the revokes shows that it was not
  // added. Revoking a feat that is no longer held does nothing.
  AwardFeat(555);
  EXPECT_NE(LogText().find("error. invalid feat-id 555"), std::string::npos);
  RevokeFeat(102);
  RevokeFeat(102);
  EXPECT_EQ(QuestState().feats, (std::vector<std::int32_t>{101, 103}));

  SetClearQuest(2);
  SetClearQuest(2);
  EXPECT_EQ(QuestState().cleared, (std::vector<std::int32_t>{2}));

  // The script field is 32 bytes with its terminator, so 31 characters are the longest name that
  // fits and these 32 are one too many.
  const std::string tooLong(32, 'a');  // outlives the table that points into it
  struct Case {
    const char* name;
    bool taken;
  } cases[] = {{"quest001", true}, {"town_board", true}, {"..\\system", false}, {"a b", false},
               {"", true},         {"1abc", false},     {tooLong.c_str(), false}};
  for (const Case& c : cases) {
    // Setting a known name first shows that a refused name leaves the old script in place, while
    // the accepted empty name really replaces it.
    SetQuestScript("before");
    EXPECT_EQ(SetQuestScript(c.name), c.taken) << c.name;
    EXPECT_STREQ(QuestState().script, c.taken ? c.name : "before") << c.name;
  }
  // With false the reset clears parameters, cleared quests and script but keeps the feats, here
  // 101 and 103; with true the feats go too.
  ResetQuestState(false);
  EXPECT_TRUE(QuestState().params.empty());
  EXPECT_TRUE(QuestState().cleared.empty());
  EXPECT_STREQ(QuestState().script, "");
  EXPECT_EQ(QuestState().feats.size(), 2u);
  ResetQuestState(true);
  EXPECT_TRUE(QuestState().feats.empty());
}

TEST_F(QuestProgress, TheSaveSectionRoundTripsAndRefusesTruncations) {
  SetClearQuest(2);
  SetClearQuest(1);
  SetQuestParam(2, -7);
  SetQuestScript("quest002");
  AwardFeat(103);
  bytes_t saved;
  SaveQuestState(saved);
  // In order: the version word; a count and two cleared quests; a count and three parameters (0,
  // 0, -7); a size word and 32 script bytes; a count and one feat. The parts start at 0, 4, 16, 32
  // and 68, which the offsets further down rely on.
  ASSERT_EQ(saved.size(), 4u + 12u + 16u + 36u + 8u);
  const quest_state_t before = QuestState();
  InitData();
  // A successful load returns the position just past the last byte it read; a refused one returns
  // null.
  ASSERT_EQ(LoadQuestState(saved.data(), saved.data() + saved.size()), saved.data() + saved.size());
  EXPECT_EQ(QuestState().cleared, before.cleared);
  EXPECT_EQ(QuestState().params, before.params);
  EXPECT_EQ(std::memcmp(QuestState().script, before.script, 32), 0);
  EXPECT_EQ(QuestState().feats, before.feats);

  // Every cut short of the whole section is refused and changes nothing.
  InitData();
  // Quest 9 is not in the saved section, which holds 1 and 2, so a load that failed after storing
  // some of its data would show here.
  SetClearQuest(9);
  for (std::size_t n = 0; n < saved.size(); ++n) {
    EXPECT_EQ(LoadQuestState(saved.data(), saved.data() + n), nullptr) << n;
    EXPECT_EQ(QuestState().cleared, (std::vector<std::int32_t>{9}));
  }
  // Each count or size that runs past the section is refused, and the log says which.
  struct Case {
    // Byte offset of the count or size word to overwrite. 0x40000000 entries of four bytes make
    // 2^32, which wraps to 0 in 32 bits, so a check on a 32-bit product would let it pass. Three
    // feats need 12 bytes where 4 are left.
    std::size_t at;
    std::uint32_t word;
    const char* what;
  } cases[] = {{4, 0x40000000u, "the cleared quests' count runs past the section"},
               {4, 0xFFFFFFFFu, "the cleared quests' count runs past the section"},
               {16, 0x00000100u, "the quest parameters' count runs past the section"},
               {32, 33, "bad quest script size 33"},
               {68, 0x00000003u, "the awarded feats' count runs past the section"}};
  for (const Case& c : cases) {
    bytes_t bad = saved;
    for (int i = 0; i < 4; ++i) bad[c.at + i] = static_cast<std::uint8_t>(c.word >> (8 * i));
    EXPECT_EQ(LoadQuestState(bad.data(), bad.data() + bad.size()), nullptr) << c.what;
    EXPECT_NE(LogText().find(std::string("quest progress in the save is refused: ") + c.what), std::string::npos)
        << c.what << LogText();
    EXPECT_EQ(QuestState().cleared, (std::vector<std::int32_t>{9}));
  }
  bytes_t odd = saved;
  // The script text starts at 36, after its size word. The name becomes "../xt002", whose size is
  // right, so only the rules for names can refuse it on loading.
  std::memcpy(odd.data() + 36, "../x", 4);
  EXPECT_EQ(LoadQuestState(odd.data(), odd.data() + odd.size()), nullptr);
  EXPECT_EQ(QuestState().cleared, (std::vector<std::int32_t>{9}));
}

// A script's index is bounded (the list would grow to index + 1 entries); a saved list longer
// than the bound, as an earlier build could write, still loads, reads back and changes whole.
TEST_F(QuestProgress, ParameterIndexesPastTheBoundAreRefusedAndLongSavedListsStillLoad) {
  EXPECT_TRUE(SetQuestParam(kMaxQuestParamIndex, 3));
  EXPECT_EQ(QuestState().params.size(), static_cast<std::size_t>(kMaxQuestParamIndex) + 1);
  // INT32_MAX is the case where index + 1 would overflow; INT32_MIN covers the negative side.
  for (std::int32_t index : {kMaxQuestParamIndex + 1, INT32_MAX, INT32_MIN}) {
    EXPECT_FALSE(SetQuestParam(index, 7)) << index;
    EXPECT_EQ(GetQuestParam(index), 0) << index;
  }
  EXPECT_EQ(QuestState().params.size(), static_cast<std::size_t>(kMaxQuestParamIndex) + 1);
  EXPECT_EQ(GetQuestParam(kMaxQuestParamIndex), 3);

  const std::int32_t longer = kMaxQuestParamIndex + 11;
  bytes_t saved = {1, 0, 0, 0, 0, 0, 0, 0};  // version 1, no cleared quest
  for (int i = 0; i < 4; ++i) saved.push_back(static_cast<std::uint8_t>(longer >> (8 * i)));
  // Entry i holds the value i, so reading the last one back proves that the whole list was loaded
  // in place.
  for (std::int32_t i = 0; i < longer; ++i)
    for (int b = 0; b < 4; ++b) saved.push_back(static_cast<std::uint8_t>(i >> (8 * b)));
  saved.insert(saved.end(), {32, 0, 0, 0});
  saved.insert(saved.end(), 32, 0);
  saved.insert(saved.end(), {0, 0, 0, 0});  // no feat
  InitData();
  ASSERT_EQ(LoadQuestState(saved.data(), saved.data() + saved.size()), saved.data() + saved.size()) << LogText();
  EXPECT_EQ(QuestState().params.size(), static_cast<std::size_t>(longer));
  EXPECT_EQ(GetQuestParam(longer - 1), longer - 1);
  // The bound limits growth, not access: an index inside the loaded list can still be written, but
  // index longer, which would add an entry, is refused.
  EXPECT_TRUE(SetQuestParam(longer - 1, 5));
  EXPECT_EQ(GetQuestParam(longer - 1), 5);
  EXPECT_FALSE(SetQuestParam(longer, 5));
  EXPECT_EQ(QuestState().params.size(), static_cast<std::size_t>(longer));
}

TEST_F(QuestProgress, TheLotteryDrawsByWeight) {
  EXPECT_EQ(DrawLot(), -1);
  ASSERT_TRUE(AddLot(1, 7));
  ASSERT_TRUE(AddLot(0, 8));
  ASSERT_TRUE(AddLot(3, 9));
  EXPECT_FALSE(AddLot(-2, 5));
  EXPECT_EQ(GetTotalLots(), 4);
  // Draws walk the running sum of the weights 1, 0 and 3. Draw 0 falls to value 7, draws 1 to 3 to
  // value 9, and value 8 with weight 0 has no draw. Draw 4 equals the total and is past the last
  // lot, hence -1. The refused negative weight left the total alone.
  const std::pair<std::uint32_t, std::int32_t> table[] = {{0, 7}, {1, 9}, {2, 9}, {3, 9}, {4, -1}};
  for (auto [r, value] : table) EXPECT_EQ(LotForDraw(r), value) << r;
  // The draw is random, so only membership is checked: the weightless 8 and the empty result -1
  // must not come up.
  for (int i = 0; i < 20; ++i) {
    const std::int32_t v = DrawLot();
    EXPECT_TRUE(v == 7 || v == 9) << v;
  }
  InitLots();
  for (int i = 0; i < 32; ++i) EXPECT_TRUE(AddLot(1, i));
  EXPECT_FALSE(AddLot(1, 32));  // a 33rd lot
  EXPECT_EQ(GetTotalLots(), 32);
}

}  // namespace
