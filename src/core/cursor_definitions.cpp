/*
 * Loads the cursor sets into g_records, logs values that cannot be right, and keeps the index of
 * the set in use. Loading, replacing the records and choosing a set all end in SetCursorSet, which
 * brings the index into range and writes it back to the setting. Records are copied byte for byte
 * between file and struct, so the layout of CursorRecord is the file format and cannot be
 * rearranged freely.
 */
#include "core/cursor_definitions.h"

#include <bit>
#include <cstring>

#include "core/files/archives.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/local_memory.h"

static_assert(std::endian::native == std::endian::little, "records are read in place");

namespace {

std::vector<CursorRecord> g_records;
int g_cursorSet = 2;

// With 3 records, 7 becomes 2 and -1 becomes 0. With no records the index comes back unchanged, so
// a missing file does not overwrite the stored setting.
int Clamped(int index) {
  int count = static_cast<int>(g_records.size());
  if (count == 0) return index;
  if (index >= count) return count - 1;
  return index < 0 ? 0 : index;
}

// One line per damaged record; the records are kept as stored (drawing stays inside them).
void ReportDamagedRecords(const char* file, std::size_t size, const std::vector<CursorRecord>& records) {
  // For example, 800 bytes hold 2 records and leave 80 bytes over.
  if (size % kCursorRecordSize)
    LogPrint("%s: %u bytes is not a whole number of %u-byte records; the last %u bytes are ignored", file,
             static_cast<unsigned>(size), static_cast<unsigned>(kCursorRecordSize),
             static_cast<unsigned>(size % kCursorRecordSize));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CursorRecord& r = records[i];
    if (!r.UsesSystemCursor() && (r.cellWidth <= 0 || r.cellHeight <= 0 || r.cellWidth > kMaxCursorCell ||
                                  r.cellHeight > kMaxCursorCell))
      LogPrint("%s: record %u: impossible cell size %d x %d", file, static_cast<unsigned>(i), r.cellWidth,
               r.cellHeight);
    for (int k = 0; k < kCursorKinds; ++k) {
      const CursorAnimation& a = r.animations[k];
      if (a.frameCount < 0 || a.frameCount > kMaxCursorFrames)
        LogPrint("%s: record %u kind %d: impossible frame count %d", file, static_cast<unsigned>(i), k,
                 a.frameCount);
      else if (a.frameCount >= 2 && a.intervalMs > kMaxCursorIntervalMs)
        LogPrint("%s: record %u kind %d: impossible frame interval %u ms", file, static_cast<unsigned>(i), k,
                 a.intervalMs);
    }
  }
}

}  // namespace

const char* CursorRecord::DisplayName() const { return displayName; }
const char* CursorRecord::ImageName() const { return imageName; }

std::vector<CursorRecord> ParseCursorRecords(const void* data, std::size_t size) {
  // Null data gives no records, whatever the size says.
  std::vector<CursorRecord> records(data ? size / kCursorRecordSize : 0);
  for (std::size_t i = 0; i < records.size(); ++i) {
    CursorRecord& r = records[i];
    std::memcpy(&r, static_cast<const std::uint8_t*>(data) + i * kCursorRecordSize, kCursorRecordSize);
    // A name that fills its field loses its last byte rather than running into the next field.
    r.displayName[sizeof r.displayName - 1] = '\0';
    r.imageName[sizeof r.imageName - 1] = '\0';
  }
  return records;
}

std::vector<std::uint8_t> SerializeCursorRecords(const std::vector<CursorRecord>& records) {
  std::vector<std::uint8_t> bytes(records.size() * kCursorRecordSize);
  // An empty vector may hand out a null pointer, which memcpy must not be given even for 0 bytes.
  if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
  return bytes;
}

const std::vector<CursorRecord>& CursorRecords() { return g_records; }

void SetCursorRecords(std::vector<CursorRecord> records) {
  g_records = std::move(records);
  // The new records have to be in place first, because the index is clamped against their count.
  SetCursorSet(g_Settings.CursorImage);
}

bool LoadCursorDefinitions() {
  // Start-up reads the file before anything else waits for the archives' directories.
  WaitForArchives();
  DWORD size = 0;
  void* data = LoadWholeFile(GetResourcePath(10, "mainCursor.dat"), &size);
  g_records = ParseCursorRecords(data, data ? size : 0);
  if (data) ReportDamagedRecords("mainCursor.dat", size, g_records);
  // The records are copies, so the loaded block can be freed here; it belongs to this function.
  if (data) LocalFree(data);
  SetCursorSet(g_Settings.CursorImage);
  return data != nullptr;
}

int CursorSet() { return g_cursorSet; }

void SetCursorSet(int index) {
  g_cursorSet = Clamped(index);
  g_Settings.CursorImage = g_cursorSet;
}

// The pointer leads into g_records and goes stale when the records are loaded again or replaced,
// so fetch it anew instead of storing it. Null covers the case without records, where the index
// may have any value.
const CursorRecord* CurrentCursorRecord() {
  if (g_cursorSet < 0 || g_cursorSet >= static_cast<int>(g_records.size())) return nullptr;
  return &g_records[static_cast<std::size_t>(g_cursorSet)];
}
