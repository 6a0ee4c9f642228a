// Golden help texts of quests, feats, skills and items (code page 932, byte for byte).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/text_convert.h"
#include "gamedata/help_texts.h"
#include "gamedata/party_fixture.h"

namespace {

using namespace gamedata;

// Expected texts are written in UTF-16 and converted, since the formatters work on and return code
// page 932 bytes.
std::string J(const char16_t* text) { return WStringToMultiByte(text); }

// Clears the field first, so a shorter text leaves nothing of an earlier one behind; the quest
// test refills its fields this way. A text of N bytes or more fills the field with no terminator
// and is cut at N, even inside a double-byte character.
template <std::size_t N>
void SetText(char (&field)[N], const char16_t* text) {
  const std::string bytes = J(text);
  std::memset(field, 0, N);
  std::memcpy(field, bytes.data(), std::min(bytes.size(), N));
}

TEST(HelpLines, PiecesBetweenLineEndsAndSlashes) {
  // Empty pieces are dropped, which is why "\r\n" makes a single break and "//a///b/" gives just
  // two lines.
  const struct {
    const char16_t* text;
    std::vector<const char16_t*> lines;
  } cases[] = {
      {u"", {}},
      {u"one", {u"one"}},
      {u"a/b", {u"a", u"b"}},
      {u"a\r\nb\rc\nd", {u"a", u"b", u"c", u"d"}},
      {u"//a///b/", {u"a", u"b"}},
      {u"表示/ソフト", {u"表示", u"ソフト"}},  // double-byte characters stay whole
  };
  for (const auto& c : cases) {
    // Kept in a named variable because the pieces are string_views and must stay valid until they
    // are copied into got.
    const std::string text = J(c.text);
    std::vector<std::string> got;
    for (std::string_view line : SplitHelpLines(text)) got.emplace_back(line);
    std::vector<std::string> want;
    for (const char16_t* line : c.lines) want.push_back(J(line));
    EXPECT_EQ(got, want) << text;
  }
}

TEST(HelpTexts, QuestBoardText) {
  dun_quest_row_t quest{};
  quest.level = 2;
  quest.money = 300;
  SetText(quest.name, u"薬草集め");
  SetText(quest.client, u"村の薬師");
  SetText(quest.description, u"森で薬草を集めてほしい/三束あれば足りる");
  SetText(quest.monsters, u"スライム/コウモリ");
  // The second argument is added to the quest's level: 2 + 1 is shown as "Lv 3", padded to two
  // places, while 12 + 0 below gives "Lv12".
  EXPECT_EQ(FormatQuestText(quest, 1), J(u"Lv 3 『薬草集め』\n　\n報酬：300Ｇ\n　\n依頼主：村の薬師\n　\n依頼内容：\n　"
                                         u"森で薬草を集めてほしい\n　三束あれば足りる\n　\n　\n　"
                                         u"　\n出現魔物：\n　スライム\n　コウモリ\n　"));
  // A reward text hides the money; one description line is padded to four.
  quest.money = 100;
  quest.level = 12;
  SetText(quest.reward, u"銀の指輪");
  SetText(quest.description, u"街道の盗賊");
  SetText(quest.monsters, u"");
  EXPECT_EQ(FormatQuestText(quest, 0), J(u"Lv12 『薬草集め』\n　\n報酬：銀の指輪\n　\n依頼主：村の薬師\n　\n依頼内容：\n　"
                                         u"街道の盗賊\n　\n　\n　\n　　\n出現魔物：\n　"));
}

TEST(HelpTexts, FeatTextAndUnterminatedFields) {
  dun_feat_row_t feat{};
  SetText(feat.name, u"薬師");
  SetText(feat.comment, u"傷薬を十個作った\r\n調合の腕が上がった");
  EXPECT_EQ(FormatFeatText(feat), J(u"薬師\n　傷薬を十個作った\n　調合の腕が上がった\n　"));
  // The reader has to stop at the field's 32 bytes, as no zero byte ends the name; the newline
  // right after the 32nd A shows that it does.
  std::memset(feat.name, 'A', sizeof feat.name);  // a full field without its terminator
  EXPECT_EQ(FormatFeatText(feat).substr(0, 33), std::string(32, 'A') + "\n");
}

skill_info_t Skill(std::uint32_t flags, double addend, double factor, std::int32_t hits) {
  skill_info_t s{};
  s.id = 0x06000002;
  s.flags = flags;
  s.rate = 1.0;
  s.count = hits;
  // Addend and factor share one index: 2 for skills with bit 4 (value 16), whose line speaks of
  // attack, and 4 for the others, whose line speaks of intelligence.
  const int entry = (flags & 16u) ? 2 : 4;
  s.parameters[entry] = addend;
  s.factors[entry] = factor;
  SetText(s.description, u"傷を癒す/味方一人");
  return s;
}

TEST(HelpTexts, SkillPowerLines) {
  const std::string lines = J(u"傷を癒す\n　味方一人\n　");
  // An addend of 0 drops the brackets along with the sum, and a hit count of 0 drops the "xNHit"
  // part. The factor is shown in percent, so 1.25 becomes 125.
  const struct {
    skill_info_t skill;
    const char16_t* power;
  } cases[] = {
      {Skill(16, 20, 1.5, 0), u"威力:(攻撃+20)x150％"},
      {Skill(16, 0, 1.25, 3), u"威力:攻撃x125％x3Hit"},
      {Skill(32, 4, 1.5, 2), u"威力:(知力+4)x150％x2Hit"},
      {Skill(32, 0, 2.0, 0), u"威力:知力x200％"},
      {Skill(17, 20, 1.5, 0), u""},  // bit 0 hides the line even with bit 4
      {Skill(8, 20, 1.5, 0), u""},   // neither kind
  };
  // lines already ends with a newline and the indent, so a skill without a power line still ends
  // that way.
  for (const auto& c : cases) EXPECT_EQ(FormatSkillText(c.skill, nullptr, false), lines + J(c.power)) << c.skill.flags;
}

// These tests look up icons and lapis holes by id, so they need the fixture's tables, unlike the
// plain tests above.
class HelpTextsOnTables : public PartyFixture {};

TEST_F(HelpTextsOnTables, IconsPrefixesAndSkillHelp) {
  EXPECT_EQ(FormatIconTag(0x06000002), "{02}");
  EXPECT_EQ(FormatIconTag(0x06000010), "");  // no icon: no tag at all
  EXPECT_EQ(FormatIconTag(0x06000099), "");
  skill_info_t skill = Skill(16, 20, 1.5, 0);
  // The prefix is repeated on each line but the icon stands on the first alone; later lines have
  // the indent both before and after the prefix.
  EXPECT_EQ(FormatSkillText(skill, "[707070]", true),
            J(u"[707070]{02}傷を癒す\n　[707070]　味方一人\n　[707070]　威力:(攻撃+20)x150％"));
  SetText(skill.name, u"ヒール");
  EXPECT_EQ(FormatSkillHelp(skill), J(u"{02}ヒール[707070]\n　傷を癒す\n　味方一人\n　威力:(攻撃+20)x150％"));
  // The grey tag follows the name even without a note; a note is put in brackets behind it.
  SetText(skill.note, u"回復");
  EXPECT_EQ(FormatSkillHelp(skill), J(u"{02}ヒール[707070](回復)\n　傷を癒す\n　味方一人\n　威力:(攻撃+20)x150％"));
}

TEST_F(HelpTextsOnTables, ItemHelp) {
  item_info_t sword{};
  // The id alone leads to the "2" holes in the expected text: no field set here holds that number.
  sword.id = 0x01000002;
  SetText(sword.name, u"長剣");
  SetText(sword.description, u"重い剣");
  sword.stat_addends[0] = 30;
  sword.stat_addends[1] = INFINITY;
  // Figures are cut towards zero, so -5.7 is shown as -5 and 0.5 as a plain 0 without a sign. The
  // test for leaving a figure out looks at the value before cutting: 0.5 and 0.005 appear as 0,
  // while entries that are exactly 0 are missing from the text.
  sword.stat_addends[2] = -5.7;
  sword.stat_addends[3] = 0.5;
  sword.element_offense[1] = 0.1;
  sword.element_defense[0] = 0.005;
  sword.element_defense[5] = -0.25;
  EXPECT_EQ(FormatItemHelp(sword, 0), J(u"長剣（ラピス穴:2）　\n　重い剣\n　ＨＰ+30　ＭＰ∞　攻撃-5　防御0　\n　"
                                        u"[ff4040]火攻+10％  [ffffff]無防0％ [ff80ff]闇防-25％ "));
  // Items show no figures; a note in grey; the item's skill below in grey with its icon.
  item_info_t potion{};
  potion.id = 0x05000001;
  potion.stat_addends[0] = 30;
  SetText(potion.name, u"傷薬");
  SetText(potion.note, u"消耗品");
  SetText(potion.description, u"HPを回復する");
  EXPECT_EQ(FormatItemHelp(potion, 0), J(u"傷薬[707070](消耗品)\n　HPを回復する\n　"));
  // The second argument is the item's skill; 0 above means none, and here the skill's own
  // description is added as a further line.
  EXPECT_EQ(FormatItemHelp(potion, 0x06000002), J(u"傷薬[707070](消耗品)\n　HPを回復する\n　[707070]{02}HPを回復\n　"));
}

}  // namespace
