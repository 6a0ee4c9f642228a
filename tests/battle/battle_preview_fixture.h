// The menu fixture's program folder (frame parts, frame definition) with the demo's battle
// pictures added, battle pictures 900, 901 and 910, and battle texts 39 to 41.
#pragma once

#include <cstring>
#include <filesystem>

#include "core/value/binary_value_writer.h"
#include "framework/shape/image_info.h"
#include "gamedata/bt_text.h"
#include "menu2/menu_fixture.h"

// Extends the menu fixture so that battle preview tests find the pictures, image rows and texts
// they draw with. SetUp first lets the base build its scratch folder, then copies pictures into it
// and fills the image table and text store through free functions. Both outlive a single test
// object, so TearDown empties them before the base cleans up.
class BattlePreviewTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    const std::filesystem::path content = std::filesystem::path(VOSTREL_SOURCE_DIR) / "content" / "bmp";
    const std::filesystem::path bmp = folder_.path() / "game" / "bmp";
    std::filesystem::create_directories(bmp / "battle");
    // copy_file without options throws if the target exists, so none of these names may already be
    // in the folder.
    for (const char* name : {"bt_grid_11", "bt_grid_12", "waku02", "arrow", "arrow2", "bt_icon"})
      std::filesystem::copy_file(content / "battle" / (std::string(name) + ".png"),
                                 bmp / "battle" / (std::string(name) + ".png"));
    for (const char* name : {"btl_arrow", "btl_element"})
      std::filesystem::copy_file(content / (std::string(name) + ".png"), bmp / (std::string(name) + ".png"));
    platform::ClearDiskCaseCache();
    // Ids 900 and 901 share one picture: left to right is 0 to 16 for the first and 16 to 32 for
    // the second.
    velmora::battle::set_image_rows({Row(900, -8, -16, 0, 0, 16, 16, "btl_arrow"),
                                     Row(901, -8, 0, 16, 0, 32, 16, "btl_arrow"),
                                     Row(910, 0, 0, 0, 0, 128, 128, "btl_element")});
    WriteTexts("Reach %d");
  }
  void TearDown() override {
    velmora::battle::set_image_rows({});
    velmora::clear_bt_text();
    MenuTest::TearDown();
  }
  static velmora::battle::image_info_t Row(int id, float px, float py, float l, float t, float r, float b,
                                           const char* file) {
    velmora::battle::image_info_t row;
    row.id = id;
    row.pivot_x = px, row.pivot_y = py, row.left = l, row.top = t, row.right = r, row.bottom = b;
    std::strncpy(row.file_name, file, sizeof row.file_name - 1);
    return row;
  }
  // Replaces the whole text set, so a test can call it again with another wording for text 41.
  static void WriteTexts(const char* reach) {
    binary_value::writer_t w(true);
    {
      // The inner scope ends this nested writer before finish() is called on the outer one.
      binary_value::writer_t general = w.begin_member_object("0");
      general.write_string("39");
      general.write_string("Self");
      general.write_string("40");
      general.write_string("Allies");
      general.write_string("41");
      general.write_string(reach);
    }
    const std::vector<std::uint8_t> bytes = w.finish();
    velmora::clear_bt_text();
    velmora::read_bt_text(bytes.data(), bytes.size());
  }
};
