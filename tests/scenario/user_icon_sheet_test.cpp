// The user-icon sheet: loading from a picture path and the ring of 16 name strings.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/image/png_file.h"
#include "scenario_fixture.h"
#include "script/user_icon_sheet.h"

namespace {

TEST_F(ScenarioTest, UserIconNamesComeBackInARingOfSixteenStrings) {
  std::filesystem::create_directories(std::filesystem::path(Game()) / "bmp");
  std::vector<std::uint32_t> pixels(48 * 48, 0xFFFFFFFFu);
  ASSERT_TRUE(platform::WritePngFile(Game() + "/bmp/icons.png", 48, 48, pixels.data()));
  EXPECT_STREQ(GetUserIconPath(), "");
  ASSERT_EQ(LoadUserIconSheet("icons.png", 2, 2, 24), 1);
  std::vector<const char*> names;
  // Seventeen calls are one more than the ring holds, so the last must come round to the buffer of
  // the first.
  for (int i = 0; i < 17; ++i) names.push_back(GetUserIconPath());
  // The set compares pointers, not text: sixteen different addresses mean no buffer was reused
  // before the ring was full.
  std::set<const char*> buffers(names.begin(), names.begin() + 16);
  EXPECT_EQ(buffers.size(), 16u);
  EXPECT_EQ(names[16], names[0]);
  EXPECT_NE(std::string(names[15]).find("icons.png"), std::string::npos) << names[15];
  // A load that answers 0 also drops the sheet loaded before it.
  EXPECT_EQ(LoadUserIconSheet("", 0, 0, 0), 0);
  EXPECT_STREQ(GetUserIconPath(), "");
}

}  // namespace
