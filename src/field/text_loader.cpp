// Tokens, comments, numbers and error lines of the keyword text reader.
#include "field/text_loader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/files/file_access.h"
#include "core/log.h"
#include "core/number_text.h"
#include "platform/local_memory.h"

namespace {

// A Shift-JIS lead byte: the character is two bytes long.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The step to the next character; a lead byte before the end is one step of its own.
std::size_t CharLength(const char* p) { return IsLeadByte(static_cast<unsigned char>(p[0])) && p[1] ? 2 : 1; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

CTextLoader::CTextLoader(const char* loaderName) : loaderName_(loaderName ? loaderName : "") {}

CTextLoader::~CTextLoader() = default;

void CTextLoader::ErrorOutput(const char* message) { LogPrint("%s", message); }

const char* CTextLoader::Delimiters() const { return ", \t\r\n"; }

bool CTextLoader::IsComment(const char* token) const { return token && token[0] == '/' && token[1] == '/'; }

bool CTextLoader::IsKeyword(const char* token) const { return token && token[0] == '@'; }

bool CTextLoader::IsInteger(const char* token) const {
  // A lone sign passes this test too; ReadInt then gives 0 for it.
  return token && ((token[0] >= '0' && token[0] <= '9') || token[0] == '+' || token[0] == '-');
}

bool CTextLoader::IsNumber(const char* token) const { return IsInteger(token) || (token && token[0] == '.'); }

bool CTextLoader::Load(const char* path) {
  DWORD size = 0;
  void* data = LoadWholeFile(path, &size);
  if (!data || size == 0) {
    // A block can come back with a size of zero, and it still has to be freed.
    if (data) LocalFree(data);
    return false;
  }
  // Set only once the bytes are there, so a failed load keeps the earlier name.
  fileName_ = path;
  const bool ok = ParseBytes(data, size);
  LocalFree(data);
  return ok;
}

bool CTextLoader::ParseBytes(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  text_.assign(bytes, bytes + size);
  text_.push_back('\0');
  text_.push_back('\0');
  // Both buffers have the same length and layout, so an offset in one is valid in the other. Only
  // this copy gets zeros written over its delimiters.
  work_ = text_;
  pushBack_ = 0;
  // The first token is read here and handed to Parse as its argument, so the first NextToken
  // inside Parse gives the second token, unless PushBack was called before it.
  current_ = SkipComments(ReadToken(work_.data()));
  const bool ok = Parse(current_);
  // The tokens lived in the working copy.
  current_ = nullptr;
  position_ = nullptr;
  // Token pointers die here, so Parse has to copy any text it wants to keep. text_ stays, and with
  // no current token CurrentLine counts to its end.
  work_.clear();
  work_.shrink_to_fit();
  return ok;
}

const char* CTextLoader::NextToken() {
  // The push-back is one token deep: two PushBack calls in a row still return the current token
  // once.
  if (pushBack_) {
    pushBack_ = 0;
    return current_;
  }
  current_ = SkipComments(ReadToken(nullptr));
  return current_;
}

const char* CTextLoader::ReadToken(char* start) {
  char* p = start ? start : position_;
  // A zero byte counts as the end of the text. With position_ null, later reads keep returning
  // null until one is given an explicit start.
  if (!p || !*p) {
    position_ = nullptr;
    return nullptr;
  }
  const char* delimiters = Delimiters();
  while (*p && std::strchr(delimiters, *p)) p += CharLength(p);
  if (!*p) {
    position_ = nullptr;
    return nullptr;
  }
  char* token;
  char* end;
  // A quote counts only as a token's first character. The pair "" gives an empty token, not null,
  // and an unclosed quote takes the rest of the text.
  if (*p == '"') {
    token = p + 1;
    end = token;
    while (*end && *end != '"') end += CharLength(end);
  } else {
    token = p;
    end = p;
    while (*end && !std::strchr(delimiters, *end)) ++end;
  }
  // At the end of the text the terminator is the first of the two zero bytes, so the next
  // read starts at the second and reports the end.
  *end = '\0';
  position_ = end + 1;
  return token;
}

std::size_t CTextLoader::OffsetOf(const char* token) const { return static_cast<std::size_t>(token - work_.data()); }

const char* CTextLoader::SkipComments(const char* token) {
  while (token && IsComment(token)) {
    // The line end behind the comment, found in the whole text (the working copy has zeros
    // where tokens ended).
    std::size_t i = OffsetOf(token);
    // The two closing zero bytes are not part of the text to search.
    const std::size_t length = text_.size() - 2;
    while (i < length && text_[i] != '\r' && text_[i] != '\n') ++i;
    // A comment without a line end is the last thing in the text, so the reader is put into its
    // end state.
    if (i >= length) {
      position_ = nullptr;
      return nullptr;
    }
    // CR LF is stepped over as one line end, a lone CR or LF as one byte. Reading restarts behind
    // it, so the words inside the comment never become tokens.
    i += (text_[i] == '\r' && i + 1 < length && text_[i + 1] == '\n') ? 2 : 1;
    token = ReadToken(work_.data() + i);
  }
  return token;
}

int CTextLoader::CurrentLine() const {
  std::size_t limit = text_.size() >= 2 ? text_.size() - 2 : 0;
  // Counting stops at the token's first character, so a quoted token that spans lines is reported
  // at the line where it starts.
  if (current_ && !work_.empty()) limit = OffsetOf(current_);
  int line = 1;
  for (std::size_t i = 0; i < limit; ++i) {
    if (text_[i] == '\n') {
      ++line;
    } else if (text_[i] == '\r') {
      ++line;
      if (i + 1 < limit && text_[i + 1] == '\n') ++i;
    }
  }
  return line;
}

void CTextLoader::Error(const char* format, ...) {
  // Longer messages are cut to 4095 characters; the line buffer below has 512 bytes more for the
  // prefix.
  char message[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  char line[4096 + 512];
  std::snprintf(line, sizeof line, "%s: error: file(%s): line(%d): %s", loaderName_.c_str(), fileName_.c_str(),
                CurrentLine(), message);
  ErrorOutput(line);
}

std::int32_t CTextLoader::ReadInt(const char* token) {
  if (!token) return 0;
  const char* p = token;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::int64_t value = 0;
  // One above the largest value, so that -2147483648 can be reached before the sign is applied.
  // Holding the value here after each digit also keeps the 64-bit product from overflowing,
  // however many digits follow; a positive 2147483648 is clamped to 2147483647 at the end.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; *p >= '0' && *p <= '9'; ++p) value = std::min(kLimit, value * 10 + (*p - '0'));
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

float CTextLoader::ReadFloat(const char* token) {
  if (!token) return 0.0f;
  // The decimal part only: strtod would also take "inf", "nan" and hexadecimal forms.
  const char* p = token;
  if (*p == '+' || *p == '-') ++p;
  // Digits on both sides of the point count together, so ".5" and "5." are numbers while "." alone
  // gives 0.
  std::size_t digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) ++digits;
  if (*p == '.') {
    ++p;
    for (; *p >= '0' && *p <= '9'; ++p) ++digits;
  }
  if (digits == 0) return 0.0f;
  // The exponent is taken only when a digit follows: "2e" and "2e+" read as 2, "2e3" as 2000.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (*q >= '0' && *q <= '9') {
      while (*q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  // The copy ends where the accepted part ends, so trailing characters do not reach the
  // conversion.
  const std::string number(token, p);
  return ::ReadFloat(number.c_str(), nullptr);
}

bool CTextLoader::Equal(const char* token, const char* word) {
  if (!token || !word) return false;
  for (; *token && *word; ++token, ++word)
    if (AsciiLower(*token) != AsciiLower(*word)) return false;
  // The loop stops at the end of the shorter word, so both must have ended here; a mere prefix is
  // not equal.
  return *token == *word;
}
