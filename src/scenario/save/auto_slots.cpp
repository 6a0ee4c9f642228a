/*
 * Picks the auto slot to overwrite next and writes a save image to disk together with its list
 * entry. The rotation takes its starting slot from the file times once and then counts on in
 * memory.
 */
#include "scenario/save/auto_slots.h"

#include "core/log.h"
#include "scenario/save/slot_files.h"

namespace save {

int FindLatestAutoSaveSlot(SaveSlotList& slots) {
  slots.ReadSlotHeaders();
  int current = kLastAutoSlot;
  std::int64_t best = -1;
  bool any = false;
  for (int slot = kFirstAutoSlot; slot <= kLastAutoSlot; ++slot) {
    const SaveSlotEntry& e = slots.Entry(slot);
    if (e.used && (!any || e.fileTime >= best)) {
      current = slot;
      best = e.fileTime;
      any = true;
    }
  }
  if (!any) return current;
  // Equal times can span the wrap from the last auto slot to the first, so the tie is followed
  // again from the low end. With 100, 101 and 109 at the newest time and 102 older, the result is
  // 101, not 109.
  for (int slot = kFirstAutoSlot; slot <= kLastAutoSlot; ++slot) {
    const SaveSlotEntry& e = slots.Entry(slot);
    if (!e.used) continue;
    if (e.fileTime != best) break;
    current = slot;
  }
  return current;
}

int AutoSaveRotation::Next(SaveSlotList& slots, double now) {
  if (current_ < 0) current_ = FindLatestAutoSaveSlot(slots);
  // A just-loaded slot is reused only if it is also the current one; otherwise the rotation moves
  // on, with 100 following 109.
  if (loadedSlot_ == current_ && now - loadedAt_ < 1.0) return current_;
  loadedSlot_ = -1;
  current_ = current_ >= kLastAutoSlot || current_ < kFirstAutoSlot ? kFirstAutoSlot : current_ + 1;
  return current_;
}

void AutoSaveRotation::NoteLoaded(int slot, double now) {
  loadedSlot_ = slot;
  loadedAt_ = now;
}

bool WriteSlotSave(SaveSlotList& slots, int slot, const SaveImage& image) {
  if (slot < 0 || slot >= kSlotCount) return false;
  const bool isAuto = slot >= kFirstAutoSlot;
  const std::string path = SlotSavePath(slot);
  // This has to precede the write, which puts the new file at the damaged one's path.
  if (!slots.KeepDamagedAside(slot)) return false;
  const bool written = WriteSaveImage(path.c_str(), image);
  // A global file that cannot be updated is logged, but the slot's save still counts as written.
  if (written && isAuto) {
    const std::string global = SaveFilePath(kGlobalSaveNumber);
    if (CopyFileRetry(global.c_str(), path.c_str()) != 0 && !WriteSaveImage(global.c_str(), image))
      LogPrint("%s:%s: error. Global game data save error.", "saveload", "SaveGameData");
  }
  if (!written) {
    // The slot keeps its old entry: listing a save that is not on disk would offer a load
    // that fails.
    LogPrint("%s:%s: error. %s game data save error.", "saveload", "SaveGameData", isAuto ? "Auto" : "Normal");
    return false;
  }
  slots.MarkSaved(slot, image.header, SaveClockNow());
  return true;
}

}  // namespace save
