// A program folder with the dungeon tables a map definition reads: a dunUnit table with one
// record "slime" and a dunEdit table with "block" (a pushable 2 x 1 block) and "gate".
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/files/files_fixture.h"
#include "dungeon/map/def_data.h"
#include "gamedata/dun_rows.h"
#include "gamedata/dun_tables.h"

// Gives each test freshly loaded dungeon tables made from rows in memory. SetUp empties the loaded
// tables, writes the raw bytes of the rows into data files and only then loads them. TearDown
// empties them again, because loaded tables outlive the test object. Tests compare the parsed
// records with the three ids.
class MapDefinitionFixture : public FilesFixture {
 public:
  static constexpr std::int32_t kSlime = 0x20000001, kBlock = 0x20000002, kGate = 0x20000065;

 protected:

  void SetUp() override {
    FilesFixture::SetUp();
    gamedata::empty_dun_tables();
    ClearDefData();
    for (const char* empty : {"dunFeat", "dunQuest", "dunAlchemy", "dunTrade"}) Put(std::string("data/") + empty + ".dat", "");
    gamedata::dun_unit_row_t slime{};
    slime.id = kSlime;
    std::strcpy(slime.name, "slime");
    slime.motion_kind = 1;
    slime.speed = 5.0;
    Put("data/dunUnit.dat", Bytes(slime));
    Put("data/dunEdit.dat", Bytes(Def(kBlock, "block", 2, 1, 0, 1, 1, 1, 1)) + Bytes(Def(kGate, "gate", 1, 1, 1, 0, 0, 0, 0)));
    ASSERT_TRUE(gamedata::LoadDunTables(true));
  }
  void TearDown() override {
    gamedata::empty_dun_tables();
    ClearDefData();
    FilesFixture::TearDown();
  }

  // The row's memory is the file's record, padding included, so a table of several records is made
  // by joining these strings.
  template <class Row>
  static std::string Bytes(const Row& row) {
    return std::string(reinterpret_cast<const char*>(&row), sizeof row);
  }
  static DEFDATA Def(std::int32_t id, const char* name, std::int32_t width, std::int32_t depth, std::int32_t passable,
                     std::int32_t pushable, std::int32_t diagonal, std::int32_t visible, std::int32_t flag5) {
    DEFDATA d{};
    d.id = id;
    // d starts zeroed, so a shorter name keeps its terminator; one that fills the field would have
    // none.
    std::strncpy(d.name, name, sizeof d.name);
    d.width = width, d.depth = depth, d.passable = passable, d.pushable = pushable, d.pushableDiagonal = diagonal;
    d.visible = visible, d.flag5 = flag5;
    return d;
  }
};
