// The battle preview fixture with the demo's picture table and the pictures of the battle's
// on-screen texts (comment frame, balloon, log backgrounds, dear gauge and counters), and an
// advance helper with the battle clock running.
#pragma once

#include <filesystem>
#include <thread>

#include "../battle_preview_fixture.h"
#include "framework/advancer.h"
#include "framework/graphic/file_texture.h"
#include "framework/renderer/picking.h"
#include "gamedata/bt_tables.h"
#include "graphics/picture_loader.h"

class PresentationTest : public BattlePreviewTest {
 protected:
  static constexpr const char* kPictures[] = {"btl_comment", "btl_log", "btl_dear", "baloon", "btl_status"};
  void SetUp() override {
    BattlePreviewTest::SetUp();
    const std::filesystem::path content = std::filesystem::path(VOSTREL_SOURCE_DIR) / "content" / "bmp";
    const std::filesystem::path bmp = folder_.path() / "game" / "bmp";
    for (const char* name : kPictures)
      std::filesystem::copy_file(content / (std::string(name) + ".png"), bmp / (std::string(name) + ".png"));
    const std::filesystem::path staged = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage" / "data";
    std::filesystem::copy_file(staged / "btImage.dat", folder_.path() / "game" / "data" / "btImage.dat");
    platform::ClearDiskCaseCache();
    velmora::battle::set_image_rows({});  // the demo's table
    velmora::empty_battle_tables();
    // Plates and bubbles project through the transforms the last scene drew with; a scene
    // of an earlier test in this process must not move them.
    velmora::renderer::picking_cache() = velmora::renderer::picking_cache_t{};
  }
  void TearDown() override {
    // A closed comment drawer asks for its frame again for the next screen; no next screen
    // comes, so the picture is taken here rather than left in the game's loader for the
    // tests after this one.
    while (!GamePictureLoader().Idle()) std::this_thread::yield();
    for (const char* name : kPictures) TakeDecodedPicture(velmora::graphic::texture_table_key(name).c_str());
    velmora::empty_battle_tables();
    BattlePreviewTest::TearDown();
  }
  // One advance of the given seconds with the battle clock running (or stopped).
  template <class T>
  static void Advance(T& object, double seconds, bool clock = true) {
    velmora::advancer::advance_context_t context;
    context.flags = clock ? velmora::advancer::advance_context_t::kClockRuns : 0;
    context.elapsed = seconds;
    object.advance(context);
  }
};
