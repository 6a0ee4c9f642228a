// The title's gallery tables: the name, balloon and page tables that scripts load, the flag
// table of seen pictures with its scrambled flag file, the title's section and page numbers
// and the current entry of the entry menu. One process-wide set, empty at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TitleData {
  std::string flagPath;                  // the flag file of the last LoadTitleFlagData
  std::vector<std::uint8_t> seenList;    // names marked since the flag file was loaded, each + NUL
  std::vector<std::uint8_t> flags;       // one byte per name entry, bit k = file k seen
  std::vector<std::string> names;        // gallery entries: up to eight "+"-separated file names
  std::vector<std::string> balloons;     // help text per entry
  std::uint32_t scrambleCode = 0;        // 0 = none loaded
  std::int32_t section = -1;
  std::vector<std::int32_t> pageCounts;  // by section, -1 = no pages
  std::vector<std::int32_t> pages;       // current page by section, -1 = none
  std::int32_t currentEntry = -1;        // the entry chosen for the entry menu
  bool toldUnwritable = false;           // a failed write of the flag file was logged
};

extern TitleData g_TitleData;

// Back to the start-up state (exit, tests).
void ResetTitleData();

// The record files: 64-byte records of NUL-terminated text, read within the record.
std::vector<std::string> ParseTitleRecords(const std::uint8_t* data, std::size_t size);

// The loaders take resolved engine paths; each reports false on failure (the bindings log).
bool LoadTitleScrambleCode(const char* path);  // logs its own error line
bool LoadTitleNames(const char* path);
bool LoadTitleBalloons(const char* path);      // true without change when the file is missing
bool LoadTitlePages(const char* path);         // a failure empties the page table only
bool LoadTitleFlags(const char* path);
bool WriteTitleFlags();

// Scrambles or unscrambles a flag-file body in place (the same routine both ways): mode 0
// leaves it, modes 1 and 2 xor its whole 32-bit words with a running value; mode becomes 0.
// False for another mode or a missing body.
bool ScrambleTitleFlagBody(std::int32_t& mode, std::uint32_t seed, std::size_t size, std::uint8_t* body,
                           std::uint32_t code);
// The flag file's bytes for a seen list: header (mode 2, seed) and the scrambled list.
std::vector<std::uint8_t> BuildTitleFlagFile(const std::vector<std::uint8_t>& seenList, std::uint32_t seed,
                                             std::uint32_t code);

// Marks a picture file as seen; true when it belongs to an entry.
bool SetMeFlag(const char* fileName, bool write);
bool FindFlag(const char* fileName);

// The balloon of entry i ("" when none) and its gallery state: 2 seen, 1 unseen, -1 none or
// placeholder.
const char* TitleBalloonText(int index);
int TitleNameState(int index);
bool HasTitleBalloons();

int GetTitleFlagByte(int index);        // 0 outside the table
void SetTitleFlagByte(int index, int value);  // low byte, then the flag file; nothing outside

// The title's unlock word "wideview": when the player has just typed it, every flag byte
// becomes 0xFF in memory (nothing is written). Only developer builds or the
// "DeveloperOverlay" setting honour it; true when it was applied.
bool ApplyTitleUnlockWord();

void SetTitleSection(int section);
int GetTitleSection();
// The page tables grow by section as a script sets them: a section above kMaxTitleSection is
// refused there (nothing changes; the log names the script call) instead of growing a table to
// its index.
inline constexpr int kMaxTitleSection = 255;
void SetTitlePageMax(int count);
void SetTitlePage(int page);
int GetTitlePage();                     // -1 without a section or page entry
void StepTitlePage(int step);
