// A program folder with a cursor-set file and its picture, the graphics device on a small
// offscreen back buffer (core/display_fixture.h), and a cursor platform that the test
// moves and watches.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cursor.h"
#include "core/cursor_definitions.h"
#include "core/cursor_state.h"
#include "core/display_fixture.h"
#include "core/settings.h"
#include "platform/image/png_file.h"

class FakeCursorPlatform : public CursorPlatform {
 public:
  bool framed = false;
  bool in_window = true;
  bool disguise = false;
  POINT pointer{10, 10};
  std::vector<POINT> moves;
  int arrow = -1;  // -1: never set

  bool Framed() override { return framed; }
  bool PointerInWindow() override { return in_window; }
  bool DisguiseActive() override { return disguise; }
  POINT PointerPosition() override { return pointer; }
  void MovePointer(POINT client) override {
    pointer = client;
    moves.push_back(client);
  }
  void SetSystemCursor(bool a) override { arrow = a ? 1 : 0; }
};

// Cells of 4 x 4 pixels: column = kind, row = animation frame. Column 0 is transparent.
constexpr int kCell = 4;
constexpr int kRows = 4;
inline std::uint32_t CellColour(int column, int row) {
  if (column == 0) return 0x00000000u;
  return 0xFF000000u | (static_cast<std::uint32_t>(column * 16) << 16) | (static_cast<std::uint32_t>(row * 80) << 8) |
         0x40u;
}

inline CursorRecord MakeCursorRecord(const char* name, const char* image, int cell = kCell) {
  CursorRecord r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.displayName, name, sizeof r.displayName - 1);
  std::strncpy(r.imageName, image, sizeof r.imageName - 1);
  r.cellWidth = r.cellHeight = cell;
  for (int k = 0; k < kCursorKinds; ++k) {
    r.hotSpots[k] = CursorHotSpot{k % 4, (k / 4) % 4};
    r.animations[k] = CursorAnimation{1, 100};
  }
  r.animations[1] = CursorAnimation{4, 100};
  r.animations[3] = CursorAnimation{2, 0};  // no interval: never animates
  return r;
}

class CursorFixture : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    saved_settings_ = g_Settings;
    SetCursorPlatform(&platform_);
    WritePicture();
  }

  void TearDown() override {
    ReleaseCursorImages();
    // Failed columns are remembered per set and cursor mode; the next test starts without them.
    Cursor() = CursorState{};
    ShowDeviceCursor(false, false);
    MousePointerTarget = POINT{-1, -1};
    g_cursorKind = 14;
    SetCursorRecords({});
    SetCursorPlatform(nullptr);
    g_Settings = saved_settings_;
    DisplayFixture::TearDown();
  }

  // The picture "bmp/cursor.png": 16 columns x 4 rows of cells.
  void WritePicture() {
    const int w = kCell * kCursorKinds, h = kCell * kRows;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = CellColour(x / kCell, y / kCell);
    std::filesystem::create_directories(std::filesystem::path(Game()) / "bmp");
    ASSERT_TRUE(platform::WritePngFile(Game() + "/bmp/cursor.png", w, h, pixels.data()));
  }

  // Writes "data/mainCursor.dat" and loads it with the given "CursorImage".
  bool LoadSets(const std::vector<CursorRecord>& records, int cursor_image, std::size_t cut = 0) {
    std::vector<std::uint8_t> bytes = SerializeCursorRecords(records);
    bytes.resize(bytes.size() - cut);
    Put("data/mainCursor.dat", std::string(bytes.begin(), bytes.end()));
    g_Settings.CursorImage = cursor_image;
    return LoadCursorDefinitions();
  }

  FakeCursorPlatform platform_;

 private:
  Settings saved_settings_;
};
