// Screen rectangles of 2D drawing (computed even without a device) and the frame's pass
// over screen sprites.
#include <gtest/gtest.h>

#include "sprite_fixture.h"

namespace {

class SpriteBounds : public SpriteFixture {};

// Draws one part, 20 by 8 at x offset 10, from a sprite standing at (100, 50). Plain, it spans x
// 100 + 10 = 110 to 130. Mirrored in x it lies on the other side of the sprite's position, from
// 100 - 10 - 20 = 70 to 90; mirrored in y it spans 50 - 8 = 42 to 50. At scale 2 offset and size
// both double: 120 to 160 and 50 to 66.
TEST_F(SpriteBounds, PartsCoverTheirOffsetAndSizeMirroredAndScaled) {
  SpriteFileContents c = SimpleSprite("SPA4", {}, 0);
  SpritePartRecord p;
  p.offsetX = 10;
  p.sourceWidth = 20;
  p.sourceHeight = 8;
  c.parts.push_back(p);
  PutSprite("bar", c);
  ISprite* s = ISprite::Create("bar");
  ASSERT_NE(s, nullptr);
  s->pattern = 0;
  s->offset[0] = 100;
  s->offset[1] = 50;
  struct Case {
    std::uint32_t mirror;
    float scale;
    RECT expected;
  } cases[] = {
      {0, 1, {110, 50, 130, 58}},
      {kSpriteMirrorX, 1, {70, 50, 90, 58}},
      {kSpriteMirrorY, 1, {110, 42, 130, 50}},
      {0, 2, {120, 50, 160, 66}},
  };
  // The same sprite is drawn again without a step between, so a direct `Draw` must work out the
  // bounds anew although `drawn` is already 1.
  for (const Case& k : cases) {
    s->flags = kSpriteVisible | k.mirror;
    s->scale[0] = s->scale[1] = k.scale;
    s->Draw(true);
    EXPECT_EQ(s->bounds.left, k.expected.left) << k.mirror << " x" << k.scale;
    EXPECT_EQ(s->bounds.top, k.expected.top);
    EXPECT_EQ(s->bounds.right, k.expected.right);
    EXPECT_EQ(s->bounds.bottom, k.expected.bottom);
    EXPECT_EQ(s->drawn, 1);
  }
  // Another pattern has no parts: the bounds are the empty inverted rectangle.
  s->pattern = 3;
  s->Draw(true);
  EXPECT_EQ(s->bounds.left, 0x7FFFFFFF);
  EXPECT_EQ(s->bounds.right, static_cast<LONG>(0x80000001));
}

TEST_F(SpriteBounds, TheScreenPassDrawsVisibleScreenSpritesOncePerFrame) {
  ISprite* shown = Make("p0");
  ISprite* hidden = Make("p0");
  ISprite* field = Make("p0");
  // This one has no sprite file behind it; the pass must skip it even though it is visible.
  ISprite* empty = new ISprite();
  for (ISprite* s : {shown, hidden, field, empty}) s->flags = kSpriteVisible;
  hidden->flags = 0;
  field->mode = kSpriteModeField;
  DrawAllScreenSprites();
  EXPECT_EQ(shown->drawn, 1);
  EXPECT_EQ(hidden->drawn, 0);
  EXPECT_EQ(field->drawn, 0);
  EXPECT_EQ(empty->drawn, 0);
  // A marker value: a second draw would overwrite it with the real left edge.
  shown->bounds.left = 12345;  // untouched while the flag holds
  DrawAllScreenSprites();
  EXPECT_EQ(shown->bounds.left, 12345);
  // A step of no time is enough to clear `drawn`, which lets the next pass draw the sprite again.
  StepAllSprites(0);
  EXPECT_EQ(shown->drawn, 0);
}

}  // namespace
