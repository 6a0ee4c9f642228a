// A battle run frame by frame as the player would see it: the process's input reads a
// test keyboard, the main window counts as the active one and inactive pausing is off.
// Like an automated run of the program it plays the same on a fast machine and a loaded
// one: the clock moves on one 60th of a second a frame (and the battle fixture seeds every
// random source the battle draws on).
// `Frame` runs one frame as the frame tick does (menus, the pointer's glide, the battle,
// the menus drawn),
// with picking seeing the battle's camera in force through a fixed perspective, so the
// party gives its commands on the command screens with the keys.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "battle/battle_port.h"
#include "battle/command/subject_screen.h"
#include "battle/input/pc_command_phase.h"
#include "core/timer.h"
#include "battle/phase/root_phase.h"
#include "core/cursor.h"
#include "core/input/di_application.h"
#include "core/main_window.h"
#include "core/view.h"
#include "core/settings.h"
#include "core/window_procedure.h"
#include "framework/renderer/picking.h"
#include "gamedata/bt_text.h"
#include "menu2/widgets.h"
#include "platform/input/key_codes.h"

class RunningBattleFixture : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    if (IsSkipped()) return;
    velmora::clear_bt_text();  // the staged demo texts
    saved_app_ = g_diApp;
    g_diApp = &input_;
    saved_window_ = g_mainWindow;
    saved_active_ = WindowProcState().active_window;
    g_mainWindow = reinterpret_cast<HWND>(0x1234);
    WindowProcState().active_window = g_mainWindow;
    saved_settings_ = g_Settings;
    g_Settings.PauseInactive = 0;
    g_Settings.CursorAutoMove = 1;
    saved_picking_ = velmora::renderer::picking_cache();
    auto& cache = velmora::renderer::picking_cache();
    cache.viewport = D3DVIEWPORT9{0, 0, 1024, 576, 0.0f, 1.0f};
    D3DXMatrixIdentity(&cache.world);
    D3DXMatrixPerspectiveFovLH(&cache.projection, D3DX_PI / 4, 1024.0f / 576.0f, 1.0f, 5000.0f);
    UpdateView(kReferenceWidth, kReferenceHeight);  // the command screens lay out on the reference view
    UseFrameClock(1.0 / 60.0);
    // The pointer starts in the middle of the screen with no glide under way.
    SetCursorPlatform(&pointer_);
    MousePointerTarget = POINT{-1, -1};
    MoveCursorToward();
  }
  void TearDown() override {
    SetCursorPlatform(nullptr);
    MousePointerTarget = POINT{-1, -1};
    ResetTimeSource();
    velmora::renderer::picking_cache() = saved_picking_;
    g_Settings = saved_settings_;
    WindowProcState().active_window = saved_active_;
    g_mainWindow = saved_window_;
    g_diApp = saved_app_;
    velmora::clear_bt_text();
    BattleFixture::TearDown();
  }

  // The demo's first battle (group 12 at level 5) brought into play as its script does, and
  // held by the test (which releases it); null when it cannot be started.
  velmora::battle::system_t* StartDemoBattle() {
    if (!velmora::battle::port_initialize(12, 5)) return nullptr;
    velmora::battle::port_set_visible(true);
    velmora::battle::port_set_active(true);
    if (!velmora::battle::port_run()) return nullptr;
    velmora::battle::system_t* b = Battle();
    if (b) b->AddRef();
    return b;
  }

  // One 1/60-s frame: the menus' input, the pointer's glide, then the battle.
  void Frame(velmora::battle::system_t* b) {
    const auto& c = b->scene.camera;
    const velmora::renderer::orbit_camera_t orbit{c.target_x, c.target_y, c.target_z, c.yaw, c.pitch, c.distance};
    const D3DXVECTOR3 eye = velmora::renderer::eye_position(orbit), at(c.target_x, c.target_y, c.target_z),
                      up(0, 1, 0);
    D3DXMatrixLookAtLH(&velmora::renderer::picking_cache().view, &eye, &at, &up);
    AdvanceFrameClock();
    menu2::UpdateWidgets(1.0 / 60.0);
    UpdateCursorAutoMove(1.0 / 60.0);
    b->Update(1.0 / 60.0);
    menu2::DrawWidgets();  // menus take input only once drawn
    const std::string name = PhaseName(b);
    if (!name.empty() && (seen_.empty() || seen_.back() != name)) seen_.push_back(name);
  }
  // A key held for one frame (the test keyboard repeats at once), then left for two.
  void Press(velmora::battle::system_t* b, int key) {
    input_.keys[key] = 0x80;
    Frame(b);
    input_.keys[key] = 0;
    Frame(b);
    Frame(b);
  }
  // The path of the running phase ("pc_command>choice_subject>…").
  static std::string PhaseName(velmora::battle::system_t* b) {
    auto phase = b->current_phase();
    return phase ? phase->name : "";
  }
  // Runs frames until the command phase's deepest screen is `path` and, on the unit
  // screen, the pointer has glided onto a unit; false when that does not come in time.
  bool WaitFor(velmora::battle::system_t* b, const std::string& path, int frames = 1200) {
    for (int i = 0; i < frames && !b->closed(); ++i) {
      if (PhaseName(b) == path) {
        auto phase = std::dynamic_pointer_cast<velmora::battle::pc_command_phase_t>(b->current_phase());
        auto subject = phase ? std::dynamic_pointer_cast<velmora::battle::pc_choice_subject_t>(phase->current_screen)
                             : nullptr;
        if (!subject || subject->cursor_unit_code() != 0) {
          Frame(b);  // the screen's widgets see the keys up once
          return true;
        }
      }
      Frame(b);
    }
    return false;
  }

  // Gives the unit under the glided pointer a command: the decide key on the unit, then
  // `downs` rows down the verb menu and decide; false when a screen does not come.
  bool GiveVerb(velmora::battle::system_t* b, int downs) {
    if (!WaitFor(b, "pc_command>choice_subject")) return false;
    Press(b, DIK_RETURN);
    if (!WaitFor(b, "pc_command>choice_subject>choice_verb")) return false;
    for (int i = 0; i < downs; ++i) Press(b, DIK_DOWN);
    Press(b, DIK_RETURN);
    return true;
  }

  // The party fights on its own from its first turn: auto battle (the verb menu's fifth
  // row) and yes above the question's no.
  bool ChooseAutoBattle(velmora::battle::system_t* b) {
    if (!GiveVerb(b, 4) || !WaitFor(b, "pc_command>choice_subject>choice_verb>auto_object")) return false;
    Press(b, DIK_UP);
    Press(b, DIK_RETURN);
    return b->auto_battle_object != nullptr;
  }

  // A pointer that stays where the glide puts it.
  struct TestPointer : CursorPlatform {
    bool Framed() override { return false; }
    bool PointerInWindow() override { return true; }
    bool DisguiseActive() override { return false; }
    POINT PointerPosition() override { return at; }
    void MovePointer(POINT client) override { at = client; }
    void SetSystemCursor(bool) override {}
    POINT at{512, 288};
  };

  DIApplication input_;
  TestPointer pointer_;
  // The phase names (with their screens) in the order the frames met them.
  std::vector<std::string> seen_;

 private:
  velmora::renderer::picking_cache_t saved_picking_;
  DIApplication* saved_app_ = nullptr;
  HWND saved_window_ = nullptr, saved_active_ = nullptr;
  Settings saved_settings_;
};
