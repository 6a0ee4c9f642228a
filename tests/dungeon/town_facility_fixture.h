// The town facilities on the demo's tables: the party record with the town party (zod and
// Clare), the dungeon tables loaded, the facility lists emptied, and helpers that confirm or
// cancel a window's line as the player would and read its lines back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input/di_application.h"
#include "dungeon/town/facility_lists.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/menu_window.h"
#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_access.h"
#include "gamedata/party_fixture.h"
#include "menu2/select_menu.h"
#include "script/script_vars.h"

class TownFacilityTest : public PartyFixture {
 protected:
  static constexpr std::uint32_t kHiPotion = 0x05000003, kFragment = 0x04F00001;

  void SetUp() override {
    PartyFixture::SetUp();
    if (IsSkipped()) return;
    gamedata::empty_dun_tables();
    ASSERT_TRUE(gamedata::LoadDunTables(false));
    ASSERT_TRUE(Member(10) && Member(20));
    EmptyLists();
    saved_input_ = g_diApp;
    g_diApp = &input_;
  }
  void TearDown() override {
    ReleaseTownMenus();
    while (MenuIconCount() > 0) ReleaseMenuIcons();
    CSelectMenu::DeleteAll();
    EmptyLists();
    gamedata::empty_dun_tables();
    ClearScriptVars();
    g_diApp = saved_input_;
    PartyFixture::TearDown();
  }

  static void EmptyLists() {
    ShopItemList().clear();
    ShopTradeList().clear();
    AlchemyList().clear();
    QuestList().clear();
  }

  static CMenuWindow* Newest() { return MenuWindows().empty() ? nullptr : MenuWindows().back(); }
  // Confirms the line at the index of the window's current column, or cancels it.
  static void Choose(CMenuWindow* w, std::int32_t index) {
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->CurrentMenu(), nullptr);
    w->CurrentMenu()->Notify(kEventChosen, index);
  }
  static void Cancel(CMenuWindow* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->CurrentMenu(), nullptr);
    w->CurrentMenu()->Notify(kEventCancel, 0);
  }
  static std::vector<std::int32_t> Ids(CMenuWindow* w) {
    std::vector<std::int32_t> ids;
    CSelectMenu* m = w ? w->CurrentMenu() : nullptr;
    for (std::int32_t i = 0; m && i < m->Count(); ++i) ids.push_back(static_cast<std::int32_t>(m->GetItem(i)->user));
    return ids;
  }
  static std::vector<std::string> Captions(CMenuWindow* w) {
    std::vector<std::string> texts;
    CSelectMenu* m = w ? w->CurrentMenu() : nullptr;
    for (std::int32_t i = 0; m && i < m->Count(); ++i)
      texts.emplace_back(m->GetItem(i)->caption ? m->GetItem(i)->caption : "");
    return texts;
  }
  static std::string Line(CMenuWindow* w, std::int32_t id) {
    SelectMenuItem* item = w ? w->FindItemById(id) : nullptr;
    return item && item->caption ? item->caption : "<none>";
  }
  static std::string Caption(CMenuWindow* w) {
    CSelectMenu* h = w && !w->headerMenus.empty() ? w->headerMenus[0] : nullptr;
    return h && h->Count() && h->GetItem(0)->caption ? h->GetItem(0)->caption : "<none>";
  }
  static std::int32_t GetItemCount(std::uint32_t id) { return gamedata::GetItemCount(id); }

  DIApplication input_;
  DIApplication* saved_input_ = nullptr;
};
