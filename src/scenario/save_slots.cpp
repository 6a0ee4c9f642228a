#include "scenario/save_slots.h"

#include "core/log.h"
#include "core/process.h"

std::uint8_t g_quickSaveExists = 0;

void ReadSaveSlotHeaders() { g_quickSaveExists = 0; }

void UpdateSaveSlotMenu(HMENU) { ReadSaveSlotHeaders(); }

void WriteStateDump() {
  LogPrint("ProcessStack: %d", static_cast<int>(ProcessCount()));
  for (std::size_t i = 0; i < ProcessCount(); ++i) LogPrint("  %s", ProcessFromTop(i)->Name().c_str());
}
