// The shop's top menu and the sell-kind list under it.
#include "dungeon/town/shop_menu.h"

#include <vector>

#include "core/text_literal.h"
#include "dungeon/town/command_menu.h"
#include "dungeon/town/facility_window.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/status_windows.h"
#include "dungeon/town/town_input.h"

namespace {

// Confirm calls this only for ids 69 to 72, so the default stands for 72.
std::int32_t SellMask(std::int32_t id) {
  switch (id) {
    case 69: return kKindWeapons;
    case 70: return kKindLapis;
    case 71: return kKindConsumables;
    default: return kKindMaterials;
  }
}

std::int32_t Confirm(CSelectMenu* menu, std::intptr_t param, CMenuWindow* window) {
  SelectMenuItem* item = EventItem(menu, param);
  if (!item || (item->flags & kTownUnusable)) return 0;
  const std::int32_t id = LineId(item);
  if (id < 0) {
    PlayTownSound("se001");
    CloseUnderParent(window);
    return 1;
  }
  switch (id) {
    case 66:
      OpenEasyStatus(true, false);
      OpenBuyList(window, kKindConsumables);
      break;
    case 68:
      // The list of kinds uses ShopMenuHandler as well, so choosing one comes back to this switch
      // as id 69 to 72 and opens the sell list.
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
  // Whatever was opened above may have closed this window, so it is checked before being used
  // again.
  if (!IsMenuWindowOpen(window)) return 1;
  PlayTownSound("se001");
  window->MarkItem(window->FindItemById(id));
  return 0;
}

}  // namespace

// Any of the low three mask bits admits every piece of equipment, whichever kind it is; the
// consumables bit admits everything else. Mask 7 with item flags 2 is listed.
bool ShopListsItem(std::int32_t mask, std::uint32_t itemFlags) {
  const bool equipment = (itemFlags & 2u) != 0;
  return ((mask & 7) && equipment) || ((mask & kKindConsumables) && !equipment);
}

bool OpenShopMenu(bool trade) {
  std::vector<FacilityLine> lines;
  if (trade) lines.push_back({Sjis("交換"), 76});
  lines.insert(lines.end(), {{Sjis("買う"), 66}, {Sjis("売る"), 68}, {Sjis("準備する"), 73}, {Sjis("-やめる-"), kQuitLineId}});
  CSelectMenu* menu = OpenFacilityTopMenu("Shop", lines, &ShopMenuHandler);
  if (!menu) return false;
  // The exchange line comes first when present, which pushes "買う" from index 0 to 1; the cursor
  // follows it there.
  if (trade) CursorTo(menu, 1);
  ActivateWithHelp(menu);
  return true;
}

// Serves both the top menu and the list of kinds to sell. Only a choice is handled here; other
// events go to the handling shared by facility menus.
std::int32_t ShopMenuHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  if (event == kEventChosen) return Confirm(menu, param, window);
  return FacilityTopMenuEvent(menu, event, param, window);
}
