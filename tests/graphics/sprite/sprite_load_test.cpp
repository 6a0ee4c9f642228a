/*
 * Loads sprite files from a scratch folder and checks who owns what: sprites of one path share a
 * counted data record, and that record holds the textures and sounds made by the fake resources.
 * The tests follow the record from first load through sharing, failed loads, replacement by
 * another file and copying, to its release by the last sprite. Reference counts and the live
 * counters of the fake are the main evidence. The base fixture repeats the leak checks after each
 * test.
 */
#include <gtest/gtest.h>

#include "graphics/sprite/sprite_data.h"
#include "sprite_fixture.h"

namespace {

class SpriteLoad : public SpriteFixture {};

TEST_F(SpriteLoad, InstancesShareOneRecordPerPathAndTheLastReleaseFreesIt) {
  // The third animation repeats the first one's name in another case, to show which of the two a
  // search returns.
  SpriteFileContents c = SimpleSprite("SPA5", {{"Stand", "s100 p1-4"}, {"walk", "p0(se001)"}, {"STAND", "p7"}});
  c.textures.push_back({"second.png", 3});
  c.pointLists = {{}, {{10, -20}, {30, 40}}};
  PutSprite("hero", c);
  ISprite* a = ISprite::Create("hero");
  ASSERT_NE(a, nullptr) << LogText();
  // The upper-case name must reach the same record, so paths are matched without regard to case.
  ISprite* b = ISprite::Create("HERO");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->data, b->data);
  EXPECT_EQ(a->data->refCount, 2);
  EXPECT_EQ(SpriteDataCount(), 1u);
  EXPECT_NE(a->serial, b->serial);

  // Pictures are looked up beside the sprite file, sounds by name.
  ASSERT_EQ(resources_.loadedTextures.size(), 2u);
  EXPECT_EQ(resources_.loadedTextures[0], EngineFolder() + "sprite\\pic.png");
  EXPECT_EQ(resources_.loadedTextures[1], EngineFolder() + "sprite\\second.png");
  EXPECT_EQ(resources_.createdSounds, (std::vector<std::string>{"se001"}));
  const SpriteData* d = a->data;
  EXPECT_EQ(d->blendModes[1], 3);
  EXPECT_EQ(d->soundCount, 1);
  EXPECT_EQ(a->soundCount, 1);
  EXPECT_EQ(d->animationCount, 3);
  EXPECT_EQ(d->partCount, 8);
  // The record holds a position and a width, the loaded part a rectangle: 0 + 8 = 8.
  EXPECT_EQ(d->parts[3].source.right, 8);
  EXPECT_EQ(d->PointList(1).count, 2);
  EXPECT_EQ(d->PointList(1).points[0].y, -20);
  // An empty list has no array at all, and an index past the last list reads as empty, so callers
  // go by count.
  EXPECT_EQ(d->PointList(0).points, nullptr);
  EXPECT_EQ(d->PointList(9).count, 0);

  // Names are found without regard to case; a repeated name keeps the first animation.
  EXPECT_EQ(FindSpriteAnimation(d, "stand"), 0);
  EXPECT_EQ(FindSpriteAnimation(d, "WALK"), 1);
  // With a length of 4 only "walk" of "walker" is compared.
  EXPECT_EQ(FindSpriteAnimation(d, "walker", 4), 1);
  EXPECT_EQ(FindSpriteAnimation(d, "run"), -1);
  // Four patterns at 100 ms each make 0.4 seconds; an unknown name has length zero.
  EXPECT_DOUBLE_EQ(a->GetAnimationLength("stand"), 0.4);
  EXPECT_DOUBLE_EQ(a->GetAnimationLength("run"), 0.0);
  EXPECT_EQ(a->filter, 1);
  EXPECT_EQ(a->colour, 0xFFFFFFFFu);
  EXPECT_EQ(a->scale[2], 1.0f);
  EXPECT_EQ(a->blendOverride, 5);

  // The first delete only lowers the count from 2 to 1, so the textures must still be alive.
  delete a;
  EXPECT_EQ(SpriteDataCount(), 1u);
  EXPECT_EQ(resources_.liveTextures, 2);
  delete b;
  EXPECT_EQ(SpriteDataCount(), 0u);
  EXPECT_EQ(resources_.liveTextures, 0);
  EXPECT_EQ(resources_.liveSounds, 0);
}

TEST_F(SpriteLoad, FailuresLeaveNothingCachedAndSayWhy) {
  SpriteFileContents c = SimpleSprite("SPA4", {{"A", "p1"}});
  // The good picture comes first in the list, so the load fails with one texture already made, and
  // that one must be released.
  c.textures.push_back({"broken.png", 0});
  PutSprite("broken", c);
  resources_.failingTextures = {"broken.png"};
  EXPECT_EQ(ISprite::Create("broken"), nullptr);
  EXPECT_EQ(SpriteDataCount(), 0u);
  EXPECT_EQ(SpriteCount(), 0u);
  EXPECT_EQ(resources_.liveTextures, 0);

  EXPECT_EQ(ISprite::Create("nothing"), nullptr);
  EXPECT_NE(LogText().find("sprite\\nothing.spr is not found."), std::string::npos) << LogText();

  // The length is given because the text has zero bytes that would otherwise end the string.
  // Twelve bytes make a full header, so the version is what gets refused.
  Put("sprite/bad.spr", std::string("SPX1\0\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(ISprite::Create("bad"), nullptr);
  EXPECT_NE(LogText().find("LoadSpriteData: error: unknown sprite file version \"" + EngineFolder() + "sprite\\bad.spr\""),
            std::string::npos)
      << LogText();

  // 65280 is 0xFF00, a value the compiled pattern lists keep for their markers.
  PutSprite("markers", SimpleSprite("SPA4", {{"A", "p65280"}}));
  EXPECT_EQ(ISprite::Create("markers"), nullptr);
  EXPECT_NE(LogText().find("LoadSpriteData: error: a pattern number falls on the list markers"), std::string::npos);
  EXPECT_EQ(resources_.liveTextures, 0);

  // A name that climbs out of the sprite folder and a null name both give null and cache nothing.
  EXPECT_EQ(ISprite::Create("..\\outside"), nullptr);
  EXPECT_EQ(ISprite::Create(nullptr), nullptr);
  EXPECT_EQ(SpriteDataCount(), 0u);
}

TEST_F(SpriteLoad, ASoundThatCannotBeMadeOnlyLosesItsItem) {
  resources_.failingSounds = {"gone"};
  ISprite* s = Make("p1(gone)2(se002)");
  ASSERT_NE(s, nullptr);
  // The sprite still loads, and the failed sound leaves no empty slot in the count.
  EXPECT_EQ(s->data->soundCount, 1);
  EXPECT_EQ(resources_.createdSounds, (std::vector<std::string>{"se002"}));
}

TEST_F(SpriteLoad, LoadingAnotherFileDropsTheOldAnimationInsteadOfWalkingFreedWords) {
  ISprite* s = Make("s10 p1-4");
  ASSERT_TRUE(s->SetAnimation("A", kSpriteVisible | kSpritePlaying | kSpriteLoop, 0));
  PutSprite("other", SimpleSprite("SPA4", {{"B", "p5"}}));
  ASSERT_TRUE(s->Load("other"));
  EXPECT_EQ(SpriteDataCount(), 1u);
  // The old commands belonged to the data that Load released. The step must therefore leave the
  // pattern at 1 and find the playing flag cleared.
  EXPECT_TRUE(s->StepAnimation(0.5));
  EXPECT_EQ(s->pattern, 1u);
  EXPECT_EQ(s->flags & kSpritePlaying, 0u);
  // Reloading the same file keeps the animation.
  ASSERT_TRUE(s->SetAnimation("B", kSpritePlaying | kSpriteLoop, 0));
  ASSERT_TRUE(s->Load("other"));
  // Loading the same path again must not add a second reference for the same sprite.
  EXPECT_EQ(s->data->refCount, 1);
  EXPECT_NE(s->commandStart, nullptr);
}

TEST_F(SpriteLoad, CopiesShareTheDataOnceTheCallerAddsItsReference) {
  ISprite* a = Make("s100 p1-4");
  // Starting 0.15 seconds in, at 100 ms a pattern, lands in the second one, pattern 2. The copy's
  // step of 0.1 reaches 0.25 and so pattern 3, while the source stays where it was.
  a->SetAnimation("A", kSpritePlaying | kSpriteLoop, 0.15);
  a->offset[0] = 12;
  a->ownerWords[3] = 7;
  auto* b = new ISprite();
  b->CopyState(*a);
  // CopyState copies the data pointer without counting it. The reference has to be added before
  // either sprite is deleted, or the two deletes would release one reference twice.
  b->data->AddRef();
  b->serial = NextSpriteSerial();
  EXPECT_EQ(b->pattern, 2u);
  EXPECT_EQ(b->offset[0], 12.0f);
  EXPECT_EQ(b->ownerWords[3], 7u);
  EXPECT_NE(b->serial, a->serial);
  b->StepAnimation(0.1);
  EXPECT_EQ(b->pattern, 3u);
  EXPECT_EQ(a->pattern, 2u);
  delete a;
  // One reference is left, so the data outlives the sprite that loaded it.
  EXPECT_EQ(b->data->refCount, 1);
}

}  // namespace
