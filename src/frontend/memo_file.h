// The notepad disguise's memo: "memo.txt" in the writable-data folder. It is read whatever
// its encoding (UTF-8 with or without a byte-order mark, UTF-16 and UTF-32 of either byte
// order, else CP932) and always written as UTF-8 without a mark, with CR LF line breaks.
// Text that could not be written stays pending in memory and is offered to the next
// notepad instead of the file's.
#pragma once

#include <string>
#include <string_view>

extern bool memo_pending;
extern std::string memo_text;  // CP932, CR LF

// The file's bytes as CP932 text with CR LF line breaks.
std::string DecodeMemo(std::string_view bytes);
// CP932 text as the file's bytes.
std::string EncodeMemo(std::string_view text);

// The text a new notepad shows: the pending text, else the file's (empty when missing).
std::string LoadMemo();
// Keeps the notepad's text and writes the file; a failure is logged and the text stays
// pending.
void SaveMemo(std::string_view text);
// Writes `memo_text` safely; on success empties it and clears `memo_pending`.
bool WriteMemoFile();
