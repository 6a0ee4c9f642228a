// A scenario on its first page just after a save point ("current game"), with saving allowed
// and no save read yet: the start of the tests of saving, loading and the save menus.
#pragma once

#include "frontend/sysmenu/toplevel.h"
#include "scenario/save/game_save.h"
#include "scenario/save/slot_list.h"
#include "scenario/scenario_fixture.h"
#include "scenario/script_state.h"

class SavePointTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    save::CurrentSaveImage() = save::SaveImage{};
    save::SaveSlots().ReadSlotHeaders(true);
    ClearScriptState();
    StartScript(
        "top = function()\n"
        "  _save('current game', '', false)\n"
        "  _text('one') page(1)\n"
        "  while true do wait() end\n"
        "end,");
    SetSystemFlagValue(kSystemFlagSaveAllowed, true);
    Frame();
  }
  void TearDown() override {
    CloseAllToplevelMenus();
    ScenarioTest::TearDown();
  }
};
