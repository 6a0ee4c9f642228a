// What the window's menu shows of the save slots: the command of each slot's save and load
// item, and the item text (local date and time of the save with its title, "damaged data" for
// a file that cannot be read, or "no data").
#pragma once

#include <string>

#include "scenario/save/slot_list.h"

namespace save {

constexpr int kSaveSlotCommandBase = 40400;
constexpr int kLoadSlotCommandBase = 40200;

// The slot of a save (40400 + slot) or load (40200 + slot) command, or -1.
int SaveSlotFromCommand(int command);
int LoadSlotFromCommand(int command);

// The cp932 text of a slot's menu items.
std::string SlotMenuText(const SaveSlotEntry& entry);

}  // namespace save
