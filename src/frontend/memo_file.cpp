/*
 * Keeps one text memo between sessions, as CP932 with CR LF breaks in memory and as UTF-8 on disk.
 * DecodeMemo picks a converter from the leading bytes and EncodeMemo does the reverse. A save
 * first puts the text into the shared `memo_text` and sets `memo_pending`, then WriteMemoFile
 * writes from there. Only a successful write clears both, so after a failure LoadMemo returns the
 * kept text.
 */
#include "frontend/memo_file.h"

#include <cstdint>

#include "core/files/file_access.h"
#include "core/files/file_buffer.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "platform/text_encoding.h"

// Separate from the text because an empty memo can be pending too: LoadMemo then returns empty
// text, not the file's old contents.
bool memo_pending = false;
std::string memo_text;

namespace {

constexpr const char* kMemoName = "memo.txt";

void AppendUtf8(std::string& out, std::uint32_t c) {
  // Surrogates and values above 0x10FFFF have no UTF-8 form, so they become the replacement
  // character.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes carry 4 + 6 + 6 bits: 0x3042 gives E3 81 82.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The cast keeps bytes from 0x80 up positive where char is signed; otherwise the shifts and
// comparisons would see negative values.
std::uint8_t Byte(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

std::string Utf32ToUtf8(std::string_view body, bool big_endian) {
  std::string out;
  // An incomplete unit at the end is dropped.
  for (std::size_t i = 0; i + 4 <= body.size(); i += 4) {
    std::uint32_t c = big_endian ? (std::uint32_t{Byte(body, i)} << 24 | std::uint32_t{Byte(body, i + 1)} << 16 |
                                    std::uint32_t{Byte(body, i + 2)} << 8 | Byte(body, i + 3))
                                 : (std::uint32_t{Byte(body, i + 3)} << 24 | std::uint32_t{Byte(body, i + 2)} << 16 |
                                    std::uint32_t{Byte(body, i + 1)} << 8 | Byte(body, i));
    AppendUtf8(out, c);
  }
  return out;
}

std::string Utf16ToUtf8(std::string_view body, bool big_endian) {
  std::u16string units;
  units.reserve(body.size() / 2);
  for (std::size_t i = 0; i + 2 <= body.size(); i += 2) {
    // Little-endian bytes 42 30 give hi 0x30 and lo 0x42, so the unit is 0x3042.
    std::uint8_t hi = Byte(body, big_endian ? i : i + 1), lo = Byte(body, big_endian ? i + 1 : i);
    units += static_cast<char16_t>(hi << 8 | lo);
  }
  return platform::Utf16ToUtf8(units);
}

bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t b = Byte(s, i);
    std::size_t extra;
    if (b < 0x80) extra = 0;
    else if (b >= 0xC2 && b <= 0xDF) extra = 1;
    else if ((b & 0xF0) == 0xE0) extra = 2;
    else if (b >= 0xF0 && b <= 0xF4) extra = 3;
    else return false;
    // The last continuation byte must lie inside the text: E3 81 alone has i = 0, extra = 2 and
    // size 2, so it fails.
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((Byte(s, i + k) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// Every CR LF, lone CR and lone LF becomes CR LF.
std::string ToCrLf(std::string_view s) {
  // Working byte by byte suits CP932 as well as UTF-8, since a CP932 trail byte is 0x40 or higher
  // and cannot be mistaken for CR or LF.
  std::string out;
  out.reserve(s.size() + s.size() / 16);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

bool Starts(std::string_view s, std::string_view mark) { return s.substr(0, mark.size()) == mark; }

}  // namespace

std::string DecodeMemo(std::string_view bytes) {
  using namespace std::string_view_literals;
  std::string utf8;
  // This test must precede the UTF-16 one, whose mark FF FE is also how this mark begins. The sv
  // suffix keeps the zero bytes in the literal's length.
  if (bytes.size() >= 4 && Starts(bytes, "\xFF\xFE\x00\x00"sv))
    utf8 = Utf32ToUtf8(bytes.substr(4), false);
  else if (bytes.size() >= 4 && Starts(bytes, "\x00\x00\xFE\xFF"sv))
    utf8 = Utf32ToUtf8(bytes.substr(4), true);
  else if (Starts(bytes, "\xEF\xBB\xBF"sv))
    utf8 = std::string(bytes.substr(3));
  else if (Starts(bytes, "\xFF\xFE"sv))
    utf8 = Utf16ToUtf8(bytes.substr(2), false);
  else if (Starts(bytes, "\xFE\xFF"sv))
    utf8 = Utf16ToUtf8(bytes.substr(2), true);
  else if (IsUtf8(bytes))
    utf8 = std::string(bytes);
  else
    return ToCrLf(bytes);  // an older memo in CP932
  return platform::Utf8ToCp932(ToCrLf(utf8));
}

std::string EncodeMemo(std::string_view text) { return platform::Cp932ToUtf8(ToCrLf(text)); }

std::string LoadMemo() {
  if (memo_pending) return memo_text;
  const char* path = GetResourcePath(5, kMemoName);
  FileInfo info;
  bool in_archive = false;
  // A copy found inside an archive counts as no memo.
  if (!*path || !LocateFile(path, &info, &in_archive) || in_archive) return {};
  DWORD size = 0;
  LocalMemoryHolder file(LoadWholeFile(path, &size));
  if (!file) return {};
  return DecodeMemo(std::string_view(static_cast<const char*>(file.get()), size));
}

bool WriteMemoFile() {
  const char* path = GetResourcePath(5, kMemoName);
  if (!*path) return false;
  const std::string bytes = EncodeMemo(memo_text);
  // Returning before the two resets below is what keeps the text pending.
  if (!SaveFileSafely(path, bytes.data(), static_cast<DWORD>(bytes.size()))) return false;
  memo_text.clear();
  memo_pending = false;
  return true;
}

void SaveMemo(std::string_view text) {
  // WriteMemoFile takes its input from the globals, so both are set before the call.
  memo_text = ToCrLf(text);
  memo_pending = true;
  if (!WriteMemoFile()) LogPrint("Error: TDISGUISE_NOTEPAD: %s", "The memo cannot be written.");
}
