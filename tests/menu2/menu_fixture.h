// The graphics device with the text engine (GraphicsTest) and a program folder holding the
// demo's frame part pictures "bmp/frame0.png" … "bmp/frame5.png" and its frame definition
// "data/mainFrame.dat"; the reference screen is the view.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/files/resource_path.h"
#include "core/view.h"
#include "core/text_literal.h"
#include "graphics/graphics_fixture.h"
#include "menu2/frame_definition.h"
#include "platform/files/base_folders.h"
#include "platform/files/case_lookup.h"

class MenuTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    std::filesystem::create_directories(folder_.path() / "game" / "bmp");
    std::filesystem::create_directories(folder_.path() / "game" / "data");
    const std::filesystem::path content = std::filesystem::path(VOSTREL_SOURCE_DIR) / "content";
    for (int i = 0; i < 6; ++i) {
      const std::string name = "frame" + std::to_string(i) + ".png";
      std::filesystem::copy_file(content / "bmp" / name, folder_.path() / "game" / "bmp" / name);
    }
    std::filesystem::copy_file(content / "data" / "mainFrame.dat", folder_.path() / "game" / "data" / "mainFrame.dat");
    ASSERT_TRUE(platform::SetProgramFolder(folder_.File("game")));
    SetResourceFolders("PellumorWorks\\Vostrel");
    UpdateView(kReferenceWidth, kReferenceHeight);
    menu2::ForgetFrameDefinition();
  }

  void TearDown() override {
    menu2::ForgetFrameDefinition();
    platform::SetProgramFolder("");
    platform::ClearDiskCaseCache();
    GraphicsTest::TearDown();
  }

  // Replaces the frame definition file with these bytes (the next reader sees them).
  void WriteFrameDefinition(const std::vector<std::int32_t>& values) {
    ScratchFolder::Write(folder_.File("game/data/mainFrame.dat"),
                         std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4));
    platform::ClearDiskCaseCache();
    menu2::ForgetFrameDefinition();
  }
};

// A whole-pixel coordinate as the appearances place it.
inline float PixelCentreOf(float value) { return static_cast<float>(static_cast<int>(value + 0.5f)) - 0.5f; }
