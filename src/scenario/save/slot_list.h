// The list of the 110 save slots (0-99 regular, 100-109 auto) with each slot's header and
// file time, and the operations that move files between slots. Copy and swap back up every
// file they replace and write a note of the operation before touching a slot, so a failed
// step, or a crash, puts the slot's save and thumbnail back together.
#pragma once

#include <cstdint>
#include <string>

#include "scenario/save/save_image.h"

namespace save {

constexpr int kSlotCount = 110;
constexpr int kRegularSlots = 100;
constexpr int kFirstAutoSlot = 100;
constexpr int kLastAutoSlot = 109;
constexpr int kGlobalSaveNumber = 980;
constexpr int kScratchSaveNumber = 111;

struct SaveSlotEntry {
  SaveImageHeader header;
  std::int64_t fileTime = 0;  // nanoseconds since the epoch: last write, or when saved
  bool used = false;
  // A file is there that cannot be read as a save (cut, damaged, unreadable): the slot is not
  // empty, a save into it asks first and keeps the file aside.
  bool damaged = false;
};

// Engine paths: the save file of a number (slot + 1), its thumbnail, and a scratch file.
std::string SaveFilePath(int number);
std::string SlotSavePath(int slot);
std::string SlotThumbnailPath(int slot);
std::string ScratchFilePath(const char* extension);

class SaveSlotList {
 public:
  // Fills the list from the files once; later calls do nothing unless `again`.
  void ReadSlotHeaders(bool again = false);
  const SaveSlotEntry& Entry(int slot) const;
  // After a save: the entry takes the header's texts and the time, and is used.
  void MarkSaved(int slot, const SaveImageHeader& header, std::int64_t time);
  // The newest used slot of [first, last], the first of equal times; -1 when none.
  int NewestSlot(int first, int last) const;

  bool CopySaveSlot(int to, int from);
  bool SwapSaveSlots(int a, int b);
  bool DeleteSaveSlot(int slot);
  // Renames a damaged slot's file to a free "<file>.damagedN" name so that a save can take
  // the slot without losing it; true when the slot holds no damaged file any more.
  bool KeepDamagedAside(int slot);

  // Finishes a copy or swap cut short by a crash: the slots get their backups back, then the
  // scratch files go. Run at start-up.
  void RecoverSlotBackups();

 private:
  bool read_ = false;
  SaveSlotEntry entries_[kSlotCount];
};

SaveSlotList& SaveSlots();
std::int64_t SaveClockNow();

}  // namespace save
