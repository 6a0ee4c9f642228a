// The shop's top menu and the sell-kind list under it.
#include "dungeon/town/shop_menu.h"

#include <string>
#include <vector>

#include "core/text_literal.h"
#include "dungeon/town/command_menu.h"
#include "dungeon/town/facility_window.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/status_windows.h"
#include "dungeon/town/town_input.h"
#include "script/script_vars.h"

namespace {

std::int32_t SellMask(std::int32_t id) {
  switch (id) {
    case 69: return kKindWeapons;
    case 70: return kKindLapis;
    case 71: return kKindConsumables;
    default: return kKindMaterials;
  }
}

void CloseShopWindow(CMenuWindow* window) {
  if (window->parent && IsMenuWindowOpen(window->parent)) window->parent->UnmarkAndActivate();
  CloseMenuWindow(window);
}

std::int32_t Confirm(CSelectMenu* menu, std::intptr_t param, CMenuWindow* window) {
  SelectMenuItem* item = EventItem(menu, param);
  if (!item || (item->flags & kTownUnusable)) return 0;
  const std::int32_t id = LineId(item);
  if (id < 0) {
    PlayTownSound("se001");
    CloseShopWindow(window);
    return 1;
  }
  switch (id) {
    case 66:
      OpenEasyStatus(true, false);
      OpenBuyList(window, kKindConsumables);
      break;
    case 68:
      OpenSubList(window, 4, static_cast<std::int32_t>(param), -1, {71, 69, 70, 72}, kSubListPlain, &ShopMenuHandler,
                  nullptr);
      break;
    case 69:
    case 70:
    case 71:
    case 72:
      OpenEasyStatus(true, true);
      OpenSellList(window, SellMask(id));
      break;
    case 73: OpenCommandMenu(window, false); break;
    case 76:
      OpenEasyStatus(true, false);
      OpenTradeList(window);
      break;
    default: return 0;
  }
  if (!IsMenuWindowOpen(window)) return 1;
  PlayTownSound("se001");
  window->MarkItem(window->FindItemById(id));
  return 0;
}

}  // namespace

bool ShopListsItem(std::int32_t mask, std::uint32_t itemFlags) {
  const bool equipment = (itemFlags & 2u) != 0;
  return ((mask & 7) && equipment) || ((mask & kKindConsumables) && !equipment);
}

bool OpenShopMenu(bool trade) {
  AcquireMenuIcons();
  auto* w = new CMenuWindow(nullptr);
  w->name = "Shop";
  MenuWindowLayout l;
  l.x = 4, l.y = 5, l.width = 4, l.height = trade ? 5 : 4;
  l.handler = &ShopMenuHandler;
  CSelectMenu* menu = OpenFacilityWindow(w, l);
  if (trade) AddFacilityLine(menu, kItemCentred, Sjis("交換"), 76);
  AddFacilityLine(menu, kItemCentred, Sjis("買う"), 66);
  AddFacilityLine(menu, kItemCentred, Sjis("売る"), 68);
  AddFacilityLine(menu, kItemCentred, Sjis("準備する"), 73);
  AddQuitLine(menu);
  w->CreateBalloon(11, 25, 42, 4);
  if (trade) CursorTo(menu, 1);
  if (!menu) return false;
  menu->Activate();
  return true;
}

std::int32_t ShopMenuHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen:
      return Confirm(menu, param, window);
    case kEventCancel:
      PlayTownSound("se002");
      CloseShopWindow(window);
      return 1;
    case kEventCursor: {
      const std::string help = GetMenuLabelHelp(LineId(EventItem(menu, param)));
      window->SetBalloonText(help.c_str());
      return 0;
    }
    case kEventDestroy:
      // Leaving the shop: every menu goes and the script learns that the shop is closed.
      if (!window->parent) {
        ReleaseMenuIcons();
        ReleaseTownMenus();
        SetScriptVar("Result", 0);
      }
      return 0;
    default:
      return 0;
  }
}
