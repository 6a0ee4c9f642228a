// The battle's binary value files are checked whole before use: the demo's own files pass,
// and damaged copies (cut anywhere, a broken end) are named in the log and give the defaults:
// areas of their origin cell alone, no effects, no enemy skill lists, the texts read so far.
#include <gtest/gtest.h>

#include <string>

#include "battle/enemy/enemy_skills.h"
#include "battle/grid/area_table.h"
#include "battle/preeffect.h"
#include "core/files/file_access.h"
#include "gamedata/bt_text.h"
#include "gamedata/game_tables_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class DamagedBattleData : public GameTablesFixture {
 protected:
  void SetUp() override {
    GameTablesFixture::SetUp();
    if (!PutDemoTables()) GTEST_SKIP() << "the demo content is not staged";
  }
  void TearDown() override {
    clear_bt_text();
    GameTablesFixture::TearDown();
  }
  std::string Demo(const char* name) const { return ScratchFolder::Read(Game() + "/data/" + name + ".dat"); }

  // Damaged copies of a whole file: cut at a few places, and its last byte gone.
  static std::vector<std::pair<std::string, std::string>> Damaged(const std::string& whole) {
    return {{"first bytes only", whole.substr(0, 3)},
            {"cut in half", whole.substr(0, whole.size() / 2)},
            {"cut near the end", whole.substr(0, whole.size() - 3)},
            {"last byte gone", whole.substr(0, whole.size() - 1)}};
  }

  // Loads the whole file and its damaged copies through `load` (true when it got data); with
  // `nothing_when_damaged`, a damaged copy must give the empty default.
  template <class Load>
  void Check(const char* name, const std::string& log_word, bool nothing_when_damaged, Load load) {
    const std::string whole = Demo(name);
    ASSERT_GT(whole.size(), 8u) << name;
    ClearLogText();
    EXPECT_TRUE(load()) << name << " whole";
    EXPECT_EQ(LogText().find(log_word), std::string::npos) << name << "\n" << LogText();
    for (const auto& [what, bytes] : Damaged(whole)) {
      Put(std::string("data/") + name + ".dat", bytes);
      ClearLogText();
      const bool got = load();
      if (nothing_when_damaged) { EXPECT_FALSE(got) << name << ": " << what; }
      const std::string log = LogText();
      EXPECT_NE(log.find(log_word), std::string::npos) << name << ": " << what << "\n" << log;
      EXPECT_NE(log.find(std::string("data\\") + name + ".dat"), std::string::npos) << name << ": " << what << "\n" << log;
    }
    Put(std::string("data/") + name + ".dat", whole);
  }
};

TEST_F(DamagedBattleData, DamagedFilesAreNamedAndGiveTheDefaults) {
  Check("btArea", "btArea: warning: ", true, [] { return !load_area_table().empty(); });
  Check("btEffect", "btEffect is damaged", true, [] { return preeffect_table_t().loaded; });
  Check("btEnemy", "btEnemy: warning: ", true, [] {
    race_skill_table_t table;
    const std::string path = GetResourcePath(10, "btEnemy");
    DWORD size = 0;
    LocalMemoryHolder buffer(LoadWholeFile(path.c_str(), &size));
    read_enemy_skill_table(table, static_cast<const std::uint8_t*>(buffer.get()), size, 1, path.c_str());
    return !table.empty();
  });
  // A damaged btText keeps the texts read before the damage; the line says so.
  Check("btText", "btText damaged: ", false, [] {
    clear_bt_text();
    load_bt_text();
    std::size_t groups = 0;
    for (std::int32_t group = 0; group < 16; ++group)
      for (std::int32_t number = 0; number < 64; ++number) groups += get_bt_text_line_count(group, number);
    return groups > 0;
  });
}

}  // namespace
