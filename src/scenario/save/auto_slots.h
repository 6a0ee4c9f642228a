// The auto-save rotation over slots 100-109 and the write of a save image into a slot: an
// auto save is also copied to the global game data file (number 980), which keeps the flags
// that outlive any single save.
#pragma once

#include "scenario/save/save_image.h"
#include "scenario/save/slot_list.h"

namespace save {

// The newest used auto slot (the highest of equal newest times), or 109 when none is used.
int FindLatestAutoSaveSlot(SaveSlotList& slots);

class AutoSaveRotation {
 public:
  // The slot the next auto save goes to: the slot loaded last when that load was less than a
  // second ago (`now` in seconds of elapsed time), else the next slot after the current one.
  int Next(SaveSlotList& slots, double now);
  void NoteLoaded(int slot, double now);
  int Current() const { return current_; }

 private:
  int current_ = -1;
  int loadedSlot_ = -1;
  double loadedAt_ = 0;
};

// Writes the image into a slot's file and, for an auto slot, the global file (a copy of the
// slot file, or the image written there directly when the copy fails). A written slot's list
// entry takes the header; a slot whose write failed keeps its old entry. True when written.
bool WriteSlotSave(SaveSlotList& slots, int slot, const SaveImage& image);

}  // namespace save
