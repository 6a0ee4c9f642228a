/*
 * Keeps a table of what each save slot holds, and copies, swaps and deletes slots on disk. A copy
 * or swap first makes backups, then writes a note naming the slots, then changes the files, and at
 * the end deletes the note before the backups. RecoverSlotBackups uses a note left behind to put
 * the slots back, so it has to run before the table is relied on and before another copy or swap
 * reuses the scratch files. The operations judge slots by the table and not by the disk, so
 * ReadSlotHeaders must come before them.
 */
#include "scenario/save/slot_list.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "platform/file_ops.h"
#include "platform/files/disk_path.h"
#include "scenario/save/save_thumbnail.h"
#include "scenario/save/slot_files.h"

namespace save {
namespace {

constexpr resource_kind kSaveKind = 6;

std::string WithExtension(std::string path, const char* extension) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("\\/");
  // A dot before the last separator belongs to a folder: "a.b/save" becomes "a.b/save.bmp", not
  // "a.bmp".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + extension;
}

std::int64_t FileTimeOf(const std::string& enginePath) {
  const auto native = platform::DiskPathFor(enginePath);
  struct stat st {};
  // lstat does not follow links, so a link in a slot's place gives -1, like a folder or a missing
  // file.
  if (!native || ::lstat(native->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // Nanoseconds since 1970, the same scale as SaveClockNow, so times from both can be compared in
  // NewestSlot.
  return std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

// The .bak files hold the target slot's former save and thumbnail; .snap.wrk is the source's
// thumbnail, re-keyed for the target.
const char* const kCopyScratch[] = {".body.bak", ".snap.bak", ".snap.wrk"};
// The letter names the slot a file is meant for after the swap, not the one it came from:
// .a.body.bak holds b's save and .b.body.bak holds a's. The .wrk files are thumbnails re-keyed for
// the slot in their name.
const char* const kSwapScratch[] = {".a.snap.wrk", ".b.snap.wrk", ".a.body.bak",
                                    ".a.snap.bak", ".b.body.bak", ".b.snap.bak"};
constexpr const char* kNote = ".op";

bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
// Copy, swap and delete change slots in this range alone. entries_ is indexed after this test, so
// kRegularSlots must not exceed kSlotCount.
bool RegularSlot(int slot) { return slot >= 0 && slot < kRegularSlots; }

std::string S(const char* extension) { return ScratchFilePath(extension); }

// The note names the slots a copy or swap is changing; it is written once every backup is
// in place and removed when the slots are whole again.
bool WriteNote(const char* operation, int first, int second) {
  char text[64];
  // Copying slot 1 to slot 0 gives "copy 0 1": the slot being changed comes first, and undoing a
  // copy needs just that one.
  const int n = std::snprintf(text, sizeof text, "%s %d %d\n", operation, first, second);
  return SaveFileSafely(S(kNote).c_str(), text, static_cast<DWORD>(n));
}

// Both steps run even if the first fails. A missing backup means the slot had no such file, so
// CopyOrClear empties it again. Backups are copied, not moved, so a restore can be repeated.
bool RestoreCopy(int to) {
  const bool body = CopyOrClear(SlotSavePath(to).c_str(), S(".body.bak").c_str());
  const bool snap = CopyOrClear(SlotThumbnailPath(to).c_str(), S(".snap.bak").c_str());
  return body && snap;
}

// Slot a gets the .b files back because those were taken from it.
bool RestoreSwap(int a, int b) {
  bool ok = CopyOrClear(SlotSavePath(a).c_str(), S(".b.body.bak").c_str());
  // The call stands before && ok, so an earlier failure does not skip this step or the ones after
  // it.
  ok = CopyOrClear(SlotSavePath(b).c_str(), S(".a.body.bak").c_str()) && ok;
  ok = CopyOrClear(SlotThumbnailPath(a).c_str(), S(".b.snap.bak").c_str()) && ok;
  ok = CopyOrClear(SlotThumbnailPath(b).c_str(), S(".a.snap.bak").c_str()) && ok;
  return ok;
}

// To be called after the note is gone. A note without its backups would make the next recovery
// take each missing backup for an empty slot and clear the slot's files.
template <std::size_t N>
void RemoveScratch(const char* const (&names)[N]) {
  for (const char* name : names) DeleteFileRetry(S(name).c_str());
}

}  // namespace

std::string SaveFilePath(int number) { return GetResourcePath(kSaveKind, number); }
// Slots count from 0 and save numbers from 1, so slot 0 is save number 1.
std::string SlotSavePath(int slot) { return SaveFilePath(slot + 1); }
std::string SlotThumbnailPath(int slot) {
  // Whoever takes a thumbnail's path next reads, copies or deletes it: a write in flight ends first.
  FinishThumbnailWrites();
  return WithExtension(SlotSavePath(slot), ".bmp");
}
std::string ScratchFilePath(const char* extension) {
  return WithExtension(SaveFilePath(kScratchSaveNumber), extension);
}

std::int64_t SaveClockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

SaveSlotList& SaveSlots() {
  static SaveSlotList list;
  return list;
}

void SaveSlotList::ReadSlotHeaders(bool again) {
  if (read_ && !again) return;
  read_ = true;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    SaveSlotEntry& entry = entries_[slot];
    // Emptied first, so each continue below leaves a clean entry and a slot whose file has gone
    // does not keep its old header.
    entry = SaveSlotEntry{};
    const std::string path = SlotSavePath(slot);
    const std::int64_t time = FileTimeOf(path);
    if (time < 0) continue;
    SaveImage image;
    std::string why;
    if (ReadSaveImage(path.c_str(), image, &why) != SaveReadResult::ok) {
      LogPrint("%s:%s: error. %s: damaged save: %s", "saveload", "ReadSlotHeaders", path.c_str(), why.c_str());
      // A damaged slot gets its time and flag but not used: it cannot be the source of a copy and
      // NewestSlot skips it, while KeepDamagedAside can still find it.
      entry.fileTime = time;
      entry.damaged = true;
      continue;
    }
    // A readable save with another build text leaves the entry empty, neither used nor damaged.
    if (image.header.size == 0 || std::strcmp(image.header.build, kSaveBuild) != 0) continue;
    entry.header = image.header;
    entry.fileTime = time;
    entry.used = true;
  }
}

const SaveSlotEntry& SaveSlotList::Entry(int slot) const {
  // One shared empty entry, so a slot number out of range still yields a valid reference.
  static const SaveSlotEntry none;
  return ValidSlot(slot) ? entries_[slot] : none;
}

void SaveSlotList::MarkSaved(int slot, const SaveImageHeader& header, std::int64_t time) {
  if (!ValidSlot(slot)) return;
  SaveSlotEntry& entry = entries_[slot];
  entry.header.productVersion = header.productVersion;
  std::memcpy(entry.header.productName, header.productName, sizeof header.productName);
  std::memcpy(entry.header.build, header.build, sizeof header.build);
  std::memcpy(entry.header.title, header.title, sizeof header.title);
  std::memcpy(entry.header.scriptName, header.scriptName, sizeof header.scriptName);
  std::memcpy(entry.header.label, header.label, sizeof header.label);
  // A size already in the entry is kept and zero is filled from the new header; the reserved field
  // is not taken over.
  if (entry.header.size == 0) entry.header.size = header.size;
  entry.header.version = header.version;
  entry.fileTime = time;
  entry.used = true;
  entry.damaged = false;
}

// Both ends are included and index entries_ directly, so they must lie within the table. On equal
// times the lower slot wins, because a later one must be strictly newer; -1 means that no slot in
// the range is used.
int SaveSlotList::NewestSlot(int first, int last) const {
  int best = -1;
  for (int slot = first; slot <= last; ++slot)
    if (entries_[slot].used && (best < 0 || entries_[slot].fileTime > entries_[best].fileTime)) best = slot;
  return best;
}

bool SaveSlotList::CopySaveSlot(int to, int from) {
  if (!RegularSlot(to) || !ValidSlot(from) || !entries_[from].used) return false;
  if (to == from) return true;
  const std::string target = SlotSavePath(to), targetSnap = SlotThumbnailPath(to);
  // This chain writes to scratch files alone, so a failure or stop before the note leaves both
  // slots as they were. The thumbnail is re-keyed in its scratch copy for the same reason.
  bool ok = CopyOrClear(S(".body.bak").c_str(), target.c_str()) &&
            CopyOrClear(S(".snap.bak").c_str(), targetSnap.c_str()) &&
            CopyOrClear(S(".snap.wrk").c_str(), SlotThumbnailPath(from).c_str()) &&
            RelabelSaveThumbnail(S(".snap.wrk").c_str(), to, from) && WriteNote("copy", to, from);
  bool result = false;
  if (ok) {
    const SaveSlotEntry kept = entries_[to];
    // The save goes through CopyFileRetry and not CopyOrClear: if the source has vanished, the
    // copy must fail instead of emptying the target. A missing thumbnail is allowed and leaves the
    // target without a picture.
    if (CopyFileRetry(target.c_str(), SlotSavePath(from).c_str()) == 0 &&
        CopyOrClear(targetSnap.c_str(), S(".snap.wrk").c_str())) {
      entries_[to] = entries_[from];
      result = true;
    } else {
      entries_[to] = kept;
      if (!RestoreCopy(to)) {
        // The backups and the note stay for the next start to put back.
        LogPrint("%s:%s: error. slot %d could not be restored", "saveload", "CopySaveSlot", to);
        return false;
      }
    }
  }
  // The note goes first: once it is gone the slots are whole and the backups are not needed.
  if (DeleteFileRetry(S(kNote).c_str()) == 0) RemoveScratch(kCopyScratch);
  return result;
}

bool SaveSlotList::SwapSaveSlots(int a, int b) {
  // One of the two may be empty; the swap then moves the save, since CopyOrClear carries the
  // missing file across.
  if (!RegularSlot(a) || !RegularSlot(b) || (!entries_[a].used && !entries_[b].used)) return false;
  if (a == b) return true;
  const std::string aBody = SlotSavePath(a), bBody = SlotSavePath(b);
  const std::string aSnap = SlotThumbnailPath(a), bSnap = SlotThumbnailPath(b);
  // Each file is backed up under the other slot's letter, then the pictures are copied once more
  // into .wrk files for re-keying. The .bak pictures keep their old slot number, which RestoreSwap
  // needs to make them valid in their old places.
  const bool ok = CopyOrClear(S(".b.body.bak").c_str(), aBody.c_str()) &&
                  CopyOrClear(S(".a.body.bak").c_str(), bBody.c_str()) &&
                  CopyOrClear(S(".b.snap.bak").c_str(), aSnap.c_str()) &&
                  CopyOrClear(S(".a.snap.bak").c_str(), bSnap.c_str()) &&
                  CopyOrClear(S(".a.snap.wrk").c_str(), S(".a.snap.bak").c_str()) &&
                  CopyOrClear(S(".b.snap.wrk").c_str(), S(".b.snap.bak").c_str()) &&
                  RelabelSaveThumbnail(S(".a.snap.wrk").c_str(), a, b) &&
                  RelabelSaveThumbnail(S(".b.snap.wrk").c_str(), b, a) && WriteNote("swap", a, b);
  bool result = false;
  if (ok) {
    if (CopyOrClear(aBody.c_str(), S(".a.body.bak").c_str()) && CopyOrClear(bBody.c_str(), S(".b.body.bak").c_str()) &&
        CopyOrClear(aSnap.c_str(), S(".a.snap.wrk").c_str()) && CopyOrClear(bSnap.c_str(), S(".b.snap.wrk").c_str())) {
      // The table changes after all four files are in place, so it still matches the disk when a
      // step fails and RestoreSwap succeeds.
      std::swap(entries_[a], entries_[b]);
      result = true;
    } else if (!RestoreSwap(a, b)) {
      LogPrint("%s:%s: error. slots %d and %d could not be restored", "saveload", "SwapSaveSlots", a, b);
      return false;
    }
  }
  // The note goes first: once it is gone the slots are whole and the backups are not needed.
  if (DeleteFileRetry(S(kNote).c_str()) == 0) RemoveScratch(kSwapScratch);
  return result;
}

bool SaveSlotList::KeepDamagedAside(int slot) {
  // True here means that no damaged file has to be moved; a slot out of range counts as that too.
  if (!ValidSlot(slot) || !entries_[slot].damaged) return true;
  const std::string path = SlotSavePath(slot);
  const auto native = platform::DiskPathFor(path);
  const std::string aside = native ? platform::MoveAside(*native, ".damaged") : std::string();
  if (aside.empty()) {
    LogPrint("%s:%s: error. %s: the damaged save cannot be kept aside", "saveload", "KeepDamagedAside", path.c_str());
    return false;
  }
  LogPrint("%s:%s: the damaged save %s is kept as %s", "saveload", "KeepDamagedAside", path.c_str(),
           platform::NativeToEngine(aside).c_str());
  // The slot's name is free again, so its entry becomes empty. The thumbnail is not moved with the
  // save.
  entries_[slot] = SaveSlotEntry{};
  return true;
}

bool SaveSlotList::DeleteSaveSlot(int slot) {
  if (!RegularSlot(slot)) return false;
  // A damaged file is never deleted: it may still be mended by hand.
  if (!KeepDamagedAside(slot)) return false;
  // After a damaged file was moved aside nothing is left here, and the delete still counts as
  // done. The save goes before its picture, so a failure at this point leaves the picture in
  // place.
  if (DeleteFileRetry(SlotSavePath(slot).c_str()) != 0) return false;
  DeleteFileRetry(SlotThumbnailPath(slot).c_str());
  entries_[slot].used = false;
  return true;
}

void SaveSlotList::RecoverSlotBackups() {
  // Saves and thumbnails are replaced through temporaries beside them; a write killed midway
  // leaves its temporary, which nothing else would ever remove.
  if (const auto save = platform::DiskPathFor(SaveFilePath(1))) {
    const std::size_t slash = save->find_last_of('/');
    if (slash != std::string::npos) {
      const int removed = platform::RemoveStaleTemporariesIn(save->substr(0, slash));
      if (removed > 0) LogPrint("%s:%s: %d unfinished save writes removed", "saveload", "RecoverSlotBackups", removed);
    }
  }
  // Looked for first: a missing note is the normal case and no reason for a log line.
  const FileBuffer note = FileTimeOf(S(kNote)) >= 0 ? LoadFileBuffer(S(kNote).c_str()) : FileBuffer();
  if (note) {
    char operation[8] = {};
    int first = -1, second = -1;
    // Copied into a string because sscanf needs terminated text.
    const std::string text(reinterpret_cast<const char*>(note.data()), note.size());
    // %7s takes at most seven characters and so leaves room for the terminator in operation[8].
    const bool parsed = std::sscanf(text.c_str(), "%7s %d %d", operation, &first, &second) == 3;
    bool restored = false;
    if (parsed && std::strcmp(operation, "copy") == 0 && RegularSlot(first)) restored = RestoreCopy(first);
    else if (parsed && std::strcmp(operation, "swap") == 0 && RegularSlot(first) && RegularSlot(second))
      restored = RestoreSwap(first, second);
    if (!restored) {
      LogPrint("%s:%s: error. interrupted slot operation could not be undone", "saveload", "RecoverSlotBackups");
      // A note that cannot be parsed names no slots to restore, so it falls through and is removed
      // with the scratch files.
      if (parsed) return;  // keep the backups for another try
    } else {
      LogPrint("%s:%s: slots put back after an interrupted %s", "saveload", "RecoverSlotBackups", operation);
    }
  }
  // Reached without a note as well, which clears scratch files from an operation stopped before
  // its note was written. If the note cannot be deleted, its backups stay with it.
  if (DeleteFileRetry(S(kNote).c_str()) != 0) return;
  RemoveScratch(kCopyScratch);
  RemoveScratch(kSwapScratch);
  // The files may have changed under the table, so the next ReadSlotHeaders reads them again.
  read_ = false;
}

}  // namespace save
