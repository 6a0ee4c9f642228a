// A graphics device with a program folder that holds the demo's staged field maps
// (mesh/map/) and battle tables (data/), for the field scenes' tests; the tables start
// unloaded and are emptied again afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "core/files/resource_path.h"
#include "gamedata/bt_tables.h"
#include "graphics/graphics_fixture.h"
#include "graphics/model/model_services.h"
#include "platform/files/base_folders.h"
#include "platform/files/case_lookup.h"

class FieldSceneTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFailure()) return;
    velmora::empty_battle_tables();
    const std::filesystem::path stage = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage";
    if (!std::filesystem::exists(stage / "mesh/map/field01.x")) GTEST_SKIP() << "the demo content is not staged";
    const std::filesystem::path game = folder_.path() / "game";
    for (const char* part : {"mesh/map", "data"}) {
      std::filesystem::create_directories(game / part);
      for (const auto& entry : std::filesystem::directory_iterator(stage / part))
        std::filesystem::copy_file(entry.path(), game / part / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(platform::SetProgramFolder(game.string()));
    SetResourceFolders("PellumorWorks\\Vostrel");
    InstallModelServices();  // the maps' models load their pictures and draw through the device
  }
  void TearDown() override {
    velmora::empty_battle_tables();
    platform::SetProgramFolder("");
    platform::ClearDiskCaseCache();
    GraphicsTest::TearDown();
    SetModelServices(nullptr);
  }

  // Writes a file under the program folder.
  void PutGameFile(const std::string& relative, const std::string& content) {
    const std::filesystem::path path = folder_.path() / "game" / relative;
    std::filesystem::create_directories(path.parent_path());
    ScratchFolder::Write(path.string(), content);
    platform::ClearDiskCaseCache();
  }
};
