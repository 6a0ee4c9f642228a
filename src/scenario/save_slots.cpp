#include "scenario/save_slots.h"

#include "core/log.h"
#include "core/process.h"
#include "scenario/save/slot_list.h"
#include "scenario/save/slot_menu_text.h"

std::uint8_t g_quickSaveExists = 0;

void ReadSaveSlotHeaders() {
  g_quickSaveExists = 0;
  save::SaveSlots().ReadSlotHeaders();
}

// Every slot item the menu holds gets its text; save items of the auto slots and load items
// of unused slots are greyed.
void UpdateSaveSlotMenu(HMENU popup) {
  ReadSaveSlotHeaders();
  if (!popup) return;
  for (int slot = 0; slot < save::kSlotCount; ++slot) {
    const save::SaveSlotEntry& entry = save::SaveSlots().Entry(slot);
    const std::string text = save::SlotMenuText(entry);
    const UINT saveCommand = save::kSaveSlotCommandBase + slot;
    const UINT loadCommand = save::kLoadSlotCommandBase + slot;
    if (ModifyMenuA(popup, saveCommand, MF_BYCOMMAND | MF_STRING, saveCommand, text.c_str()))
      EnableMenuItem(popup, saveCommand, MF_BYCOMMAND | (slot >= save::kFirstAutoSlot ? MF_GRAYED : MF_ENABLED));
    if (ModifyMenuA(popup, loadCommand, MF_BYCOMMAND | MF_STRING, loadCommand, text.c_str()))
      EnableMenuItem(popup, loadCommand, MF_BYCOMMAND | (entry.used ? MF_ENABLED : MF_GRAYED));
  }
}

void WriteStateDump() {
  LogPrint("ProcessStack: %d", static_cast<int>(ProcessCount()));
  for (std::size_t i = 0; i < ProcessCount(); ++i) LogPrint("  %s", ProcessFromTop(i)->Name().c_str());
}
