// The town party of the demo's tables for the town menus' windows: zod (10) with the long
// sword and Clare (20) with the staff, Clare at half her hit points and poisoned; the test's
// own input object; every menu window released afterwards.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "core/input/di_application.h"
#include "dungeon/town/menu_window.h"
#include "gamedata/party_fixture.h"
#include "menu2/select_menu.h"

class TownPartyWindows : public PartyFixture {
 protected:
  void SetUp() override {
    PartyFixture::SetUp();
    if (IsSkipped()) return;
    zod_ = Member(10);
    clare_ = Member(20);
    ASSERT_TRUE(zod_ && clare_);
    clare_->set_hp(static_cast<float>(std::floor(clare_->max_hp_mp().hp / 2)));
    clare_->administer_poison();
    Store().SetMoney(1200);
    saved_input_ = g_diApp;
    g_diApp = &input_;
  }
  void TearDown() override {
    ReleaseTownMenus();
    CSelectMenu::DeleteAll();
    g_diApp = saved_input_;
    PartyFixture::TearDown();
  }

  static std::string Line(CMenuWindow* w, std::int32_t id) {
    SelectMenuItem* item = w ? w->FindItemById(id) : nullptr;
    return item && item->caption ? item->caption : "<none>";
  }
  static std::string Header(CMenuWindow* w) {
    CSelectMenu* h = w->headerMenus[0];
    return h && h->Count() ? h->GetItem(0)->caption : "<none>";
  }

  std::shared_ptr<velmora::unit_data_t> zod_, clare_;
  DIApplication input_;
  DIApplication* saved_input_ = nullptr;
};

