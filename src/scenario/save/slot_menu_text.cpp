/*
 * Turns menu command numbers into slot numbers and a slot's entry into its menu line. The
 * functions keep no state; the text depends only on the entry and the local time zone.
 */
#include "scenario/save/slot_menu_text.h"

#include <cstdio>
#include <ctime>

#include "core/text_literal.h"

namespace save {

int SaveSlotFromCommand(int command) {
  const int slot = command - kSaveSlotCommandBase;
  return slot >= 0 && slot < kSlotCount ? slot : -1;
}

int LoadSlotFromCommand(int command) {
  const int slot = command - kLoadSlotCommandBase;
  return slot >= 0 && slot < kSlotCount ? slot : -1;
}

std::string SlotMenuText(const SaveSlotEntry& entry) {
  if (!entry.used && !entry.damaged) return Sjis("----/--/--　--:--:--　データ無し");
  // fileTime counts nanoseconds, localtime_r takes whole seconds, so the fraction is dropped. A
  // damaged entry goes through here too.
  const std::time_t seconds = static_cast<std::time_t>(entry.fileTime / 1000000000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[160];
  std::snprintf(text, sizeof text, Sjis("%04d/%02d/%02d　%02d:%02d:%02d　%s"), local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                entry.used ? entry.header.title : Sjis("破損データ（読み込めません）"));
  return text;
}

}  // namespace save
