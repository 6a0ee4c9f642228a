// The dungeon process on a real device with the demo's staged tables, a hero with an X model,
// a block, a gate and a slime, and the 5 x 3 floor "floor".
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/process.h"
#include "dungeon/dun_main.h"
#include "dungeon/dun_unit.h"
#include "dungeon/dungeon_state.h"
#include "dungeon/map/def_data.h"
#include "floor_build_fixture.h"
#include "gamedata/bt_tables.h"
#include "gamedata/dun_tables.h"
#include "gamedata/user_data_store.h"
#include "platform/text_encoding.h"

namespace dun_main_fixture {

constexpr std::uint32_t kHero = 1;  // a party member of the demo tables
// The same ids key the unit rows and the DEFDATA records written in SetUp, and UnitOf finds the
// placed units by them.
constexpr std::int32_t kBlock = 0x20000002, kGate = 0x20000065;

// Literals here are UTF-8, while the floor files and the titles compared with them are in code
// page 932.
inline std::string Sjis(const std::string& utf8) { return platform::Utf8ToCp932(utf8); }

// 5 x 3: the leader enters at point 03, where an exit ("gate", facing south) stands, so he
// is put on the cell in front of it; a block stands on 05; 07 is made a slide floor.
const char kFloor[] =
    "[map]\n■□□□■\n□03□05□\n■＃07＃■\n"
    "[unit]\n5=block ↑ 12 1 2 3 4\n3=gate 7\n7=◇ 0\n9=slime\n"
    "[data]\nfname=tst\ntitle=洞窟\nencount=30 10\ngroup=3 0.5 4 1.5\n";

class DunMainTest : public FloorBuildTest {
 protected:
  // A fatal failure in the base SetUp only leaves that function, so it has to be checked here
  // before going on.
  void SetUp() override {
    FloorBuildTest::SetUp();
    if (HasFailure()) return;
    const std::filesystem::path staged = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage" / "data";
    if (!std::filesystem::exists(staged / "btRace.dat")) GTEST_SKIP() << "the demo content is not staged";
    std::filesystem::create_directories(Game() / "data");
    for (const auto& entry : std::filesystem::directory_iterator(staged))
      std::filesystem::copy_file(entry.path(), Game() / "data" / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    // These tables are written after the copy loop, so they win over staged files of the same
    // name.
    Put("data/dunUnit.dat", Row(kHero, "hero", 3, "hero") + Row(kBlock, "blockunit", 0, "") +
                                Row(kGate, "gateunit", 0, "") + Row(0x20000001, "slime", 0, ""));
    Put("data/dunEdit.dat", Def(kBlock, "block", 2, 1, 0, 1, 1, 1, 1) + Def(kGate, "gate", 1, 1, 1, 0, 0, 0, 0));
    Put("mesh/hero.x", QuadsX({{0, 0, 0}}));
    Put("data/floor.dat", Sjis(kFloor));
    gamedata::empty_dun_tables();
    ClearDefData();
    velmora::empty_common_tables();
    velmora::reset_user_data();
    ASSERT_TRUE(velmora::get_user_data()->SetExistPlayer(kHero, true)) << LogText();
    ClearDungeonState(true);
    // LoadDungeon leaves this process on top, with the dungeon waiting under it.
    script_ = new CProcess("Script");
  }
  // This also runs when SetUp stopped early or skipped, so script_ may still be null.
  void TearDown() override {
    ReleaseDungeon();
    if (script_) script_->Release();
    ClearDungeonState(true);
    // With -1 as the direction, a later restore finds no saved place and uses the entry point.
    DunState().leaderDirection = -1;
    velmora::reset_user_data();
    gamedata::empty_dun_tables();
    ClearDefData();
    FloorBuildTest::TearDown();
  }

  // A table is just such records joined end to end as raw bytes. The row starts zeroed and the
  // copies stop one short, so the texts stay terminated.
  static std::string Row(std::uint32_t id, const char* name, std::int32_t kind, const char* model) {
    gamedata::dun_unit_row_t row{};
    row.id = id;
    std::strncpy(row.name, name, sizeof row.name - 1);
    row.motion_kind = kind;
    std::strncpy(row.model_file, model, sizeof row.model_file - 1);
    row.speed = 10.0;
    row.scale = 1;
    row.motion_state = 1;
    return std::string(reinterpret_cast<const char*>(&row), sizeof row);
  }
  // For the block, 2, 1, 0, 1, 1, 1, 1 means two cells wide, one deep, not passable, and the
  // remaining four flags set.
  static std::string Def(std::int32_t id, const char* name, std::int32_t width, std::int32_t depth,
                         std::int32_t passable, std::int32_t pushable, std::int32_t diagonal, std::int32_t visible,
                         std::int32_t flag5) {
    DEFDATA d{};
    d.id = id;
    std::strncpy(d.name, name, sizeof d.name);
    d.width = width, d.depth = depth, d.passable = passable, d.pushable = pushable, d.pushableDiagonal = diagonal;
    d.visible = visible, d.flag5 = flag5;
    return std::string(reinterpret_cast<const char*>(&d), sizeof d);
  }

  // Returns the first match in list order, passing over the leader and units without a record. The
  // result is null when nothing matches or the match is not a CDunUnit.
  static CDunUnit* UnitOf(std::int32_t record) {
    for (CBaseUnit* u : DunUnitList)
      if (u != DunLeader && u->record && static_cast<std::int32_t>(u->record->id) == record) return dynamic_cast<CDunUnit*>(u);
    return nullptr;
  }
  // Null when there is no leader, since dynamic_cast of a null pointer gives null.
  static CDunUnit* Leader() { return dynamic_cast<CDunUnit*>(DunLeader); }

  CProcess* script_ = nullptr;
};

}  // namespace dun_main_fixture
