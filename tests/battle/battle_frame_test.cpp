// The battle as a process: the difficulty read at construction, the automatic battle's
// stop and speed in the pre-update, captures into scenario layers, and the off-guard hook
// the scripts answer.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "battle/battle_port.h"
#include "battle/battle_system.h"
#include "battle_fixture.h"
#include "core/input/di_application.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/window_procedure.h"
#include "framework/core.h"
#include "platform/input/key_codes.h"
#include "script/script_stack.h"
#include "script/script_system.h"
#include "script/script_vars.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class BattleFrame : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    PutGroup(70, {A(1, "field01"), A(7, 1, 1, A(1, 0, 0)), A(8, A(1, 257, 0, 3))});
    saved_env_ = core_environment();
    core_environment().capture_to_layer = [this](const char* name, const char*, float scale, int priority) {
      captures_.push_back(std::string(name) + "/" + std::to_string(scale) + "/" + std::to_string(priority));
      return 0;
    };
    saved_app_ = g_diApp;
    g_diApp = &input_;
    saved_window_ = g_mainWindow;
    saved_active_ = WindowProcState().active_window;
    g_mainWindow = reinterpret_cast<HWND>(0x1234);
    WindowProcState().active_window = g_mainWindow;
    saved_settings_ = g_Settings;
  }
  void TearDown() override {
    g_Settings = saved_settings_;
    WindowProcState().active_window = saved_active_;
    g_mainWindow = saved_window_;
    g_diApp = saved_app_;
    core_environment() = saved_env_;
    ClearScriptVars();
    BattleFixture::TearDown();
  }

  core_environment_t saved_env_;
  std::vector<std::string> captures_;
  DIApplication input_;
  DIApplication* saved_app_ = nullptr;
  HWND saved_window_ = nullptr, saved_active_ = nullptr;
  Settings saved_settings_;
};

TEST_F(BattleFrame, TheDifficultyIsHeldToItsRange) {
  const std::pair<int, int> cases[] = {{0, 0}, {5, 1}, {-7, -1}, {1, 1}};
  for (auto [stored, held] : cases) {
    SetScriptVar("BtlDifficulty", stored);
    ASSERT_TRUE(battle::port_initialize(70, 1));
    EXPECT_EQ(Battle()->difficulty, held) << stored;
    battle::port_terminate();
  }
  ClearScriptVars();
  ASSERT_TRUE(battle::port_initialize(70, 1));
  EXPECT_EQ(Battle()->difficulty, 0);
}

TEST_F(BattleFrame, CapturesGoToTheBattleLayer) {
  ASSERT_TRUE(battle::port_initialize(70, 1));
  battle::port_release(1);  // never shown, run or drawn: no last frame
  EXPECT_TRUE(captures_.empty());
  ASSERT_TRUE(battle::port_initialize(70, 1));
  EXPECT_TRUE(battle::port_capture(nullptr, 3, 0.5));
  EXPECT_TRUE(battle::port_capture("shot", 0, 1.0));
  battle::port_terminate();  // drawn by the captures: its last frame is kept
  EXPECT_EQ(captures_, (std::vector<std::string>{"battle/0.500000/3", "shot/1.000000/0", "battle/1.000000/0"}));
  captures_.clear();
  ASSERT_TRUE(battle::port_initialize(70, 1));
  battle::port_set_visible(true);
  battle::port_release(1);
  EXPECT_EQ(captures_, std::vector<std::string>{"battle/1.000000/0"});
}

TEST_F(BattleFrame, TheAutomaticBattleStopsOnANewPressAndRunsFaster) {
  ASSERT_TRUE(battle::port_initialize(70, 1));
  system_t* b = Battle();
  b->pre_update();
  EXPECT_EQ(b->time_scale, 1.0);
  b->auto_battle = 1;
  g_Settings.BtlRapidAuto = 1;
  input_.keys[DIK_RETURN] = 0x80;  // held from before the automatic battle began
  b->pre_update();
  EXPECT_EQ(b->time_scale, 3.0);
  EXPECT_FALSE(b->auto_stop_requested);
  input_.keys[DIK_RETURN] = 0;
  b->pre_update();
  EXPECT_FALSE(b->auto_stop_requested);
  input_.keys[DIK_RETURN] = 0x80;  // a new press
  b->pre_update();
  EXPECT_TRUE(b->auto_stop_requested);

  b->auto_stop_requested = false;
  WindowProcState().active_window = nullptr;  // another window in front
  input_.keys[DIK_RETURN] = 0;
  input_.keys[DIK_ESCAPE] = 0x80;
  b->pre_update();
  EXPECT_FALSE(b->auto_stop_requested);
  WindowProcState().active_window = g_mainWindow;
  b->pre_update();
  EXPECT_TRUE(b->auto_stop_requested);  // cancel stops it at once
  g_Settings.BtlRapidAuto = 0;
  b->pre_update();
  EXPECT_EQ(b->time_scale, 1.0);
}

// The off-guard hook: the scripts' btl_off_guard sees the group, the average levels and the
// counts; a true answer starts the battle with the enemies caught off guard.
class BattleOffGuard : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    Put("script/_global.scb",
        ScratchFolder::Read(std::string(VOSTREL_SOURCE_DIR) + "/tests/script/fixtures/_global.scb"));
    ASSERT_TRUE(InitScript());
    L = GetScriptStack()->lua.State();
    ASSERT_EQ(luaL_dostring(L, "function btl_off_guard(g, p, e, pc, ec)\n"
                               "  hook_args = table.concat({g, p, e, pc, ec}, ',')\n"
                               "  return answer\n"
                               "end"),
              0);
  }
  void TearDown() override {
    UnwindProcessStack();
    ReleaseScript();
    BattleFixture::TearDown();
  }
  std::string Global(const char* name) {
    lua_getglobal(L, name);
    std::string text = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }
  lua_State* L = nullptr;
};

TEST_F(BattleOffGuard, TheHookDecidesTheStartWithoutAnEntry) {
  Member(1)->set_level(4);
  Member(2)->set_level(7);
  PutGroup(71, {A(1, "field01"), A(7, 2, 1, A(1, 0, 0), A(2, 1, 0)), A(8, A(1, 257, 0, 3), A(2, 258, 0, 4))});
  luaL_dostring(L, "answer = true");
  ASSERT_TRUE(battle::port_initialize(71, 1));
  // Party levels 4 and 7 average 5.5 → 6 (halves to even); enemies 4 and 5 → 4.5 → 4.
  EXPECT_EQ(Global("hook_args"), "71,6,4,2,2");
  EXPECT_EQ(Battle()->start_mode, 3);
  battle::port_terminate();

  luaL_dostring(L, "answer = false; hook_args = nil");
  ASSERT_TRUE(battle::port_initialize(71, 1));
  EXPECT_EQ(Battle()->start_mode, 1);
  battle::port_terminate();

  // With an entry of type 10 the hook is not asked.
  PutGroup(72, {A(1, "field01"), A(7, 1, 1, A(1, 0, 0)), A(8, A(1, 257)), A(10, true)});
  luaL_dostring(L, "answer = true; hook_args = nil");
  ASSERT_TRUE(battle::port_initialize(72, 1));
  EXPECT_EQ(Global("hook_args"), "nil");
  EXPECT_EQ(Battle()->start_mode, 2);
}

TEST_F(BattleOffGuard, NoPartyNoHook) {
  PutGroup(73, {A(1, "field01"), A(7, 1, 1, A(1, 0, 0)), A(8, A(1, 257))});
  luaL_dostring(L, "answer = true");
  ASSERT_TRUE(battle::port_initialize(73, 1));
  EXPECT_EQ(Global("hook_args"), "nil");
  EXPECT_EQ(Battle()->start_mode, 1);
}



// A framed view of the enemy side kept as the camera override after its focus is gone.
void KeepFramedView(velmora::battle::system_t& battle) {
  std::shared_ptr<int> focus = battle.hold_camera_focus(0);
  battle.framing_camera(2);
}


// The opening's sweep and the ending's camera start from the field's own views, not from a
// framed view kept from before; the ending tells when its camera barely has to move.
TEST_F(BattleFrame, TheOpeningAndTheEndingDropTheKeptCameraView) {
  ASSERT_TRUE(battle::port_initialize(70, 1));
  system_t& b = *Battle();
  KeepFramedView(b);
  ASSERT_TRUE(b.framing().camera_override().has_value());
  b.sweep_opening_camera(1.0);
  EXPECT_FALSE(b.framing().camera_override().has_value());

  KeepFramedView(b);
  const camera_setting_t enemy_side = b.framing_camera(2);
  b.scene.camera = enemy_side;
  b.scene.camera.target_x += 40.0f;
  EXPECT_FALSE(b.move_ending_camera(-1));  // 40 units away
  EXPECT_FALSE(b.framing().camera_override().has_value());
  b.scene.camera = enemy_side;
  b.scene.camera.target_z += 9.0f;
  EXPECT_TRUE(b.move_ending_camera(-1));  // within 10 units
}

}  // namespace
