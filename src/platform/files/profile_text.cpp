/*
 * Parses INI text once, in the constructor, into sections_, a list of sections in file order, each
 * with its lines. The getters then answer from that list without touching the text again. Each
 * getter that takes a section name goes through FindSection, and answers leave through WriteList
 * for double-NUL lists or WriteText for one string, so the truncation rules live in those two
 * helpers. Repeated names are all kept in the lists, and lookups stop at the first match.
 */
#include "platform/files/profile_text.h"

#include <algorithm>
#include <cstring>

#include "platform/cp932.h"

namespace platform {

namespace {

// '\r' counts as a blank, so trimming also removes the carriage return that splitting at '\n'
// leaves on CRLF lines.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Works on single bytes without splitting a character, because CP932 trail bytes start at 0x40,
// above every blank tested here.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The offset of the first single-byte `c` outside double-byte characters, or npos: "]" and
// "=" may be trail bytes of a character only in the first case, but the walk is the same.
std::size_t FindChar(std::string_view s, char c) {
  const char* begin = s.data();
  const char* end = begin + s.size();
  for (const char* p = begin; p < end; p = Cp932CharNext(p, end)) {
    if (*p == c) return static_cast<std::size_t>(p - begin);
  }
  return std::string_view::npos;
}

bool SameName(std::string_view a, const char* b) { return Cp932CompareNoCase(a, b) == 0; }

// A double-NUL list as the profile API writes it: what fits in size − 2 bytes, each item
// NUL-terminated, a cut item ending the list; the return counts the bytes before the final NUL.
std::uint32_t WriteList(const std::vector<std::string_view>& items, char* buffer, std::uint32_t size) {
  if (!buffer || size == 0) return 0;
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::uint32_t used = 0;
  for (std::string_view item : items) {
    // The test leaves one byte for the final NUL. With size 10 and the items "abc" and "defgh",
    // "abc" brings used to 4, then 4 + 5 + 1 exceeds 9, so "defg" is copied into the 4 bytes of
    // room, bytes 8 and 9 become NUL and 8 is returned.
    if (used + item.size() + 1 > size - 1) {
      const std::uint32_t room = used < size - 2 ? size - 2 - used : 0;
      std::memcpy(buffer + used, item.data(), std::min<std::size_t>(room, item.size()));
      buffer[size - 2] = '\0';
      buffer[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + used, item.data(), item.size());
    used += static_cast<std::uint32_t>(item.size());
    buffer[used++] = '\0';
  }
  buffer[used] = '\0';
  // An empty list still ends in two NULs; the size check above guarantees that the second byte
  // exists.
  if (used == 0) buffer[1] = '\0';
  return used;
}

std::uint32_t WriteText(std::string_view text, char* buffer, std::uint32_t size) {
  if (!buffer || size == 0) return 0;
  const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace

ProfileText::ProfileText(std::string_view bytes) {
  // A NUL ends the text as it ends a file read as a string.
  bytes = bytes.substr(0, bytes.find('\0'));
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t eol = bytes.find('\n', pos);
    if (eol == std::string_view::npos) eol = bytes.size();
    const std::string_view line = Trim(bytes.substr(pos, eol - pos));
    pos = eol + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      std::string_view name = line.substr(1);
      // Without a "]" FindChar gives npos, and substr then takes the rest of the line as the name.
      // Text after the "]" is dropped.
      name = Trim(name.substr(0, FindChar(name, ']')));
      sections_.push_back({std::string(name), {}});
      continue;
    }
    if (sections_.empty()) sections_.push_back({});
    Line entry;
    const std::size_t eq = FindChar(line, '=');
    if (eq == std::string_view::npos) {
      entry.key = std::string(line);
    } else {
      entry.key = std::string(Trim(line.substr(0, eq)));
      entry.value = std::string(Trim(line.substr(eq + 1)));
      entry.hasValue = true;
    }
    sections_.back().lines.push_back(std::move(entry));
  }
}

const ProfileText::Section* ProfileText::FindSection(const char* name) const {
  if (!name) return nullptr;
  for (const Section& s : sections_) {
    if (SameName(s.name, name)) return &s;
  }
  return nullptr;
}

std::uint32_t ProfileText::GetSectionNames(char* buffer, std::uint32_t size) const {
  std::vector<std::string_view> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return WriteList(names, buffer, size);
}

std::uint32_t ProfileText::GetSection(const char* section, char* buffer, std::uint32_t size) const {
  const Section* s = FindSection(section);
  std::vector<std::string> lines;
  if (s) {
    // The line is rebuilt from its trimmed parts, so "a = 1" comes out as "a=1". Quotes around the
    // value stay here, unlike in GetString.
    for (const Line& l : s->lines) lines.push_back(l.hasValue ? l.key + "=" + l.value : l.key);
  }
  return WriteList(std::vector<std::string_view>(lines.begin(), lines.end()), buffer, size);
}

std::uint32_t ProfileText::GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                     std::uint32_t size) const {
  const Section* s = FindSection(section);
  if (!key) {
    std::vector<std::string_view> keys;
    if (s) {
      for (const Line& l : s->lines) keys.push_back(l.key);
    }
    return WriteList(keys, buffer, size);
  }
  if (s) {
    for (const Line& l : s->lines) {
      if (!SameName(l.key, key)) continue;
      // A key line without "=" has an empty value, so it answers "" and not the default.
      std::string_view v = l.value;
      // A lone quote character is shorter than 2 bytes and is kept as it is.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
      }
      return WriteText(v, buffer, size);
    }
  }
  std::string_view def = defaultValue ? defaultValue : "";
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  return WriteText(def, buffer, size);
}

}  // namespace platform
