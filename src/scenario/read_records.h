// Two records in the reader's save folder that outlive every game: which pages of each script
// were read (file 900: the colour of text read before, and whether skipping may run over a page)
// and which answers were given at each choice (file 901). Each is loaded on first use and kept
// for the run. A file that does not parse is kept aside under another name and the record starts
// empty, as is anything else that is no regular file in its place (a folder, a FIFO); a file
// that cannot be read is tried again at the next use, and one that cannot be written is
// written whole at the next change. Each such failure is logged once, naming the file and why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ReadTextEntry {
  std::string script;                // the script's file name, compared without case
  std::vector<std::uint8_t> bits;    // page k: bit k % 8 of byte k / 8
};
struct ChoiceEntry {
  std::string script;
  std::vector<std::vector<std::int32_t>> choices;  // the distinct answers of each choice number
};

// The files' forms: u32 count; per entry the NUL-terminated name, then (read text) u32 b and b
// bytes, or (choices) u32 n and n × (u32 k, k × i32). Every count is checked against the bytes
// left; false for anything that does not fit or trailing bytes.
bool ParseReadTextFile(const std::uint8_t* data, std::size_t size, std::vector<ReadTextEntry>* out);
std::vector<std::uint8_t> SerializeReadTextFile(const std::vector<ReadTextEntry>& entries);
bool ParseChoiceFile(const std::uint8_t* data, std::size_t size, std::vector<ChoiceEntry>* out);
std::vector<std::uint8_t> SerializeChoiceFile(const std::vector<ChoiceEntry>& entries);

// The records grow by the numbers scripts give, so those are bounded: a page above
// kMaxRecordedPage or a choice above kMaxRecordedChoice that the script's entry does not hold
// yet is not recorded (one line names the command). Records read from the files keep whatever
// they hold.
inline constexpr int kMaxRecordedPage = (1 << 20) - 1;
inline constexpr int kMaxRecordedChoice = 65535;
// Marks a page of a script read; true when it was unread before. With "MsgSkipUnseen" off an
// unread page ends skip mode.
bool MarkPageRead(const char* scriptPath, int page);
// Writes the read-text file when the current page was new and the record changed (before the
// script is resumed). False when the page was read before or the write failed.
bool FlushReadText();
// Empties the read-text record in memory; the next marking loads the file again.
void ClearReadTextRecord();
// The flags of the current page (`ResetScenario`); the records themselves stay.
void ClearReadTextFlags();
// Whether the page shown now was unread when it was marked.
bool IsCurrentPageUnread();
// Notes an answer of a choice; the file is written only for an answer not given before.
bool RecordChoice(const char* scriptPath, int choice, std::int32_t value);
// The records as held (for tests and the state dump).
const std::vector<ReadTextEntry>& ReadTextRecord();
const std::vector<ChoiceEntry>& ChoiceRecord();
// Forgets both records and their loaded state (tests).
void ResetReadRecordsForTest();
