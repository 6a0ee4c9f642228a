// The sprite object: the direction drawing chosen from the angle to the field camera, the
// animation phase kept when only the direction changes, and the sprite's placement.
#include <gtest/gtest.h>

#include <memory>

#include "field/field_map_info.h"
#include "field/object_list.h"
#include "field/scene_direction.h"
#include "field/sprite_object.h"
#include "graphics/sprite/sprite_fixture.h"

namespace brosselt {
namespace {

// Drives a sprite object through yaw, camera, animation and placement changes and reads the
// results back from its sprite. The drawing depends on the object's yaw relative to the global
// field camera, so the fixture sets that camera to a known yaw and restores it afterwards.
// SetAnime picks a drawing at once, while later turns and moves are checked after Update. Scene
// directions and the object list are global too and are emptied after each test.
constexpr float kDegree = 0.017453292f;

class SpriteObjectTest : public SpriteFixture {
 protected:
  void SetUp() override {
    SpriteFixture::SetUp();
    savedCamera_ = g_FieldMapInfo.camera;
    g_FieldMapInfo.camera.yaw = 0.0f;
    std::vector<SpriteAnimationRecord> animations;
    // Both motions get drawings 0 to 7, which covers every number that the eight-direction modes
    // can ask for.
    for (const char* base : {"STAND_", "WALK_"})
      for (int i = 0; i < 8; ++i) animations.push_back({base + std::to_string(i), "s100 p1-8"});
    PutSprite("hero", SimpleSprite("SPA4", animations));
  }
  void TearDown() override {
    // These lists are filled through free functions and may still hold objects with sprites, so
    // they are emptied before the sprite fixture is torn down.
    ClearSceneDirections();
    ClearObjects();
    g_FieldMapInfo.camera = savedCamera_;
    SpriteFixture::TearDown();
  }

  std::shared_ptr<CSpriteObj> Make(std::int32_t mode) {
    auto o = std::make_shared<CSpriteObj>();
    // EXPECT is used because googletest's ASSERT macros cannot appear in a function that returns a
    // value.
    EXPECT_TRUE(o->Load("hero")) << LogText();
    o->definition.directionMode = mode;
    return o;
  }
  static bool Mirrored(const CSpriteObj& o) { return (o.Sprite()->flags & kSpriteMirrorX) != 0; }

  SFieldCamera savedCamera_;
};

TEST_F(SpriteObjectTest, LoadingSetsTheFieldLayerAndItsScale) {
  auto o = Make(8);
  EXPECT_EQ(o->Sprite()->mode, kSpriteModeField);
  EXPECT_EQ(o->Sprite()->pixelsPerUnit, 40.0f);
  CSpriteObj missing;
  // A failed Load leaves the object without a sprite, and the calls that follow must still be
  // harmless.
  EXPECT_FALSE(missing.Load("nothing"));
  missing.SetAnime("STAND_%d", true, 0);  // without a sprite nothing happens
  missing.Update(0.1);
  EXPECT_TRUE(missing.CurrentAnime().empty());
}

TEST_F(SpriteObjectTest, ThePatternTakesTheDrawingSeenFromTheCamera) {
  struct Case {
    std::int32_t mode;
    // What counts is yaw minus camera yaw, wrapped to a full turn: 180 seen from 90 gives the same
    // mirrored STAND_2 as 90 seen from 0, and -90 acts as 270.
    float yaw, cameraYaw;  // degrees
    const char* name;
    bool mirror;
  } cases[] = {
      {8, 90, 0, "STAND_2", true},   {8, 270, 0, "STAND_2", false}, {8, 0, 0, "STAND_4", false},
      {8, 180, 90, "STAND_2", true}, {8, -90, 0, "STAND_2", false}, {8, 180, 0, "STAND_0", false},
      {-8, 90, 0, "STAND_6", false}, {-4, 230, 0, "STAND_1", false}, {2, 45, 0, "STAND_1", true},
      {0, 45, 0, "STAND_0", false},
  };
  for (const Case& c : cases) {
    auto o = Make(c.mode);
    // Both yaws have to be set before SetAnime, which chooses the drawing immediately; no Update
    // follows here.
    g_FieldMapInfo.camera.yaw = c.cameraYaw * kDegree;
    o->SetYaw(c.yaw * kDegree);
    o->SetAnime("STAND_%d", true, 0.0);
    EXPECT_EQ(o->CurrentAnime(), c.name) << c.mode << " at " << c.yaw;
    EXPECT_EQ(o->Sprite()->animationName, c.name) << c.mode << " at " << c.yaw;
    EXPECT_EQ(Mirrored(*o), c.mirror) << c.mode << " at " << c.yaw;
  }
}

// A name without a number is played as it stands whatever the angle; the direction only decides
// the mirroring, here on at 90 degrees and off at 270.
TEST_F(SpriteObjectTest, APlainNameMirrorsOnTheLeftHalf) {
  auto o = Make(8);
  o->SetYaw(90 * kDegree);
  o->SetAnime("WALK_1", true, 0.0);
  EXPECT_EQ(o->CurrentAnime(), "WALK_1");
  EXPECT_TRUE(Mirrored(*o));
  o->SetYaw(270 * kDegree);
  o->Update(0.01);
  EXPECT_FALSE(Mirrored(*o));
  EXPECT_NEAR(o->RelativeAngle(), 270 * kDegree, 1e-5f);
}

TEST_F(SpriteObjectTest, TurningKeepsThePhaseAndANewMotionStartsAtItsTime) {
  auto o = Make(8);
  o->SetYaw(90 * kDegree);
  o->SetAnime("STAND_%d", true, 0.0);
  o->Update(0.25);
  EXPECT_NEAR(o->Sprite()->elapsed, 0.25, 1e-9);

  // Only the direction changes: the new drawing goes on from 0.25.
  o->SetYaw(0.0f);
  // The phase runs on across the change of drawing: 0.25 + 0.1 = 0.35. Restarting it here would
  // make a walking figure stumble at each turn.
  o->Update(0.1);
  EXPECT_EQ(o->CurrentAnime(), "STAND_4");
  EXPECT_NEAR(o->Sprite()->elapsed, 0.35, 1e-9);

  // Another motion starts at the time given, and the step of SetAnime advances nothing.
  o->SetAnime("WALK_%d", true, 0.05);
  EXPECT_EQ(o->CurrentAnime(), "WALK_4");
  EXPECT_NEAR(o->Sprite()->elapsed, 0.05, 1e-9);

  // The same name again goes on; after ClearAnime it starts over.
  o->SetAnime("WALK_%d", true, 0.0);
  EXPECT_NEAR(o->Sprite()->elapsed, 0.05, 1e-9);
  o->ClearAnime();
  o->SetAnime("WALK_%d", false, 0.0);
  EXPECT_NEAR(o->Sprite()->elapsed, 0.0, 1e-9);
  // The mirror bit is masked out, since it follows the direction and not the arguments of
  // SetAnime.
  EXPECT_EQ(o->Sprite()->flags & ~kSpriteMirrorX, 9u);
}

TEST_F(SpriteObjectTest, SetAnimeDoesNotAdvanceTheSceneDirection) {
  auto o = Make(8);
  AddObject(o);
  ASSERT_TRUE(BeginSceneDirection(o));
  // A linear move of x from 0 to 10 over one second, so the position reveals how far the clock has
  // run.
  AddSceneCommand(SceneTween(kScenePosition, 0.0, 1.0, "t_lerp", 10.0f, 0.0f, 0.0f));
  EndSceneDirection(2.0);
  // The 0.5 is a start time within the animation, not elapsed time, so neither the scene clock nor
  // the position may move.
  o->SetAnime("STAND_%d", true, 0.5);
  EXPECT_EQ(FindSceneDirection(o.get())->clock, 0.0);
  EXPECT_EQ(o->GetPos().x, 0.0f);
  o->SetTimeRate(2.0);
  // The time rate scales the step before it reaches the scene: 0.25 * 2 = 0.5 on the clock, which
  // is halfway, x = 5.
  o->Update(0.25);
  EXPECT_EQ(FindSceneDirection(o.get())->clock, 0.5);
  EXPECT_FLOAT_EQ(o->GetPos().x, 5.0f);
}

TEST_F(SpriteObjectTest, ABadPatternIsLoggedAndPlayedAsAName) {
  auto o = Make(8);
  // The pattern holds a percent sign but no usable number, so the raw text becomes the current
  // name and is also written to the log.
  o->SetAnime("STAND_%s", true, 0.0);
  EXPECT_NE(LogText().find("STAND_%s"), std::string::npos);
  EXPECT_EQ(o->CurrentAnime(), "STAND_%s");
  o->Update(0.1);  // no such animation: nothing plays and nothing breaks
}

TEST_F(SpriteObjectTest, TheSpriteIsPlacedFromTheChannels) {
  auto o = Make(8);
  o->definition.sizeFactor = 2.0f;
  o->definition.heightOffset = 0.5f;
  o->SetPos(1, 2, 3);
  o->SetOffset(1, 1, 1);
  o->SetScale(2, 3, 4);
  o->SetAngle(0.0f, 0.0f, 0.75f);
  o->SetColor(1.5f, 0.5f, -1.0f, 0.5f);
  // A step of zero places the sprite without advancing its animation.
  o->Update(0.0);
  const ISprite* s = o->Sprite();
  EXPECT_FLOAT_EQ(s->position[0], 2.0f);
  // Position and offset add up, and the height offset raises y only: 2 + 1 + 0.5 = 3.5.
  EXPECT_FLOAT_EQ(s->position[1], 3.5f);
  EXPECT_FLOAT_EQ(s->position[2], 4.0f);
  // The size factor multiplies x and y, giving 2 * 2 = 4 and 3 * 2 = 6; z keeps its scale of 4.
  EXPECT_FLOAT_EQ(s->scale[0], 4.0f);
  EXPECT_FLOAT_EQ(s->scale[1], 6.0f);
  EXPECT_FLOAT_EQ(s->scale[2], 4.0f);
  // Channels are clamped to 0..1 and packed as alpha, red, green, blue: 1.5 becomes FF, -1 becomes
  // 00, and 0.5 * 255 = 127.5 rounds up to 80.
  EXPECT_EQ(s->colour, 0x80FF8000u);
  EXPECT_FLOAT_EQ(s->angle, 0.75f);

  // An inactive object leaves its sprite alone.
  o->SetFlag(CObject::kActive, false);
  o->SetPos(9, 9, 9);
  o->Update(0.1);
  // The old x of 2 remains; an active object would have moved to 9 + 1 = 10.
  EXPECT_FLOAT_EQ(s->position[0], 2.0f);
}

}  // namespace
}  // namespace brosselt
