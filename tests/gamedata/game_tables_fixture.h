// A program folder for game-data tests: tables are written as FLD files from rows, every
// table and the battle texts start unloaded and are emptied again afterwards.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/files_fixture.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"
#include "vlib/vdlFLDWriter.h"

class GameTablesFixture : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    EmptyAll();
  }
  void TearDown() override {
    EmptyAll();
    FilesFixture::TearDown();
  }

  static void EmptyAll() {
    velmora::empty_common_tables();
    velmora::empty_battle_tables();
    velmora::clear_bt_text();
  }

  // Copies the demo's staged tables, field maps (the battle loads its field's map) and battle
  // figures into the program folder; false when they are not built.
  bool PutDemoTables() const {
    const std::filesystem::path staged = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage";
    if (!std::filesystem::exists(staged / "data" / "btRace.dat")) return false;
    for (const char* part : {"data", "mesh/map", "articulated"}) {
      if (!std::filesystem::exists(staged / part)) continue;
      std::filesystem::create_directories(std::filesystem::path(Game()) / part);
      for (const auto& entry : std::filesystem::directory_iterator(staged / part))
        std::filesystem::copy_file(entry.path(), std::filesystem::path(Game()) / part / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return true;
  }

  template <class Row>
  void PutTable(const std::string& name, const std::vector<Row>& rows, FLDFormat format = FLDFormat::fld1) const {
    std::vector<std::uint8_t> bytes(rows.size() * sizeof(Row));
    if (!rows.empty()) std::memcpy(bytes.data(), rows.data(), bytes.size());
    const std::vector<std::uint8_t> file = MakeFLDFile(format, sizeof(Row), bytes);
    Put("data/" + name + ".dat", std::string(file.begin(), file.end()));
  }
};
