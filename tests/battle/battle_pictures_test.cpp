// The battle's screen pictures are asked of the picture loader when a battle is set up: each
// one is asked for once, one already loaded is not, and the textures made of them are the
// ones a load without the loader makes, byte for byte; a missing or damaged picture is
// reported by its load in the same words as before.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "battle/battle_pictures.h"
#include "battle/grid/grid_layers.h"
#include "framework/graphic/file_texture.h"
#include "gamedata/game_tables_fixture.h"
#include "graphics/d3d_texture.h"
#include "graphics/picture_device_fixture.h"
#include "graphics/picture_loader.h"
#include "platform/image/image.h"
#include "platform/image/image_fixtures.h"

namespace {

using velmora::image_row_t;
using velmora::graphic::get_file_texture;

std::string Png(std::uint32_t w, std::uint32_t h) {
  const std::vector<std::uint32_t> pixels = test_images::Gradient(w, h);
  const std::vector<std::uint8_t> bytes = platform::image::EncodePng(w, h, pixels.data());
  return std::string(bytes.begin(), bytes.end());
}

class BattlePictures : public PictureDeviceFixture<GameTablesFixture> {
 protected:
  // The image table's rows naming `files`, one row each.
  void PutImageRows(const std::vector<const char*>& files) const {
    std::vector<image_row_t> rows;
    for (const char* file : files) {
      image_row_t row{static_cast<std::int32_t>(10 + rows.size()), NAN, NAN, 0, 0, 8, 8, NAN, {}};
      std::snprintf(row.file, sizeof row.file, "%s", file);
      rows.push_back(row);
    }
    PutTable<image_row_t>("btImage", rows);
  }
  // Level 0 of the file texture of `name`, loaded now, or empty when the load fails; the
  // texture is let go again.
  static std::vector<std::uint8_t> LoadLevel0(const std::string& name) {
    auto texture = get_file_texture(name.c_str());
    std::vector<std::uint8_t> out;
    if (!texture || !texture->load()) return out;
    D3DLOCKED_RECT lr;
    IDirect3DTexture9* t = texture->base_texture();
    if (t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      const auto* rows = static_cast<const std::uint8_t*>(lr.pBits);
      out.assign(rows, rows + static_cast<std::size_t>(lr.Pitch) * texture->texture_height());
      t->UnlockRect(0);
    }
    return out;
  }
};

TEST_F(BattlePictures, TheShadowTheImageTablesFilesAndTheGridLayersAreListedOnceEach) {
  PutImageRows({"btl_status", "btl_status", "btl_dear", "", "btl_log"});
  std::vector<std::string> expected = {"shadow", "btl_status", "btl_dear", "btl_log"};
  for (const char* layer : velmora::battle::grid_layer_texture) {
    const std::string path = GetResourcePath(22, layer);
    if (std::find(expected.begin(), expected.end(), path) == expected.end()) expected.push_back(path);
  }
  EXPECT_EQ(velmora::battle::battle_picture_names(), expected);
}

TEST_F(BattlePictures, PicturesAskedForAheadGiveTheSameTexturesAndTheSameLogAsALoadOfTheirOwn) {
  std::string damaged = Png(9, 9);
  damaged.resize(damaged.size() / 2);
  struct Case {
    const char* file;         // under bmp\, empty: the picture is missing
    std::string content;
  };
  const Case cases[] = {
      {"shadow.png", Png(32, 16)},
      {"btl_status.png", Png(300, 200)},      // resampled into a 512 square
      {"btl_dear.png", Png(64, 64)},
      {"btl_log.png", damaged},               // cannot be decoded
      {"battle/bt_grid_12.png", Png(16, 16)},
      // btl_comment and the other grid layers are missing.
  };
  for (const Case& c : cases) Put(std::string("bmp/") + c.file, c.content);
  PutImageRows({"btl_status", "btl_dear", "btl_log", "btl_comment"});
  const std::vector<std::string> names = velmora::battle::battle_picture_names();
  ASSERT_GE(names.size(), 6u);

  // Each picture loaded without the loader, with the log it writes.
  std::vector<std::vector<std::uint8_t>> plain;
  std::vector<std::string> plain_logs;
  for (const std::string& name : names) {
    ClearLogText();
    plain.push_back(LoadLevel0(name));
    plain_logs.push_back(LogText());
  }
  EXPECT_FALSE(plain[0].empty());
  EXPECT_TRUE(plain[3].empty());  // the damaged btl_log
  EXPECT_TRUE(plain[4].empty());  // the missing btl_comment
  EXPECT_NE(plain_logs[4].find("is not found."), std::string::npos) << plain_logs[4];

  // Every one is asked for ahead, then loaded as the battle's screens load them.
  ASSERT_EQ(GamePictureLoader().Outstanding(), 0u);
  EXPECT_EQ(velmora::battle::request_battle_pictures(), static_cast<int>(names.size()));
  while (!GamePictureLoader().Idle()) std::this_thread::yield();
  // The four readable pictures wait decoded; the damaged and missing ones were left to their loads.
  EXPECT_EQ(GamePictureLoader().Outstanding(), 4u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    ClearLogText();
    EXPECT_TRUE(LoadLevel0(names[i]) == plain[i]) << names[i] << ": the texture differs from one loaded by itself";
    EXPECT_EQ(LogText(), plain_logs[i]) << names[i];
  }
  // Every decoded picture was taken by its load; the ones that failed were left to it.
  EXPECT_EQ(GamePictureLoader().Outstanding(), 0u);
  EXPECT_EQ(GamePictureLoader().HeldBytes(), 0u);
}

TEST_F(BattlePictures, APictureThatIsLoadedAlreadyIsNotAskedFor) {
  Put("bmp/shadow.png", Png(8, 8));
  Put("bmp/btl_dear.png", Png(8, 8));
  PutImageRows({"btl_dear"});
  const std::size_t count = velmora::battle::battle_picture_names().size();
  auto shadow = get_file_texture("shadow");
  ASSERT_TRUE(shadow->load());
  ASSERT_EQ(GamePictureLoader().Outstanding(), 0u);
  // Its load would share the live texture and never take a decoded copy.
  EXPECT_EQ(velmora::battle::request_battle_pictures(), static_cast<int>(count) - 1);
  while (!GamePictureLoader().Idle()) std::this_thread::yield();
  EXPECT_FALSE(LoadLevel0("btl_dear").empty());
  // Only the missing grid layers were asked for besides it, and they left nothing behind.
  EXPECT_EQ(GamePictureLoader().Outstanding(), 0u);
}

TEST_F(BattlePictures, AFramePictureLetGoIsDecodedAgainForTheNextScreenOnlyWhenItsLastHolderGoes) {
  Put("bmp/btl_comment.png", Png(200, 40));
  const std::vector<std::uint8_t> plain = LoadLevel0("btl_comment");
  ASSERT_FALSE(plain.empty());
  struct Case {
    const char* name;
    bool second_holder;
    bool asked;
  };
  const Case cases[] = {
      {"btl_comment", false, true},  // the closing comment's frame: its next load takes the copy
      {"btl_comment", true, false},  // still shown elsewhere: the next load shares that one
      {"btl_missing", false, false},  // failed: its next load reports it again by itself
  };
  for (const Case& c : cases) {
    auto texture = get_file_texture(c.name);
    texture->load();
    auto other = c.second_holder ? get_file_texture(c.name) : nullptr;
    EXPECT_EQ(velmora::graphic::request_file_texture_again(texture), c.asked) << c.name;
    texture.reset();
    other.reset();
    while (!GamePictureLoader().Idle()) std::this_thread::yield();
    EXPECT_EQ(GamePictureLoader().Outstanding(), c.asked ? 1u : 0u) << c.name;
    if (std::string(c.name) == "btl_comment") {
      EXPECT_TRUE(LoadLevel0(c.name) == plain) << c.name;
    }
    EXPECT_EQ(GamePictureLoader().Outstanding(), 0u) << c.name;
  }
}

}  // namespace
