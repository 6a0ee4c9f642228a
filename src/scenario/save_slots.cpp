#include "scenario/save_slots.h"

#include "core/log.h"
#include "core/menu_resources.h"
#include "core/process.h"
#include "core/shared_queries.h"
#include "scenario/save/slot_list.h"
#include "scenario/save/slot_menu_text.h"
#include "scenario/script_state.h"

std::uint8_t g_quickSaveExists = 0;

void ReadSaveSlotHeaders() {
  save::SaveSlots().ReadSlotHeaders();
  g_quickSaveExists = save::SaveSlots().Entry(0).used ? 1 : 0;
}

// Every slot item the menu holds gets its text; save items of the auto slots and load items
// of unused slots are greyed; the items of the newest regular and the newest auto save are the
// default items of their submenus.
void UpdateSaveSlotMenu(HMENU popup) {
  ReadSaveSlotHeaders();
  if (!popup) return;
  const save::SaveSlotList& slots = save::SaveSlots();
  const int newestRegular = slots.NewestSlot(0, save::kRegularSlots - 1);
  const int newestAuto = slots.NewestSlot(save::kFirstAutoSlot, save::kLastAutoSlot);
  for (int slot = 0; slot < save::kSlotCount; ++slot) {
    const save::SaveSlotEntry& entry = slots.Entry(slot);
    const std::string text = save::SlotMenuText(entry);
    const UINT saveCommand = save::kSaveSlotCommandBase + slot;
    const UINT loadCommand = save::kLoadSlotCommandBase + slot;
    const bool newest = slot == newestRegular || slot == newestAuto;
    // ModifyMenuA makes the item anew, so no earlier default marking remains.
    if (ModifyMenuA(popup, saveCommand, MF_BYCOMMAND | MF_STRING, saveCommand, text.c_str())) {
      EnableMenuItem(popup, saveCommand, MF_BYCOMMAND | (slot >= save::kFirstAutoSlot ? MF_GRAYED : MF_ENABLED));
      if (newest) SetMenuDefaultItem(popup, saveCommand, FALSE);
    }
    if (ModifyMenuA(popup, loadCommand, MF_BYCOMMAND | MF_STRING, loadCommand, text.c_str())) {
      EnableMenuItem(popup, loadCommand, MF_BYCOMMAND | (entry.used ? MF_ENABLED : MF_GRAYED));
      if (newest) SetMenuDefaultItem(popup, loadCommand, FALSE);
    }
  }
  // Where the system draws its menus with pictures, the quit item shows the close picture.
  if (g_SystemReportFlags & 1) {
    MENUITEMINFOA info;
    info.fMask = MIIM_BITMAP;
    info.hbmpItem = HBMMENU_POPUP_CLOSE;
    SetMenuItemInfoA(popup, kCmdQuit, FALSE, &info);
  }
}

void WriteStateDump() { DumpScenarioState(); }
