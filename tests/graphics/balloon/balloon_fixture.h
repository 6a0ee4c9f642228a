// The graphics device with the text engine (GraphicsTest), a program folder holding the
// balloon frame picture "bmp/baloon.png", and the reference screen as the view.
#pragma once

#include <cstring>
#include <filesystem>

#include "core/files/resource_path.h"
#include "core/text_literal.h"
#include "core/view.h"
#include "graphics/balloon/text_balloon.h"
#include "graphics/graphics_fixture.h"
#include "platform/files/base_folders.h"
#include "platform/files/case_lookup.h"

// 16 x 16: cells of 4 x 4. The nine slices are shades of grey with a dark border round
// the outside; column 3 holds the tail (rows 0 and 1), orange fading to red at its tip.
inline std::uint32_t BalloonTexel(int x, int y) {
  int cx = x / 4, cy = y / 4;
  if (cx == 3) {
    if (cy >= 2) return 0;
    return (x == 13 || x == 14) ? (y < 6 ? 0xFFFF8000u : 0xFFC00000u) : 0;
  }
  bool border = x == 0 || y == 0 || x == 11 || y == 11;
  if (border) return 0xFF202020u;
  return 0xFFF0F0F0u - static_cast<std::uint32_t>((cx + 3 * cy) * 0x080808);
}

class BalloonTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    std::filesystem::create_directories(folder_.path() / "game" / "bmp");
    ASSERT_TRUE(platform::SetProgramFolder(folder_.File("game")));
    SetResourceFolders("PellumorWorks\\Vostrel");
    std::vector<std::uint32_t> pixels(256);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) pixels[static_cast<std::size_t>(y) * 16 + x] = BalloonTexel(x, y);
    ASSERT_TRUE(platform::WritePngFile(folder_.File("game/bmp/baloon.png"), 16, 16, pixels.data()));
    UpdateView(kReferenceWidth, kReferenceHeight);
  }

  void TearDown() override {
    for (CTextBalloon* b : std::vector<CTextBalloon*>(CTextBalloon::LiveList())) {
      b->Close();
      delete b;
    }
    UpdateView(kReferenceWidth, kReferenceHeight);
    platform::SetProgramFolder("");
    platform::ClearDiskCaseCache();
    GraphicsTest::TearDown();
  }

  // A bold Gothic description of the given height.
  static LOGFONTA Gothic(int height) {
    LOGFONTA record{};
    record.lfHeight = height;
    record.lfWeight = FW_BOLD;
    record.lfCharSet = SHIFTJIS_CHARSET;
    record.lfQuality = ANTIALIASED_QUALITY;
    std::strcpy(record.lfFaceName, Sjis("ＭＳ ゴシック"));
    return record;
  }
};
