// The lower message window drawn by the scenario: the demo's frame and background, a name
// plate from "mainName.dat" and a line with ruby and a colour tag, compared with a small
// golden picture and checked against the window's own geometry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/files/archives.h"
#include "platform/image/png_file.h"
#include "scenario_fixture.h"

namespace {

class MessageWindowGoldenTest : public ScenarioTest {};

// The part of the back buffer [x0, x1) x [y0, y1).
std::vector<std::uint32_t> Region(const std::vector<std::uint32_t>& frame, int width, int x0, int y0, int x1,
                                  int y1) {
  std::vector<std::uint32_t> out;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) out.push_back(frame[static_cast<std::size_t>(y) * width + x] | 0xFF000000u);
  return out;
}

int Lit(const std::vector<std::uint32_t>& frame, int width, int x0, int y0, int x1, int y1) {
  int lit = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = frame[static_cast<std::size_t>(y) * width + x];
      lit += ((p >> 16) & 0xFF) > 0x80 && ((p >> 8) & 0xFF) > 0x80;
    }
  return lit;
}

TEST_F(MessageWindowGoldenTest, TheLowerWindowShowsTheNamePlateAndARubyLine) {
  const std::string pak = std::string(VOSTREL_BINARY_DIR) + "/bin/data.pak";
  std::filesystem::copy_file(pak, std::filesystem::path(Game()) / "data.pak");
  ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  WaitForArchives();
  g_Settings.TextSpeed = 12;
  g_Settings.MsgUseRuby = 1;
  // "ミラ" has a plate "【%s】"; the line has a ruby group and a red tag.
  StartScript(
      "top = function() _name('\x83\x7E\x83\x89') "
      "_text('{\x90\xAF\x89\x72/\x82\xD9\x82\xB5\x82\xE6\x82\xDD}\x82\xCC[FF4040]\x93\x83[]\x81\x42') page(1) "
      "while true do wait() end end,");
  Frame(0.0);
  Frame(0.0);
  g_d3dApp->BeginScene();
  FindProcess(nullptr)->Draw();
  std::vector<std::uint32_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(g_d3dApp->ReadBackBuffer(frame, &w, &h));
  g_d3dApp->EndScene();
  ASSERT_EQ(w, 1024);
  // The name line at layer y 0 (screen 452), the text line one name-to-text step and half a
  // cell lower (screen 482), both starting a cell left of the text anchor (204 - 22).
  EXPECT_GT(Lit(frame, w, 204, 452, 300, 476), 40);
  EXPECT_GT(Lit(frame, w, 182, 480, 320, 504), 40);
  EXPECT_EQ(Lit(frame, w, 0, 0, 1024, 400), 0);
  const auto region = Region(frame, w, 160, 416, 864, 576);
  const std::string path = std::string(VOSTREL_SOURCE_DIR) + "/tests/scenario/golden/message_window.png";
  if (const char* update = std::getenv("VOSTREL_UPDATE_GOLDEN"); update && *update == '1') {
    ASSERT_TRUE(platform::WritePngFile(path, 704, 160, region.data()));
    return;
  }
  int gw = 0, gh = 0;
  std::vector<std::uint32_t> golden;
  ASSERT_TRUE(platform::ReadPngFile(path, &gw, &gh, &golden)) << path;
  ASSERT_EQ(gw, 704);
  ASSERT_EQ(gh, 160);
  int differing = 0;
  for (std::size_t i = 0; i < golden.size(); ++i) differing += (golden[i] | 0xFF000000u) != region[i];
  EXPECT_EQ(differing, 0);
  if (differing)
    platform::WritePngFile(std::string(VOSTREL_BINARY_DIR) + "/message_window.actual.png", 704, 160, region.data());
}

}  // namespace
