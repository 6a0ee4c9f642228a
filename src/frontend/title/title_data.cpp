/*
 * Holds the title's item names, balloon texts, page numbers and flags for what has been seen in
 * one global, g_TitleData, and keeps the seen file names in a file. The scramble code and the
 * names must be loaded before the flags, because LoadTitleFlags matches the saved names against
 * the name table. Marking a file sets a bit in its item's flag byte and appends the name to
 * seenList, which is what gets written. Page functions work on the section chosen last.
 */
#include "frontend/title/title_data.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "core/files/file_access.h"
#include "core/log.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/window_procedure.h"
#include "platform/files/regular_file.h"

TitleData g_TitleData;

namespace {

constexpr std::size_t kRecordSize = 64;
constexpr int kPartsPerEntry = 8;

std::uint32_t ReadWord(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Writes the low byte first, matching ReadWord, so the files do not depend on the machine's byte
// order.
void WriteWord(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool FileExists(const char* path) {
  FileInfo info{};
  bool inArchive = false;
  return path && *path && LocateFile(path, &info, &inArchive);
}

// The matching part of the first entry that lists the file: entry index and bit, or -1.
struct FlagHit {
  int entry = -1;
  std::uint8_t bit = 0;
};

// An entry may join up to eight file names with '+', and the position of a name picks its bit: in
// "a+b+c", "b" gives 2. Case is ignored. errorLine must take two strings, the entry and the file
// name.
FlagHit FindEntry(const char* fileName, const char* errorLine) {
  const TitleData& d = g_TitleData;
  if (d.names.empty() || !fileName || !*fileName || *fileName == '*') return {};
  // Taking the smaller size means a hit is a valid index into flags, and nothing matches before
  // the flags are loaded.
  const std::size_t count = std::min(d.names.size(), d.flags.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& entry = d.names[i];
    if (entry.starts_with('*')) continue;  // a placeholder is never marked
    std::size_t start = 0;
    for (int k = 0;; ++k) {
      // Reached only when a ninth part exists, for which the flag byte has no bit. The entry is
      // logged and the search goes on with the next one.
      if (k == kPartsPerEntry) {
        LogPrint(errorLine, entry.c_str(), fileName);
        break;
      }
      // Without another '+', find returns npos and min turns that into the end of the entry.
      const std::size_t end = std::min(entry.find('+', start), entry.size());
      const std::string part = entry.substr(start, end - start);
      if (strcasecmp(part.c_str(), fileName) == 0) return {static_cast<int>(i), static_cast<std::uint8_t>(1u << k)};
      if (end >= entry.size()) break;
      start = end + 1;
    }
  }
  return {};
}

}  // namespace

void ResetTitleData() { g_TitleData = TitleData{}; }

// A name may fill all 64 bytes without a terminator. An incomplete record at the end is ignored:
// 130 bytes give two records.
std::vector<std::string> ParseTitleRecords(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + kRecordSize <= size; at += kRecordSize) {
    const char* text = reinterpret_cast<const char*>(data + at);
    records.emplace_back(text, strnlen(text, kRecordSize));
  }
  return records;
}

bool LoadTitleScrambleCode(const char* path) {
  FileBuffer file = LoadFileBuffer(path);
  if (file.size() < 4) {
    LogPrint("Title: LoadScranbleCode error.");
    return false;
  }
  g_TitleData.scrambleCode = ReadWord(file.data());
  return true;
}

// Replaces the names but not the flags, so LoadTitleFlags has to follow to size the flags to the
// new table.
bool LoadTitleNames(const char* path) {
  FileBuffer file = LoadFileBuffer(path);
  if (file.size() < kRecordSize) return false;
  g_TitleData.names = ParseTitleRecords(file.data(), file.size());
  return true;
}

bool LoadTitleBalloons(const char* path) {
  // The file is optional: when it is missing, the balloons stay as they are and the load counts as
  // successful.
  if (!FileExists(path)) return true;
  FileBuffer file = LoadFileBuffer(path);
  if (file.size() < kRecordSize) return false;
  g_TitleData.balloons = ParseTitleRecords(file.data(), file.size());
  return true;
}

bool LoadTitlePages(const char* path) {
  FileBuffer file = LoadFileBuffer(path);
  if (file.size() < 4) {
    g_TitleData.pageCounts.clear();
    return false;
  }
  std::vector<std::int32_t>& counts = g_TitleData.pageCounts;
  const std::size_t words = file.size() / 4;
  // The list only grows, so counts beyond the end of a shorter file keep their values.
  if (counts.size() < words) counts.resize(words, -1);
  for (std::size_t i = 0; i < words; ++i) counts[i] = static_cast<std::int32_t>(ReadWord(file.data() + 4 * i));
  // No section is selected after loading; until SetTitleSection is called the page functions do
  // nothing or return -1.
  g_TitleData.section = -1;
  return true;
}

// XORs whole words in place with a running value, so a second pass with the same mode, seed and
// code restores the body. Up to three bytes left at the end stay unchanged. mode is set to 0 on
// success, which makes a repeated call do nothing.
bool ScrambleTitleFlagBody(std::int32_t& mode, std::uint32_t seed, std::size_t size, std::uint8_t* body,
                           std::uint32_t code) {
  if (mode == 0) return true;
  if ((mode != 1 && mode != 2) || !body) return false;
  std::uint32_t running = seed;
  for (std::size_t i = 0; i < size / 4; ++i) {
    // Every 256 words the running value is changed before the code is added: mode 2 inverts it,
    // mode 1 turns 0 into 1 and other values into 0. In mode 2, seed 0 and code 5 give 4, then 9,
    // as the sum wraps at 32 bits.
    if (i % 256 == 0) running = mode == 2 ? ~running : (running == 0 ? 1u : 0u);
    running += code;
    WriteWord(body + 4 * i, ReadWord(body + 4 * i) ^ running);
  }
  mode = 0;
  return true;
}

std::vector<std::uint8_t> BuildTitleFlagFile(const std::vector<std::uint8_t>& seenList, std::uint32_t seed,
                                             std::uint32_t code) {
  std::vector<std::uint8_t> file(8 + seenList.size());
  std::int32_t mode = 2;
  // The mode must be written before the scrambling call, which resets the variable to 0. Mode and
  // seed stay readable in the first eight bytes because loading needs them to restore the body.
  WriteWord(file.data(), static_cast<std::uint32_t>(mode));
  WriteWord(file.data() + 4, seed);
  std::copy(seenList.begin(), seenList.end(), file.begin() + 8);
  ScrambleTitleFlagBody(mode, seed, seenList.size(), file.data() + 8, code);
  return file;
}

// Returns false without touching the file when nothing has been seen or no scramble code is
// loaded. Each write takes a new seed.
bool WriteTitleFlags() {
  TitleData& d = g_TitleData;
  if (d.seenList.empty() || d.scrambleCode == 0) return false;
  const std::vector<std::uint8_t> file = BuildTitleFlagFile(d.seenList, g_Random.Next(), d.scrambleCode);
  // Written at every newly seen item: a failure is said once until a write goes through again.
  const int error = SaveFileSafelyQuietly(d.flagPath.c_str(), file.data(), static_cast<DWORD>(file.size()));
  if (error != 0 && !d.toldUnwritable)
    LogPrint("Title: %s cannot be written (%s); what was seen is kept for this run and written once it can be",
             d.flagPath.c_str(), platform::FileErrorText(error).c_str());
  // Success clears the mark, so a later failure is logged again.
  d.toldUnwritable = error != 0;
  return error == 0;
}

bool LoadTitleFlags(const char* path) {
  TitleData& d = g_TitleData;
  // Remembered before the checks, since later writes go to this path.
  d.flagPath = path ? path : "";
  d.seenList.clear();
  if (d.names.empty() || d.scrambleCode == 0) {
    d.flags.clear();
    return false;
  }
  d.flags.assign(d.names.size(), 0);
  if (!FileExists(path)) return true;
  FileBuffer file = LoadFileBuffer(path);
  // Ten bytes are the eight of the header plus the shortest name, one character and its
  // terminator. Anything less counts as nothing seen yet.
  if (file.size() < 10) return true;
  std::int32_t mode = static_cast<std::int32_t>(ReadWord(file.data()));
  const std::size_t bodySize = file.size() - 8;
  std::uint8_t* body = file.data() + 8;
  if (!ScrambleTitleFlagBody(mode, ReadWord(file.data() + 4), bodySize, body, d.scrambleCode)) return false;
  // Names no longer in the table drop out and each name is listed once.
  for (std::size_t at = 0; at < bodySize;) {
    const char* name = reinterpret_cast<const char*>(body + at);
    const std::size_t length = strnlen(name, bodySize - at);
    // Writing is off here so that the file is saved once after the loop, not for each name. The
    // string copy adds the terminator that the last name may lack.
    SetMeFlag(std::string(name, length).c_str(), false);
    at += length + 1;
  }
  WriteTitleFlags();
  return true;
}

// True means the file belongs to an item, whether or not it was marked before. A bit already set
// returns early, which keeps the name from being listed twice.
bool SetMeFlag(const char* fileName, bool write) {
  const FlagHit hit = FindEntry(fileName, "Title: SetMeFlag error: item(\"%s\") fname(\"%s\")");
  if (hit.entry < 0) return false;
  TitleData& d = g_TitleData;
  if (d.flags[hit.entry] & hit.bit) return true;
  d.flags[hit.entry] |= hit.bit;
  // The + 1 copies the terminator too, which separates the names in the list and in the file.
  d.seenList.insert(d.seenList.end(), fileName, fileName + std::strlen(fileName) + 1);
  if (write) WriteTitleFlags();
  return true;
}

bool FindFlag(const char* fileName) {
  const FlagHit hit = FindEntry(fileName, "Title: FindFlag error: item(\"%s\") fname(\"%s\")");
  return hit.entry >= 0 && (g_TitleData.flags[hit.entry] & hit.bit) != 0;
}

// The pointer belongs to the balloon list and becomes invalid when that is loaded again or reset.
const char* TitleBalloonText(int index) {
  const auto& b = g_TitleData.balloons;
  return index >= 0 && static_cast<std::size_t>(index) < b.size() ? b[index].c_str() : "";
}

bool HasTitleBalloons() { return !g_TitleData.balloons.empty(); }

// -1 is no item or a placeholder, 1 an item with no flag set, 2 one with at least one of its files
// marked.
int TitleNameState(int index) {
  const TitleData& d = g_TitleData;
  if (index < 0 || static_cast<std::size_t>(index) >= d.names.size() || d.names[index].starts_with('*')) return -1;
  return GetTitleFlagByte(index) != 0 ? 2 : 1;
}

int GetTitleFlagByte(int index) {
  const auto& f = g_TitleData.flags;
  return index >= 0 && static_cast<std::size_t>(index) < f.size() ? f[index] : 0;
}

void SetTitleFlagByte(int index, int value) {
  auto& f = g_TitleData.flags;
  if (index < 0 || static_cast<std::size_t>(index) >= f.size()) return;
  f[index] = static_cast<std::uint8_t>(value);
  WriteTitleFlags();
}

bool ApplyTitleUnlockWord() {
#ifndef VOSTREL_DEVELOPER_BUILD
  if (g_Settings.DeveloperOverlay == 0) return false;
#endif
  if (!CheckTypedText("wideview")) return false;
  // Changes only the flags in memory. seenList stays as it was, so the next LoadTitleFlags brings
  // back the recorded state.
  std::fill(g_TitleData.flags.begin(), g_TitleData.flags.end(), std::uint8_t{0xFF});
  return true;
}

void SetTitleSection(int section) { g_TitleData.section = section; }
int GetTitleSection() { return g_TitleData.section; }

namespace {

// Entries skipped while growing become -1, meaning not set: section 3 on an empty list gives three
// of them and then the value. The limit is checked only when the list has to grow, so a huge
// section number cannot make it allocate without bound.
void SetBySection(std::vector<std::int32_t>& list, int value, const char* call) {
  const int section = g_TitleData.section;
  if (section < 0) return;
  if (list.size() <= static_cast<std::size_t>(section)) {
    if (section > kMaxTitleSection) {
      LogPrint("%s: title section %d refused (0 to %d).", call, section, kMaxTitleSection);
      return;
    }
    list.resize(static_cast<std::size_t>(section) + 1, -1);
  }
  list[section] = value;
}

}  // namespace

void SetTitlePageMax(int count) { SetBySection(g_TitleData.pageCounts, count, "SetTitlePageMax"); }
void SetTitlePage(int page) { SetBySection(g_TitleData.pages, page, "SetTitlePage"); }

int GetTitlePage() {
  const TitleData& d = g_TitleData;
  return d.section >= 0 && static_cast<std::size_t>(d.section) < d.pages.size() ? d.pages[d.section] : -1;
}

void StepTitlePage(int step) {
  const TitleData& d = g_TitleData;
  if (d.section < 0 || static_cast<std::size_t>(d.section) >= d.pageCounts.size()) return;
  const int count = d.pageCounts[d.section];
  if (count == -1) return;
  const int next = GetTitlePage() + step;
  // Pages run from 1 to count and wrap at both ends: with 5 pages, 5 + 1 goes to 1 and 1 - 1 goes
  // to 5. A larger step past an end also lands on the first or last page.
  SetTitlePage(next < 1 ? count : next > count ? 1 : next);
}
