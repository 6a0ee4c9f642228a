// The scenario's pictures: the order in which transitions run, what each kind changes, quakes,
// stands from the table with their left and right pictures, the picture commands' edge cases,
// wipes through the transition effect and without it, and a stand fading in over a background (also
// from pictures a script names, decoded ahead; a stand of no opacity is not drawn).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "core/files/archives.h"
#include "core/files/resource_path.h"
#include "graphics/golden_image.h"
#include "graphics/picture_loader.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/image/png_file.h"
#include "scenario/game_state.h"
#include "scenario/message_window.h"
#include "scenario/picture_commands.h"
#include "scenario/scenario_items.h"
#include "scenario_fixture.h"

namespace {

class ScenarioItemsTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    DeleteScenarioItems();
    ResetPictureCommands();
    g_Settings.AdvEffectEnable = 1;
  }
  void TearDown() override {
    DeleteScenarioItems();
    ResetPictureCommands();
    ScenarioTest::TearDown();
  }

  // A picture of the program folder, each pixel from `colour` (ARGB).
  void PutPicture(const std::string& relative, int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
    const std::filesystem::path path = std::filesystem::path(Game()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.push_back(colour(x, y));
    ASSERT_TRUE(platform::WritePngFile(path.string(), w, h, pixels.data()));
  }

  static void Effect(int kind, double x, double y = 0, double seconds = 1000, const char* name = "") {
    EffectCommand(kind, x, y, 0, 0, 0, 0, name, seconds, 1000);
  }

  std::vector<std::uint32_t> DrawFrame() {
    g_d3dApp->BeginScene();
    DrawScenarioItems();
    std::vector<std::uint32_t> frame;
    int w = 0, h = 0;
    EXPECT_TRUE(g_d3dApp->ReadBackBuffer(frame, &w, &h));
    g_d3dApp->EndScene();
    EXPECT_EQ(w, 1024);
    return frame;
  }
  // A sky and a figure's left picture, for ShowStandOverSky.
  void PutSkyAndFigure() {
    PutPicture("bmp/visual/sky.png", 64, 36, [](int, int y) { return 0xFF000000u | (40u + y * 4) << 8 | 0xC0u; });
    PutPicture("bmp/stand/s_cc01l.png", 32, 64, [](int x, int y) {
      const int dx = x - 16, dy = y - 20;
      return dx * dx + dy * dy < 100 || (y > 30 && std::abs(dx) < 8 + (y - 30) / 4) ? 0xFFF0A040u : 0u;
    });
  }
  // The figure fading in over the sky, half way, against its golden picture.
  void ShowStandOverSky();
  static std::uint32_t At(const std::vector<std::uint32_t>& frame, int x, int y) {
    return frame[static_cast<std::size_t>(y) * 1024 + x] & 0x00FFFFFFu;
  }
};

int Alpha(const CLayer* l) { return static_cast<int>(l->colour >> 24); }

TEST_F(ScenarioItemsTest, ABlockingTransitionHoldsBackTheOnesAfterIt) {
  struct Case {
    double fadeSeconds;  // positive blocks
    std::vector<std::pair<int, float>> alphaAndX;  // after each half-second step
  };
  const Case cases[] = {
      {1.0, {{128, 0.0f}, {0, 0.0f}, {0, 256.0f}, {0, 512.0f}}},
      {-1.0, {{128, 256.0f}, {0, 512.0f}}},
  };
  for (const Case& c : cases) {
    LayerCommand("", "L", 255, 255, 255, 255, 5, 100, 100);
    Effect(kTransAlpha, 0.0, 0, c.fadeSeconds);
    Effect(kTransPosition, 0.5, 0, -1.0);
    Effect(0, 0, 0, 0, "L");
    CLayer* l = FindLayer("L");
    ASSERT_NE(l, nullptr);
    for (const auto& [alpha, x] : c.alphaAndX) {
      AdvanceScenarioItems(0.5);
      EXPECT_NEAR(Alpha(l), alpha, 1) << c.fadeSeconds;
      EXPECT_FLOAT_EQ(l->position[0], x) << c.fadeSeconds;
    }
    EXPECT_TRUE(l->transitions.empty());
  }
}

TEST_F(ScenarioItemsTest, EachKindChangesItsField) {
  struct Case {
    int kind;
    double x, y;
    std::function<bool(const ScenarioItem&)> check;
  };
  const Case cases[] = {
      {kTransPivot, 0.01, 0.02,
       [](const ScenarioItem& i) {  // an instant pivot change keeps the picture in place
         return std::fabs(i.layer->pivot[0] - 10.24f) < 1e-3f && std::fabs(i.layer->position[0] - 10.24f) < 1e-3f;
       }},
      {kTransPosition, 0.5, 0.5,
       [](const ScenarioItem& i) { return i.layer->position[0] == 512 && i.layer->position[1] == 288; }},
      {kTransOffset, 0.25, 0, [](const ScenarioItem& i) { return i.layer->position[0] == 256; }},
      {kTransAlpha, 0.5, 0, [](const ScenarioItem& i) { return Alpha(i.layer) == 127; }},
      {kTransScale, 2, 3, [](const ScenarioItem& i) { return i.layer->scale[0] == 2 && i.layer->scale[1] == 3; }},
      {kTransRotation, 0.25, 0,
       [](const ScenarioItem& i) { return std::fabs(i.layer->rotation - 1.5707963f) < 1e-5f; }},
      {kTransNothing, 1, 1, [](const ScenarioItem& i) { return i.layer->position[0] == 0; }},
      {kTransQuake, 4, 2, [](const ScenarioItem& i) { return i.layer->quake[0] == 4 && i.layer->quake[1] == 2; }},
      {kTransBlend, 2, 0,
       [](const ScenarioItem& i) {
         return i.layer->sourceBlend == D3DBLEND_SRCALPHA && i.layer->destinationBlend == D3DBLEND_ONE;
       }},
      {kTransPriority, 42, 0, [](const ScenarioItem& i) { return i.priority == 42; }},
      {kTransScroll, 0.5, 0.25,
       [](const ScenarioItem& i) { return i.layer->scroll[0] == 0.5f && i.layer->scroll[1] == 0.25f; }},
  };
  for (const Case& c : cases) {
    LayerCommand("", "L", 255, 255, 255, 255, 5, 100, 100);
    Effect(c.kind, c.x, c.y);
    Effect(0, 0, 0, 0, "L");
    ScenarioItem* item = FindScenarioItem("L");
    ASSERT_NE(item, nullptr) << c.kind;
    EXPECT_TRUE(c.check(*item)) << "kind " << c.kind;
  }
  // Colour: every channel moves, halfway after half the time.
  LayerCommand("", "L", 255, 255, 255, 255, 5, 100, 100);
  EffectCommand(kTransColour, 0, 0, 255, 0, 0, 255, "", 1.0, 1000);
  Effect(0, 0, 0, 0, "L");
  AdvanceScenarioItems(0.5);
  EXPECT_EQ(FindLayer("L")->colour, 0xFF8080FFu);
  // The end transition deletes the item at once when nothing blocks before it.
  Effect(kTransEnd, 0);
  Effect(0, 0, 0, 0, "L");
  EXPECT_EQ(FindScenarioItem("L"), nullptr);
  EXPECT_EQ(PendingTransitionCount(), 0u);
}

TEST_F(ScenarioItemsTest, ScrollingMovesTheCoordinatesAndTheFilterFollowsTheChanges) {
  LayerCommand("", "L", 255, 255, 255, 255, 5, 100, 100);
  CLayer* l = FindLayer("L");
  AdvanceScenarioItems(0.1);
  EXPECT_EQ(l->filter, D3DTEXF_POINT);  // unscaled, unturned and still
  Effect(kTransScroll, 0.75, 0);
  Effect(0, 0, 0, 0, "L");
  auto u = [&](int vertex) {
    float v = 0;
    std::memcpy(&v, l->vertices.data() + static_cast<std::size_t>(vertex) * l->vertexStride + 20, sizeof v);
    return v;
  };
  for (float expected : {0.75f, 0.5f, 0.25f, 1.0f}) {  // u of the left corners, kept in [-1, 1]
    AdvanceScenarioItems(1.0);
    EXPECT_FLOAT_EQ(u(0), expected);
    EXPECT_EQ(l->filter, D3DTEXF_LINEAR);
  }
}

TEST_F(ScenarioItemsTest, RepeatStartsTheListAgain) {
  LayerCommand("", "L", 255, 255, 255, 255, 5, 100, 100);
  Effect(kTransOffset, 100.0 / 1024, 0, 0.1);
  Effect(kTransRepeat, 0);
  Effect(0, 0, 0, 0, "L");
  CLayer* l = FindLayer("L");
  for (float x : {100.0f, 100.0f, 200.0f, 200.0f, 300.0f}) {
    AdvanceScenarioItems(0.1);
    EXPECT_NEAR(l->position[0], x, 1e-3f);
  }
}

TEST_F(ScenarioItemsTest, QuakeOffsetsStayBelowTheAmplitudeInHundredths) {
  struct Case {
    float amplitude;
    float largest;
  };
  for (const Case& c : {Case{0.5f, 0.49f}, Case{-0.5f, 0.49f}, Case{3.0f, 2.99f}, Case{0.005f, 0.0f},
                        Case{0.0f, 0.0f}, Case{std::nanf(""), 0.0f}}) {
    std::set<float> seen;
    for (int i = 0; i < 2000; ++i) {
      const float r = QuakeOffset(c.amplitude);
      ASSERT_LE(std::fabs(r), c.largest + 1e-6f) << c.amplitude;
      EXPECT_NEAR(r * 100, std::round(r * 100), 1e-3f);
      seen.insert(r);
    }
    if (c.largest > 0) {
      EXPECT_GT(seen.size(), 20u) << c.amplitude;
    }
  }
  // On a layer: a new offset every 1/60 s around the base, back on the base at amplitude 0.
  LayerCommand("", "L", 255, 255, 255, 255, 5, 100, 100);
  Effect(kTransQuake, 0.5, 0);
  Effect(0, 0, 0, 0, "L");
  CLayer* l = FindLayer("L");
  AdvanceScenarioItems(1.0 / 120);
  EXPECT_EQ(l->position[0], 0.0f);
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    AdvanceScenarioItems(1.0 / 60);
    EXPECT_LE(std::fabs(l->position[0]), 0.49f + 1e-6f);
    EXPECT_EQ(l->position[1], 0.0f);
    moved = moved || l->position[0] != 0.0f;
  }
  EXPECT_TRUE(moved);
  Effect(kTransQuake, 0, 0);
  Effect(0, 0, 0, 0, "L");
  EXPECT_EQ(l->position[0], 0.0f);
}

TEST_F(ScenarioItemsTest, StandsTakeTheirPlaceAndTheirSidesPicture) {
  const auto figure = [](int, int) { return 0xFF3050C0u; };
  PutPicture("bmp/stand/s_aa01l.png", 32, 64, figure);
  PutPicture("bmp/stand/s_aa01r.png", 32, 64, figure);
  PutPicture("bmp/stand/s_aa02.png", 32, 64, figure);
  struct Case {
    const char* name;
    float x;
    const char* ends;
  };
  for (const Case& c : {Case{"s_aa01", 100.0f, "s_aa01l.png"}, Case{"s_aa01", 512.0f, "s_aa01r.png"},
                        Case{"s_aa01", 900.0f, "s_aa01r.png"}, Case{"s_aa02", 900.0f, "s_aa02.png"}})
    EXPECT_TRUE(StandPicturePath(c.name, c.x).ends_with(c.ends)) << c.name << " " << c.x;

  CLayer* l = ShowStand("s_aa01", 4, 0.0);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(std::string(l->texture->sourcePath).ends_with("s_aa01l.png"));
  EXPECT_EQ(FindScenarioItem("s_aa01")->priority, 108);
  EXPECT_FLOAT_EQ(l->position[0], 256.0f);
  EXPECT_FLOAT_EQ(l->position[1], 576 * 0.45f);
  EXPECT_FLOAT_EQ(l->scale[0], 0.8f);
  // Shown again at its place: the same layer, nothing runs.
  EXPECT_EQ(ShowStand("s_aa01", 4, 0.5), l);
  EXPECT_TRUE(l->transitions.empty());
  // At another place: it slides there and takes that place's scale over the fade time.
  EXPECT_EQ(ShowStand("s_aa01", 6, 0.5), l);
  EXPECT_EQ(l->transitions.size(), 2u);
  for (int i = 0; i < 5; ++i) AdvanceScenarioItems(0.25);
  EXPECT_FLOAT_EQ(l->position[0], 512.0f);
  EXPECT_FLOAT_EQ(l->scale[0], 0.6f);
  EXPECT_EQ(FindScenarioItem("s_aa01")->priority, 100);
  // Position 1: another picture of the same character takes the old one's place at once
  // and the screen cross-fades; a missing picture shows nothing.
  CLayer* other = ShowStand("s_aa02", 1, 0.5);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(FindScenarioItem("s_aa01"), nullptr);
  EXPECT_FLOAT_EQ(other->position[0], 512.0f);
  EXPECT_EQ(other->positionCode, 6);
  EXPECT_NE(FindScenarioItem("FADE"), nullptr);
  EXPECT_EQ(ShowStand("s_zz01", 3, 0.0), nullptr);
  EXPECT_EQ(FindScenarioItem("s_zz01"), nullptr);
  EXPECT_NE(LogText().find("s_zz01"), std::string::npos);
  // An empty name fades out the stand of that place and ends it.
  EXPECT_EQ(ShowStand("", 6, 0.5), nullptr);
  for (int i = 0; i < 5; ++i) AdvanceScenarioItems(0.25);
  EXPECT_EQ(FindScenarioItem("s_aa02"), nullptr);
  EXPECT_EQ(FindScenarioItem("FADE"), nullptr);
}

TEST_F(ScenarioItemsTest, PictureCommandEdgeCases) {
  // An empty file and name with black and negative sizes: an opaque full-view panel "BG".
  LayerCommand("", "", 255, 0, 0, 0, -1, -1, -1);
  ScenarioItem* bg = FindScenarioItem("bg");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->priority, 0);
  EXPECT_EQ(bg->layer->colour, 0xFF000000u);
  EXPECT_EQ(bg->layer->width, 1024u);
  EXPECT_EQ(bg->layer->height, 576u);
  // "#" copies BG; without BG nothing is made but the name is remembered.
  LayerCommand("#", "copy", 0, 0, 0, 0, 3, 1, 1);
  EXPECT_NE(FindScenarioItem("copy"), nullptr);
  ClearCommand("*BG");
  EXPECT_EQ(FindScenarioItem("copy"), nullptr);
  EXPECT_NE(FindScenarioItem("BG"), nullptr);
  ClearCommand("");
  LayerCommand("#", "again", 0, 0, 0, 0, 3, 1, 1);
  EXPECT_EQ(FindScenarioItem("again"), nullptr);
  EXPECT_EQ(LastItemName(), "again");
  // A missing picture: no item, a log line.
  LayerCommand("nothere", "P", 0, 0, 0, 0, 3, 1, 1);
  EXPECT_EQ(FindScenarioItem("P"), nullptr);
  EXPECT_NE(LogText().find("nothere"), std::string::npos);
  // An instant move to the view's centre applies to the last item by an empty name.
  LayerCommand("", "M", 255, 9, 9, 9, 2, 10, 10);
  Effect(kTransPosition, 0.5, 0.5);
  Effect(0, 0, 0, 0, "");
  EXPECT_FLOAT_EQ(FindLayer("M")->position[0], 512.0f);
  // Priority and rename by name prefix, both case-insensitive.
  PriorityCommand("m", 77);
  EXPECT_EQ(FindScenarioItem("M")->priority, 77);
  RenameCommand("m", "N");
  EXPECT_NE(FindScenarioItem("n"), nullptr);
  EXPECT_EQ(LastItemName(), "N");
  // Sprites without a name are numbered; the items exist as sprites, not layers.
  SpriteCommand("dibo", "", 0.5, 0.5, "", false);
  const std::string first = LastItemName();
  SpriteCommand("dibo", "", 0.5, 0.5, "", false);
  const std::string second = LastItemName();
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(std::stoi(second.substr(2)), std::stoi(first.substr(2)) + 1);
  EXPECT_FALSE(ScenarioItemExists(first.c_str(), false));
}

TEST_F(ScenarioItemsTest, LayersOfOnePrioritySortRightToLeft) {
  LayerCommand("", "a", 255, 1, 1, 1, 5, 10, 10);
  LayerCommand("", "b", 255, 1, 1, 1, 5, 10, 10);
  LayerCommand("", "c", 255, 1, 1, 1, 1, 10, 10);
  FindLayer("b")->position[0] = 300;
  SortScenarioItems();
  const auto& items = ScenarioItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->name, "c");
  EXPECT_EQ(items[1]->name, "b");
  EXPECT_EQ(items[2]->name, "a");
}

TEST_F(ScenarioItemsTest, AWipeShowsThePictureWhereTheRuleIsBelowTheLayersAlpha) {
  PutPicture("bmp/visual/red.png", 64, 36, [](int, int) { return 0xFFFF0000u; });
  // Rule: dark on the left, light on the right, in grey and alpha alike.
  PutPicture("bmp/trans/ramp.png", 64, 36, [](int x, int) {
    const std::uint32_t v = static_cast<std::uint32_t>(x * 255 / 63);
    return v << 24 | v << 16 | v << 8 | v;
  });
  Put("shader/transition.fx", ScratchFolder::Read(std::string(VOSTREL_SOURCE_DIR) + "/content/shader/transition.fx"));
  for (double smooth : {0.05, 0.0}) {  // through the effect, and through the rule's alpha
    LayerCommand("", "", 255, 0, 0, 0, -1, -1, -1);
    LayerCommand("red", "W", 0, 0, 0, 0, 1, 16, 16);
    TransCommand("W", "ramp", smooth);
    ScenarioItem* w = FindScenarioItem("W");
    ASSERT_NE(w->mask, nullptr);
    EXPECT_EQ(w->effect != nullptr, smooth > 0);
    Effect(kTransAlpha, 0.5);
    Effect(0, 0, 0, 0, "W");
    const auto frame = DrawFrame();
    EXPECT_EQ(At(frame, 100, 300), 0xFF0000u) << smooth;
    EXPECT_EQ(At(frame, 924, 300), 0x000000u) << smooth;
    TransCommand("W", "", 0);
    EXPECT_EQ(w->mask, nullptr);
    EXPECT_EQ(w->effect, nullptr);
  }
}

TEST_F(ScenarioItemsTest, AStandFadesInOverTheBackground) {
  PutSkyAndFigure();
  ShowStandOverSky();
}

// A stand's first frame of fading in shows nothing of it: the frame is the sky's alone, drawn
// as many times, and the stand's picture is sent only once it shows.
TEST_F(ScenarioItemsTest, AStandOfNoOpacityIsLeftOutUntilItShows) {
  PutSkyAndFigure();
  LayerCommand("sky", "", 0, 0, 0, 0, -1, 16, 16);
  AdvanceScenarioItems(0.0);
  DrawFrame();  // the sky's picture is sent
  std::uint64_t draws = platform::gpu::g_glDrawCount, sent = platform::gpu::g_glTextureBytesSent;
  const auto sky = DrawFrame();
  const std::uint64_t skyDraws = platform::gpu::g_glDrawCount - draws;
  StandCommand("s_cc01", 4, 1.0, 1000);
  AdvanceScenarioItems(0.0);
  CLayer* l = FindLayer("s_cc01");
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(Alpha(l), 0);
  draws = platform::gpu::g_glDrawCount;
  EXPECT_EQ(DrawFrame(), sky);
  EXPECT_EQ(platform::gpu::g_glDrawCount - draws, skyDraws);
  EXPECT_EQ(platform::gpu::g_glTextureBytesSent, sent);
  AdvanceScenarioItems(0.5);
  ASSERT_NEAR(Alpha(l), 128, 1);
  draws = platform::gpu::g_glDrawCount;
  const auto shown = DrawFrame();
  EXPECT_EQ(platform::gpu::g_glDrawCount - draws, skyDraws + 1);
  EXPECT_GT(platform::gpu::g_glTextureBytesSent, sent);
  EXPECT_NEAR(static_cast<int>(At(shown, 256, 259) >> 16), 0xF0 / 2, 3);  // half the figure over half the sky
}

TEST_F(ScenarioItemsTest, PicturesAScriptNamesAreDecodedAheadAndShowAsBefore) {
  PutSkyAndFigure();
  PictureLoader& loader = GamePictureLoader();
  const std::size_t before = loader.Outstanding();
  PrefetchScriptPictures(
      "_layer(\"sky\", \"\", 0, 0, 0, 0, -1, 16, 16)\n"
      "_stand( 's_cc01', 4, 1.0, 1000)\n"
      "_layer(\"#\", \"copy\", 0, 0, 0, 0, 3, 1, 1)\n"  // a copy of the screen: no file
      "_layer(name, \"x\")\n"                           // a name the text does not hold
      "_face(\"*\")\n");
  while (!loader.Idle()) std::this_thread::yield();
  // The sky and the stand's left picture (of its own picture and its two sides, the one
  // that is there).
  EXPECT_EQ(loader.Outstanding(), before + 2);
  EXPECT_GT(loader.HeldBytes(), 0u);
  // The same picture as without them; both were taken by their loads.
  ShowStandOverSky();
  EXPECT_EQ(loader.Outstanding(), before);
}

void ScenarioItemsTest::ShowStandOverSky() {
  LayerCommand("sky", "", 0, 0, 0, 0, -1, 16, 16);
  StandCommand("s_cc01", 4, 1.0, 1000);
  AdvanceScenarioItems(0.0);
  AdvanceScenarioItems(0.5);
  CLayer* l = FindLayer("s_cc01");
  ASSERT_NE(l, nullptr);
  EXPECT_NEAR(Alpha(l), 128, 1);
  const auto frame = DrawFrame();
  // The figure's middle is half the figure over half the sky.
  const std::uint32_t mid = At(frame, 256, 259);
  EXPECT_NEAR(static_cast<int>(mid >> 16), (0xF0 + 0) / 2, 3);
  std::vector<std::uint32_t> region;
  for (int y = 180; y < 340; ++y)
    for (int x = 216; x < 296; ++x) region.push_back(frame[static_cast<std::size_t>(y) * 1024 + x] | 0xFF000000u);
  ExpectGoldenImage(region, 80, 160, "tests/scenario/golden", "stand_fade.png");
}

TEST_F(ScenarioItemsTest, TheScreenFadeDissolvesOverItsWholeTimeEitherWay) {
  LayerCommand("", "", 255, 200, 0, 0, -1, -1, -1);
  for (double time : {0.5, -0.5}) {
    FadeScreen(time);
    CLayer* fade = FindLayer("FADE");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(FindScenarioItem("FADE")->priority, 199);
    EXPECT_EQ(fade->captured, 1);
    AdvanceScenarioItems(0.0);
    AdvanceScenarioItems(0.25);
    EXPECT_NEAR(Alpha(fade), 128, 1) << time;
    AdvanceScenarioItems(0.25);
    EXPECT_EQ(FindScenarioItem("FADE"), nullptr) << time;
  }
}

TEST_F(ScenarioItemsTest, SpritesMoveFadeAndPlayTheirAnimations) {
  const std::string pak = std::string(VOSTREL_BINARY_DIR) + "/bin/data.pak";
  std::filesystem::copy_file(pak, std::filesystem::path(Game()) / "data.pak");
  ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  WaitForArchives();
  SpriteCommand("dibo", "cur", 0.5, 0.25, "AUTO", true);
  ScenarioItem* item = FindScenarioItem("cur");
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->sprite, nullptr);
  CSprite* s = item->sprite;
  EXPECT_EQ(item->priority, 110);
  EXPECT_EQ(s->offset[0], 512.0f);
  EXPECT_EQ(s->offset[1], 144.0f);
  EXPECT_EQ(s->animationName, "AUTO");
  EXPECT_TRUE(s->flags & kSpriteVisible);
  EXPECT_TRUE(ScenarioItemExists("cur", true));
  EXPECT_FALSE(ScenarioItemExists("cur", false));
  // "#cur" clones the sprite with a serial of its own.
  SpriteCommand("#cur", "twin", 0, 0, "", false);
  ASSERT_NE(FindScenarioItem("twin"), nullptr);
  EXPECT_NE(FindScenarioItem("twin")->sprite->serial, s->serial);
  EXPECT_EQ(FindScenarioItem("twin")->sprite->data, s->data);
  // A move, a fade, a blend and another animation on the sprite's own fields.
  Effect(kTransOffset, 0.25, 0, 1.0);
  Effect(kTransAlpha, 0.0);
  Effect(kTransBlend, 2);
  EffectCommand(kTransAnimation, 0, 0, 0, 0, 0, 0, "SKIP", 1000, 1000);
  Effect(0, 0, 0, 0, "cur");
  AdvanceScenarioItems(0.5);
  EXPECT_EQ(s->offset[0], 512.0f + 128.0f);
  AdvanceScenarioItems(0.5);
  EXPECT_EQ(s->offset[0], 512.0f + 256.0f);
  EXPECT_EQ(s->colour >> 24, 0u);
  EXPECT_EQ(s->blendOverride, 2);
  EXPECT_EQ(s->animationName, "SKIP");
  EXPECT_EQ(s->flags & (kSpriteVisible | kSpriteLoop), kSpriteVisible);
  ClearCommand("cur");
  EXPECT_EQ(FindScenarioItem("cur"), nullptr);
  EXPECT_NE(FindScenarioItem("twin"), nullptr);
}

TEST_F(ScenarioItemsTest, CapturesTakeTheScreenAndRecaptureItLive) {
  LayerCommand("", "", 255, 255, 0, 0, -1, -1, -1);
  DrawFrame();
  CaptureCommand("cap", "", -1, 0.5, 0.1);
  ScenarioItem* cap = FindScenarioItem("cap");
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->priority, 1);
  EXPECT_EQ(cap->layer->width, 512u);
  EXPECT_EQ(cap->layer->position[0], 512.0f);
  EXPECT_EQ(LastItemName(), "cap");
  // An unknown source layer makes nothing.
  EXPECT_EQ(CaptureToLayer("none", "nothing", 1.0, 1), 1);
  EXPECT_EQ(FindScenarioItem("none"), nullptr);
  // The background turns green: the capture keeps red until the next recapture.
  LayerCommand("", "", 255, 0, 255, 0, -1, -1, -1);
  EXPECT_EQ(At(DrawFrame(), 260, 148), 0xFF0000u);
  AdvanceScenarioItems(0.05);
  EXPECT_EQ(At(DrawFrame(), 260, 148), 0xFF0000u);
  AdvanceScenarioItems(0.05);
  const auto frame = DrawFrame();
  EXPECT_EQ(At(frame, 260, 148), 0x00FF00u);
  EXPECT_EQ(At(frame, 512, 288), 0xFF0000u);  // the old capture, shrunk into the new one
  // Without its layer the live capture ends.
  ClearCommand("cap");
  AdvanceScenarioItems(0.2);
  LayerCommand("", "cap", 255, 0, 0, 255, 5, 10, 10);
  AdvanceScenarioItems(0.2);
  DrawFrame();
  EXPECT_EQ(FindLayer("cap")->captured, 0);
}

TEST_F(ScenarioItemsTest, AScreenCaptureReplacingALayerOfItsNameTakesThatLayersStorage) {
  // A screen-sized target made anew is megabytes of fresh memory: the capture that replaces a
  // layer lets the old one go first and takes its storage (the title captures the screen twice
  // in the frame it hands over to the scenario).
  LayerCommand("", "", 255, 255, 0, 0, -1, -1, -1);
  DrawFrame();
  ASSERT_EQ(CaptureToLayer("cap", nullptr, 1.0, 1), S_OK);
  const std::uint64_t made = platform::gpu::g_glStorageMade, reused = platform::gpu::g_glStorageReused;
  ASSERT_EQ(CaptureToLayer("cap", nullptr, 1.0, 1), S_OK);
  EXPECT_EQ(platform::gpu::g_glStorageMade - made, 0u);
  EXPECT_EQ(platform::gpu::g_glStorageReused - reused, 1u);
  // One layer of that name, showing the screen as it was (red) over the background turned
  // green.
  LayerCommand("", "", 255, 0, 255, 0, -1, -1, -1);
  EXPECT_EQ(At(DrawFrame(), 512, 288), 0xFF0000u);
  ClearCommand("cap");
  EXPECT_EQ(FindScenarioItem("cap"), nullptr);
  EXPECT_EQ(At(DrawFrame(), 512, 288), 0x00FF00u);
}

TEST_F(ScenarioItemsTest, APatchDrawsIntoTheLayersPictureUnlessLimited) {
  PutPicture("bmp/visual/base.png", 64, 36, [](int, int) { return 0xFFFF0000u; });
  PutPicture("bmp/visual/dot.png", 8, 8, [](int, int) { return 0xFF0000FFu; });
  LayerCommand("base", "", 0, 0, 0, 0, -1, 16, 16);
  g_Settings.LimitDifferenceCG = 1;
  PatchCommand("dot", "", 600, 0);
  EXPECT_EQ(At(DrawFrame(), 8, 8), 0xFF0000u);
  g_Settings.LimitDifferenceCG = 0;
  PatchCommand("dot", "BG", 0, 0);
  const auto frame = DrawFrame();
  EXPECT_EQ(At(frame, 8, 8), 0x0000FFu);
  EXPECT_EQ(At(frame, 8, 200), 0xFF0000u);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Game()) / "LimitDifferenceCGCheck.dat"));
}

TEST_F(ScenarioItemsTest, AFaceSlidesWithItsWindow) {
  PutPicture("bmp/face/f_aa.png", 40, 50, [](int, int) { return 0xFFE0C0A0u; });
  for (bool right : {false, true}) {
    SetSystemFlagValue(kSystemFlagFaceRight, right);
    FaceCommand("f_aa");
    MessageWindow& w = CurrentMessageWindow();
    ASSERT_NE(w.face, nullptr);
    EXPECT_EQ(w.faceSide, right ? 1 : 0);
    EXPECT_EQ(w.face->pivot[0], right ? 40.0f : 0.0f);
    EXPECT_EQ(w.face->pivot[1], 50.0f);
    // Halfway through the window's fade-in the face is half out and half transparent.
    w.state = 2;
    Scenario().windowFadeTime = 0.1;
    w.face->Update(0.0);
    EXPECT_EQ(w.face->position[0], right ? 1024.0f + 20.0f : -20.0f);
    EXPECT_EQ(w.face->position[1], static_cast<float>(w.originY));
    EXPECT_EQ(w.face->colour >> 24, 128u);
    Scenario().windowFadeTime = 0.0;
    w.face->Update(0.0);
    EXPECT_EQ(w.face->position[0], right ? 1024.0f : 0.0f);
  }
  for (const char* none : {"", "*f_aa", "missing"}) {
    FaceCommand(none);
    EXPECT_EQ(CurrentMessageWindow().face, nullptr) << none;
  }
  SetSystemFlagValue(kSystemFlagFaceRight, false);
}

TEST_F(ScenarioItemsTest, CurtainsCoverTheMarginsAndHoldTheScript) {
  SkipModeFlag = 1;
  CurtainCommand(true, 0.2);  // no margins at 1024 x 576: nothing waits
  EXPECT_EQ(Scenario().curtainTime, 0.0);
  EXPECT_EQ(SkipModeFlag, 0);
  UpdateView(1024, 500);  // the view leaves bands on its left and right
  CurtainCommand(true, 0.2);
  EXPECT_EQ(Scenario().curtainTime, 0.2);
  SetScenarioBackgroundColour(0xFFFFFFFFu);
  const RECT v = CurrentView().rect;
  ASSERT_GT(v.left, 1);
  AdvanceScenarioItems(0.1);  // half closed: the bands reach the screen's edges at half strength
  auto frame = DrawFrame();
  for (int x : {0, static_cast<int>(v.left) - 1}) EXPECT_NEAR(static_cast<int>(At(frame, x, 250) & 0xFF), 128, 2);
  AdvanceScenarioItems(0.1);
  frame = DrawFrame();
  EXPECT_EQ(At(frame, 0, 250), 0u);
  CurtainCommand(false, 0.0);
  AdvanceScenarioItems(0.1);
  EXPECT_EQ(At(DrawFrame(), 0, 250), 0xFFFFFFu);
  SetScenarioBackgroundColour(0xFF000000u);
  UpdateView(1024, 576);
}

TEST_F(ScenarioItemsTest, WindowBackgroundsFadeWithTheirWindows) {
  g_Settings.WndColor = 0x80102030u;
  MessageWindow& w = GetMessageWindow(0);
  w.background = new D3DPlane();
  struct Case {
    int state;
    double fadeTime;
    std::uint32_t alpha;
  };
  for (const Case& c : {Case{2, 0.0, 0x80}, Case{2, 0.1, 0x40}, Case{2, 0.2, 0x00}, Case{1, 0.1, 0x40},
                        Case{1, 0.0, 0x00}, Case{0, 0.2, 0x80}}) {
    w.state = c.state;
    Scenario().windowFadeTime = c.fadeTime;
    ApplyMessageWindowFade();
    EXPECT_EQ(w.background->colour, c.alpha << 24 | 0x102030u) << c.state << " " << c.fadeTime;
  }
  Scenario().windowFadeTime = 0.0;
}

}  // namespace
