// The demo's sprites, as the build stages them, hold what the scenario asks of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "sprite_fixture.h"

namespace {

class DemoSprites : public SpriteFixture {
 protected:
  void SetUp() override {
    SpriteFixture::SetUp();
    const std::filesystem::path staged = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage" / "sprite";
    if (!std::filesystem::exists(staged)) GTEST_SKIP() << "demo content is not staged";
    // With no options, `copy` takes the files directly in the folder and leaves subfolders out.
    std::filesystem::copy(staged, std::filesystem::path(Game()) / "sprite");
  }

  // Every named animation exists and plays through a few seconds without trouble.
  void ExpectAnimations(ISprite* s, const std::vector<std::string>& names) {
    // An ASSERT that fails in here leaves only this helper, so the calling test still goes on to
    // its own next check.
    for (const std::string& name : names) {
      EXPECT_GT(s->GetAnimationLength(name.c_str()), 0.0) << name;
      ASSERT_TRUE(s->SetAnimation(name.c_str(), kSpriteVisible | kSpritePlaying | kSpriteLoop, 0)) << name;
      // A hundred steps of 1/30 s make about 3.3 s; the loop flag keeps a shorter animation
      // running for all of it.
      for (int i = 0; i < 100; ++i) ASSERT_TRUE(s->StepAnimation(1.0 / 30));
      EXPECT_NE(s->pattern, 0xFFFFFFFFu) << name;
    }
  }
};

TEST_F(DemoSprites, MessageWindowFrameWithItsPointsAndEightButtons) {
  ISprite* frame = ISprite::Create("message");
  ASSERT_NE(frame, nullptr) << LogText();
  std::vector<std::string> names = {"FRAME"};
  // Eight buttons in four states give 32 names such as "SKIP_OVER", 33 with the frame.
  for (const char* button : {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"})
    for (const char* state : {"ENABLE", "OVER", "DOWN", "DISABLE"}) names.push_back(std::string(button) + "_" + state);
  ExpectAnimations(frame, names);
  // The helper leaves the sprite on the last name, "QLOAD_DISABLE", so the frame has to be set
  // again before its pattern is used for the points and the bounds.
  ASSERT_TRUE(frame->SetAnimation("FRAME", kSpriteVisible | kSpritePlaying, 0));
  const SpritePointList anchors = frame->data->PointList(frame->pattern);
  // The count is asserted, not just expected, because a shorter list would make `points[1]` below
  // read past its end.
  ASSERT_EQ(anchors.count, 3);
  EXPECT_EQ(anchors.points[1].x, 204);
  // The frame stands on the view's bottom edge: everything lies above it.
  frame->Draw(false);
  EXPECT_LT(frame->bounds.bottom, 0);
  EXPECT_GT(frame->bounds.right - frame->bounds.left, 600);
}

TEST_F(DemoSprites, EnterCursorAndVoiceMark) {
  ISprite* cursor = ISprite::Create("dibo");
  ASSERT_NE(cursor, nullptr) << LogText();
  ExpectAnimations(cursor, {"STANDARD", "AUTO_BEGIN", "AUTO", "AUTO_END", "SKIP_BEGIN", "SKIP", "SKIP_END"});
  ISprite* voice = ISprite::Create("voice");
  ASSERT_NE(voice, nullptr) << LogText();
  ExpectAnimations(voice, {"VOICE"});
  // One texture for each of the two sprites: stepping through all their animations loads no more.
  EXPECT_EQ(resources_.loadedTextures.size(), 2u);
}

}  // namespace
