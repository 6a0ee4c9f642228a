/*
 * Turns settings text into a tree of keys with typed values and back, and looks up, sets and
 * deletes values in that tree. Reading goes line by line: the header, then key lines that choose
 * the current key and value lines whose name and data are stored under it. Writing picks the
 * readable form when a value's type and bytes fit it exactly and falls back to hex bytes
 * otherwise, so that reading the text again gives the same type and bytes. The two directions
 * depend on each other: a form added to the writer needs its counterpart in the reader.
 */
#include "platform/settings_format.h"

#include <cstdio>

#include "platform/build_info.h"
#include "platform/cp932.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "VOSTREL-SETTINGS 1";
constexpr std::uint32_t kTypeSz = 1;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;
constexpr std::uint32_t kTypeQword = 11;

// Serves for key paths and value names alike, so [Main] and [main] are one key.
bool SameName(std::string_view a, std::string_view b) { return Cp932CompareNoCase(a, b) == 0; }

// Quotes and backslashes get a backslash; brackets, control bytes and bytes from 0x7F up become \x
// and two hex digits. A name or text can then neither close its field early nor break its line.
// Byte 0x8E is written \x8e: 0x8E >> 4 is 8, and 0x8E & 15 is 14, the digit e.
void AppendEscaped(std::string& out, const std::uint8_t* p, std::size_t n) {
  static const char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t c = p[i];
    if (c == '\\' || c == '"') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7F || c == '[' || c == ']') {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
}

// The bytes are taken as unsigned: a plain char of 0x80 or more may be negative, which would pass
// for a control byte and give a wrong index into the digits.
void AppendEscaped(std::string& out, std::string_view s) {
  AppendEscaped(out, reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads escaped text up to the terminator at *pos (which must follow); advances past it.
bool ReadEscaped(std::string_view line, std::size_t* pos, char terminator, std::string* out) {
  // *pos moves only on success. After a failure *out may hold the part read so far, so the caller
  // has to drop it.
  std::size_t i = *pos;
  while (i < line.size() && line[i] != terminator) {
    char c = line[i];
    if (c != '\\') {
      out->push_back(c);
      ++i;
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (i + 1 >= line.size()) return false;
    char e = line[i + 1];
    if (e == '\\' || e == '"') {
      out->push_back(e);
      i += 2;
    } else if (e == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 &&
               HexDigit(line[i + 3]) >= 0) {
      // Takes four characters for one byte: \x8e gives 8 * 16 + 14 = 142. Capital digits are read
      // too, though the writer uses small ones.
      out->push_back(static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3])));
      i += 4;
    } else {
      return false;
    }
  }
  // The line ended before the terminator came.
  if (i >= line.size()) return false;
  *pos = i + 1;
  return true;
}

// The digit limit is what keeps v from overflowing: callers pass 8 digits for 32-bit numbers and
// 16 for 64-bit ones. Fewer digits are accepted, none at all is an error, and *out is set only on
// success.
bool ParseHexNumber(std::string_view s, std::size_t maxDigits, std::uint64_t* out) {
  if (s.empty() || s.size() > maxDigits) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  *out = v;
  return true;
}

// Reads pairs of digits with one comma between them. Empty text is a valid value of no bytes;
// "00," fails, because after a comma the loop demands another pair.
bool ParseHexBytes(std::string_view s, std::vector<std::uint8_t>* out) {
  if (s.empty()) return true;
  std::size_t i = 0;
  while (true) {
    if (i + 2 > s.size() || HexDigit(s[i]) < 0 || HexDigit(s[i + 1]) < 0) return false;
    out->push_back(static_cast<std::uint8_t>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1])));
    i += 2;
    if (i == s.size()) return true;
    if (s[i] != ',') return false;
    ++i;
  }
}

// Lowest byte first, whatever the machine's own order: 8 in 4 bytes becomes 08 00 00 00.
void PutLittleEndian(std::uint64_t v, std::size_t bytes, std::vector<std::uint8_t>* out) {
  for (std::size_t i = 0; i < bytes; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Goes from the last byte down, so that the first one ends up lowest. Only the last 8 shifts fit
// in the result; the callers check for 4 or 8 bytes first.
std::uint64_t GetLittleEndian(const std::vector<std::uint8_t>& d) {
  std::uint64_t v = 0;
  for (std::size_t i = d.size(); i-- > 0;) v = (v << 8) | d[i];
  return v;
}

// The part after '=': one of the typed forms of the header comment.
bool ParseData(std::string_view s, SettingsValue* v) {
  std::uint64_t number = 0;
  if (s.size() >= 2 && s.front() == '"') {
    std::string text;
    std::size_t pos = 1;
    // The closing quote must be the last character, so text after it makes the line bad.
    if (!ReadEscaped(s, &pos, '"', &text) || pos != s.size()) return false;
    v->type = kTypeSz;
    v->data.assign(text.begin(), text.end());
    // The stored data includes the ending zero, which the quoted form leaves out.
    v->data.push_back(0);
    return true;
  }
  if (s.starts_with("dword:")) {
    if (!ParseHexNumber(s.substr(6), 8, &number)) return false;
    v->type = kTypeDword;
    PutLittleEndian(number, 4, &v->data);
    return true;
  }
  if (s.starts_with("qword:")) {
    if (!ParseHexNumber(s.substr(6), 16, &number)) return false;
    v->type = kTypeQword;
    PutLittleEndian(number, 8, &v->data);
    return true;
  }
  if (s.starts_with("hex:")) {
    v->type = kTypeBinary;
    return ParseHexBytes(s.substr(4), &v->data);
  }
  if (s.starts_with("hex(")) {
    // In "hex(2):41,00" the bracket closes at 5, so the type is the one digit from 4 on and the
    // bytes start at 7. The type number is hexadecimal, as the writer's %x makes it.
    std::size_t close = s.find("):");
    if (close == std::string_view::npos || !ParseHexNumber(s.substr(4, close - 4), 8, &number))
      return false;
    v->type = static_cast<std::uint32_t>(number);
    return ParseHexBytes(s.substr(close + 2), &v->data);
  }
  return false;
}

bool ParseValueLine(std::string_view line, SettingsValue* v) {
  std::size_t pos = 0;
  // The name stays empty for "@", which is how the tree marks the unnamed value.
  if (line.starts_with("@=")) {
    pos = 2;
  } else {
    if (line.empty() || line[0] != '"') return false;
    pos = 1;
    if (!ReadEscaped(line, &pos, '"', &v->name)) return false;
    if (pos >= line.size() || line[pos] != '=') return false;
    ++pos;
  }
  return ParseData(line.substr(pos), v);
}

// True when the only zero is the last byte, the one shape the quoted form can give back, as the
// reader adds that zero itself. Text with no zero, or with one inside, is written as hex(1) with
// its exact bytes.
bool IsPlainText(const std::vector<std::uint8_t>& d) {
  if (d.empty() || d.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < d.size(); ++i)
    if (d[i] == 0) return false;
  return true;
}

void AppendValue(std::string& out, const SettingsValue& v) {
  char buf[40];
  if (v.name.empty()) {
    out += "@=";
  } else {
    out.push_back('"');
    AppendEscaped(out, v.name);
    out += "\"=";
  }
  // The size is checked besides the type: a dword of 3 bytes would come back as 4 from the short
  // form, so it goes out as hex(4) instead.
  if (v.type == kTypeDword && v.data.size() == 4) {
    std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(GetLittleEndian(v.data)));
    out += buf;
  } else if (v.type == kTypeQword && v.data.size() == 8) {
    std::snprintf(buf, sizeof buf, "qword:%016llx",
                  static_cast<unsigned long long>(GetLittleEndian(v.data)));
    out += buf;
  } else if (v.type == kTypeSz && IsPlainText(v.data)) {
    out.push_back('"');
    AppendEscaped(out, v.data.data(), v.data.size() - 1);
    out.push_back('"');
  } else {
    if (v.type == kTypeBinary) {
      out += "hex:";
    } else {
      std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
      out += buf;
    }
    for (std::size_t i = 0; i < v.data.size(); ++i) {
      std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", v.data[i]);
      out += buf;
    }
  }
  out.push_back('\n');
}

}  // namespace

SettingsKey* SettingsTree::FindKey(std::string_view path) {
  for (SettingsKey& k : keys_)
    if (SameName(k.path, path)) return &k;
  return nullptr;
}

const SettingsKey* SettingsTree::FindKey(std::string_view path) const {
  return const_cast<SettingsTree*>(this)->FindKey(path);
}

// The reference, like the pointers from FindKey, holds only until another key is added, as the
// vector may then move its keys.
SettingsKey& SettingsTree::CreateKey(std::string_view path) {
  if (SettingsKey* k = FindKey(path)) return *k;
  keys_.push_back(SettingsKey{std::string(path), {}});
  return keys_.back();
}

const SettingsValue* SettingsTree::FindValue(std::string_view path, std::string_view name) const {
  const SettingsKey* k = FindKey(path);
  if (!k) return nullptr;
  for (const SettingsValue& v : k->values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

void SettingsTree::SetValue(std::string_view path, std::string_view name, std::uint32_t type,
                            const std::uint8_t* data, std::size_t size) {
  SettingsKey& k = CreateKey(path);
  for (SettingsValue& v : k.values) {
    if (SameName(v.name, name)) {
      v.type = type;
      // `data` must not point into this value's own bytes, which are being replaced here.
      v.data.assign(data, data + size);
      return;
    }
  }
  k.values.push_back(SettingsValue{std::string(name), type, {data, data + size}});
}

bool SettingsTree::DeleteValue(std::string_view path, std::string_view name) {
  SettingsKey* k = FindKey(path);
  if (!k) return false;
  for (auto it = k->values.begin(); it != k->values.end(); ++it) {
    if (SameName(it->name, name)) {
      k->values.erase(it);
      // Returns at once, since the erase made the iterator invalid; SetValue keeps names unique,
      // so there is no second match to look for.
      return true;
    }
  }
  return false;
}

// Empty text gives an empty tree and no error, while text of only comments or blank lines fails
// for want of the header. A key line that comes again continues the earlier key, and a value given
// twice keeps the last data.
std::optional<SettingsTree> ParseSettings(std::string_view text, std::string* error) {
  SettingsTree tree;
  SettingsKey* current = nullptr;
  bool sawHeader = false;
  std::size_t lineNo = 0;
  auto fail = [&](const char* what) -> std::optional<SettingsTree> {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++lineNo;
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A last line without a newline is still read; the text then becomes empty and ends the loop.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // Accepts files saved with CR LF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Stands before the header check, because the writer's own first line is a comment.
    if (line.empty() || line[0] == ';') continue;
    if (!sawHeader) {
      if (line != kHeader) return fail("not a settings file");
      sawHeader = true;
      continue;
    }
    if (line[0] == '[') {
      std::string path;
      std::size_t pos = 1;
      if (!ReadEscaped(line, &pos, ']', &path) || pos != line.size())
        return fail("bad key line");
      current = &tree.CreateKey(path);
      continue;
    }
    if (!current) return fail("value outside a key");
    SettingsValue v;
    if (!ParseValueLine(line, &v)) return fail("bad value line");
    tree.SetValue(current->path, v.name, v.type, v.data.data(), v.data.size());
    current = tree.FindKey(current->path);  // SetValue may have grown the key list
  }
  if (!sawHeader && lineNo > 0) return fail("not a settings file");
  return tree;
}

// Keys and values go out in the order they were added, so a change to one value leaves the other
// lines as they were.
std::string SerializeSettings(const SettingsTree& tree) {
  std::string out;
  out += "; " VOSTREL_PRODUCT " settings, written by the program; edit only while it is not running.\n";
  out += kHeader;
  out.push_back('\n');
  for (const SettingsKey& k : tree.keys()) {
    out += "\n[";
    AppendEscaped(out, k.path);
    out += "]\n";
    for (const SettingsValue& v : k.values) AppendValue(out, v);
  }
  return out;
}

}  // namespace platform
