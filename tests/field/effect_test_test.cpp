// The effect test and the field map object without a device: the after-image clock and
// placement, the character's jumps and walking under scripted input, the speed-up cap, and
// the EFFTEST_ functions' argument checks and refused names.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/window_procedure.h"
#include "effects/planet_thunder.h"
#include "effects/spell_registry.h"
#include "field/effect_test.h"
#include "field/field_map_object.h"
#include "field/object_list.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_registry.h"
#include "platform/input/key_codes.h"
#include "script/script_fixture.h"

namespace brosselt {
namespace {

TEST(AfterImageTest, CapturesOnEverySixtiethOfASecond) {
  struct Case {
    double step;
    int updates;
    int captures;
  };
  for (const Case& c : {Case{1.0 / 30.0, 30, 30}, Case{1.0 / 60.0, 60, 60}, Case{1.0 / 120.0, 120, 60}}) {
    double clock = 0.0;
    int captures = 0;
    for (int i = 0; i < c.updates; ++i) {
      const double before = clock;
      clock += c.step;
      if (AfterImageTicks(before, clock) != 0) ++captures;
    }
    EXPECT_EQ(captures, c.captures) << c.step;
  }
}

TEST(AfterImageTest, CopyGrowsAboutThePivot) {
  float r[4];
  AfterImageDestination(1000.0f, 500.0f, 1.02f, 0.5f, 0.5f, r);
  EXPECT_NEAR(r[0], -10.0f, 1e-3);
  EXPECT_NEAR(r[1], -5.0f, 1e-3);
  EXPECT_NEAR(r[2], 1010.0f, 1e-3);
  EXPECT_NEAR(r[3], 505.0f, 1e-3);
  AfterImageDestination(1000.0f, 500.0f, 1.1f, 0.0f, 1.0f, r);
  EXPECT_NEAR(r[0], 0.0f, 1e-3);
  EXPECT_NEAR(r[1], -50.0f, 1e-3);
  EXPECT_NEAR(r[2], 1100.0f, 1e-3);
  EXPECT_NEAR(r[3], 500.0f, 1e-3);
}

// A scene with a plain object as the character, on top, fed with the test's input.
class EffTestControl : public ::testing::Test {
 protected:
  static EffTestInput& Input() {
    static EffTestInput input;
    return input;
  }
  void SetUp() override {
    Input() = EffTestInput{};
    test_ = std::make_unique<CEffTest>();
    test_->isTop = [] { return true; };
    test_->readInput = [] { return Input(); };
    test_->character = std::make_shared<CObject>();
    test_->character->SetPos(0.0f, 2.0f, 0.0f);
    AddObject(test_->character);
    EffTestState() = EffTestGlobals{};
  }
  void TearDown() override {
    test_.reset();
    ClearEffectCreators();  // the library registered by a test goes with it
    SetSmokeMarkerMaker(nullptr);
  }
  float Height() const { return test_->character->GetPos().y; }

  std::unique_ptr<CEffTest> test_;
};

TEST_F(EffTestControl, JumpsRiseFromTheCurrentHeightAndLandAtZero) {
  Input().keyDown[DIK_UP] = true;
  test_->Update(0.0);
  Input().keyDown[DIK_UP] = false;
  EXPECT_EQ(test_->jumpCount, 1);
  EXPECT_FLOAT_EQ(test_->jumpBase, 2.0f);
  for (int i = 0; i < 5; ++i) test_->Update(0.05);
  EXPECT_NEAR(Height(), 2.0 + 9.0 * std::sqrt(0.5), 1e-4);
  // A second jump in the air: an arc of 12 from where the character is.
  const float air = Height();
  Input().keyDown[DIK_UP] = true;
  test_->Update(0.0);
  Input().keyDown[DIK_UP] = false;
  EXPECT_EQ(test_->jumpCount, 2);
  EXPECT_FLOAT_EQ(test_->jumpBase, air);
  test_->Update(0.08);
  EXPECT_NEAR(Height(), air + 12.0 * std::sqrt(0.16), 1e-4);
  for (int i = 0; i < 40 && test_->jumpCount != 0; ++i) test_->Update(1.0 / 12.0);
  EXPECT_EQ(test_->jumpCount, 0);
  EXPECT_EQ(Height(), 0.0f);
}

TEST_F(EffTestControl, WalksAlongXAndFacesTheWayAndCtrlSpeedsUpToACap) {
  Input().key[DIK_RIGHT] = true;
  test_->Update(0.05);
  EXPECT_NEAR(test_->character->GetPos().x, 1.2f, 1e-4);
  EXPECT_EQ(test_->character->GetDirID(), 2);
  EXPECT_EQ(test_->character->GetPos().y, 2.0f);  // walking keeps the height
  // Ctrl: four times the step, never more than 1/12 s.
  Input().key[DIK_LCONTROL] = true;
  test_->Update(0.01);
  EXPECT_NEAR(test_->character->GetPos().x, 1.2f + 24.0f * 0.04f, 1e-4);
  test_->Update(0.1);
  EXPECT_NEAR(test_->character->GetPos().x, 1.2f + 24.0f * 0.04f + 24.0f / 12.0f, 1e-4);
  Input() = EffTestInput{};
  Input().key[DIK_LEFT] = true;
  test_->Update(0.0);
  EXPECT_EQ(test_->character->GetDirID(), 6);
}

TEST_F(EffTestControl, InputIsIgnoredUntilReleasedAfterRegainingTheTop) {
  test_->waitForRelease = true;
  Input().key[DIK_RIGHT] = true;
  test_->Update(0.05);
  EXPECT_EQ(test_->character->GetPos().x, 0.0f);
  EXPECT_TRUE(test_->waitForRelease);
  Input() = EffTestInput{};
  test_->Update(0.05);
  EXPECT_FALSE(test_->waitForRelease);
  Input().key[DIK_RIGHT] = true;
  test_->Update(0.05);
  EXPECT_NEAR(test_->character->GetPos().x, 1.2f, 1e-4);
}

TEST_F(EffTestControl, ShiftDigitsSelectTheMotions) {
  Input().key[DIK_LSHIFT] = true;
  Input().keyDown[DIK_3] = true;
  Input().key[DIK_Z] = true;
  test_->Update(0.0);
  // Looping: kept until the character walks.
  EXPECT_EQ(EffTestState().motion, 3);
  EXPECT_TRUE(EffTestState().motionLoop);
  EXPECT_STREQ(EffTestMotionName(3), "CAST0_%d");
  EXPECT_STREQ(EffTestMotionName(10), "BASIC_%d");
  Input() = EffTestInput{};
  Input().key[DIK_RIGHT] = true;
  test_->Update(0.0);
  EXPECT_EQ(EffTestState().motion, 0);
}

// In test mode Enter launches the effect of the number typed last, at the character; a
// returned effect is handed to the effect table. Only the last nine digits count; outside
// test mode Enter does nothing.
TEST_F(EffTestControl, InTestModeEnterLaunchesTheTypedEffect) {
  efEffect::RegisterSpellEffects();
  struct Case {
    bool testMode;
    const char* typed;
    int planets;
  };
  for (const Case& c : {Case{true, "abc13725", 1}, Case{false, "13725", 0}, Case{true, "none", 0},
                        Case{true, "10000013725", 1}}) {
    SCOPED_TRACE(c.typed);
    ResetEffects();
    EffTestState().testMode = c.testMode;
    WindowProcState().typed_text = c.typed;
    Input().keyDown[DIK_RETURN] = true;
    test_->Update(0.0);
    Input().keyDown[DIK_RETURN] = false;
    int planets = 0;
    for (int i = 0; i < g_effectList.Count(); ++i)
      if (auto* e = dynamic_cast<efEffect::CPlanetThunderSpark*>(g_effectList.At(i))) {
        ++planets;
        EXPECT_FLOAT_EQ(e->origin.z, -1.0f);  // the request stood at the character (z 0)
      }
    EXPECT_EQ(planets, c.planets);
    EXPECT_EQ(WindowProcState().typed_text.empty(), c.testMode);
  }
  ResetEffects();
  WindowProcState().typed_text.clear();
}

class EffTestScriptTest : public LuaHostTest {};

TEST_F(EffTestScriptTest, ArgumentErrorsAndRefusedNames) {
  struct Case {
    const char* call;
    const char* message;
  };
  for (const Case& c : {Case{"EFFTEST_Create(true, 'a')", "error in function 'EFFTEST_Create'."},
                        Case{"EFFTEST_Create('a')", "error in function 'EFFTEST_Create'."},
                        Case{"EFFTEST_Begin(1)", "error in function 'EFFTEST_Begin'."},
                        Case{"EFFTEST_SetEnable(1)", "error in function 'EFFTEST_SetEnable'."},
                        Case{"EFFTEST_Release(nil, 2)", "error in function 'EFFTEST_Release'."},
                        Case{"EFFTEST_Capture(1)", "error in function 'EFFTEST_Capture'."}}) {
    EXPECT_FALSE(Run(c.call)) << c.call;
    EXPECT_NE(LogText().find(c.message), std::string::npos) << c.call << "\n" << LogText();
  }
  ASSERT_TRUE(Run(R"(
    assert(EFFTEST_Create("..\\..\\secret", "walker") == false)
    assert(EFFTEST_Create("\\absolute\\field", "walker") == false)
    assert(EFFTEST_Create("map\\field01", "..\\walker") == false)
    assert(EFFTEST_Begin() == false)
    EFFTEST_SetEnable()
    EFFTEST_Capture()
    EFFTEST_Release()
  )")) << LogText();
  EXPECT_NE(LogText().find("must stay inside its folder"), std::string::npos);
  EXPECT_EQ(EffTestProcess(), nullptr);
}

}  // namespace
}  // namespace brosselt
