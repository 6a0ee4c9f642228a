/*
 * Splits the body of a text X file into the tokens the parser reads, one per call of Next. Next
 * skips blanks and comments, notes the line for error messages, and picks a reader from the first
 * byte; that reader fills the token and moves the shared position p_ past it. Errors leave a
 * message and return false, while the end of input is an ordinary End token that can be read
 * repeatedly. ParseGuid stands apart from the lexer's state and turns the 36-character form into a
 * GUID.
 */
#include <charconv>
#include <cstring>

#include "graphics/model/d3dx/x_token.h"

namespace d3dx {

namespace {

// The parameter is unsigned so that bytes from 0x80 up, as in names in multi-byte encodings, pass
// the last test; as a signed char they would be negative and fail it.
bool IsNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c >= 0x80;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Keyword {
  const char* text;
  XTok type;
};
constexpr Keyword kKeywords[] = {
    {"template", XTok::Template}, {"array", XTok::Array},   {"WORD", XTok::Word},       {"DWORD", XTok::Dword},
    {"FLOAT", XTok::Float},       {"DOUBLE", XTok::Double}, {"CHAR", XTok::Char},       {"UCHAR", XTok::UChar},
    {"BYTE", XTok::UChar},        {"SWORD", XTok::SWord},   {"SDWORD", XTok::SDword},   {"VOID", XTok::Void},
    {"STRING", XTok::LpStr},      {"LPSTR", XTok::LpStr},   {"UNICODE", XTok::Unicode}, {"CSTRING", XTok::CString},
};

class TextLexer final : public XLexer {
 public:
  TextLexer(const char* data, std::size_t size) : p_(data), end_(data + size) {}

  bool Next(XToken* t, std::string* error) override {
    SkipSpace();
    tokenLine_ = line_;
    // Only the fields of the token's type are set (the parser reads no others).
    t->type = XTok::End;
    if (p_ >= end_) return true;
    const char c = *p_;
    switch (c) {
      case '{': return Punct(t, XTok::OBrace);
      case '}': return Punct(t, XTok::CBrace);
      case '(': return Punct(t, XTok::OParen);
      case ')': return Punct(t, XTok::CParen);
      case '[': return Punct(t, XTok::OBracket);
      case ']': return Punct(t, XTok::CBracket);
      case ',': return Punct(t, XTok::Comma);
      case ';': return Punct(t, XTok::Semicolon);
      case '<': return Guid(t, error);
      case '"': return String(t, error);
      default: break;
    }
    // A sign or point starts a number only when a digit follows, or a point after a sign: "-5",
    // ".5" and "-.5" are numbers, the "[...]" of an open template gives three Dot tokens, and
    // "-arm" is a name.
    const bool numberStart = IsDigit(c) || ((c == '-' || c == '+' || c == '.') && p_ + 1 < end_ &&
                                            (IsDigit(p_[1]) || (p_[1] == '.' && c != '.')));
    if (c == '.' && !numberStart) return Punct(t, XTok::Dot);
    if (numberStart) return Number(t, error);
    if (IsNameByte(static_cast<unsigned char>(c))) return Name(t);
    *error = std::string("unexpected character '") + (c >= 0x20 && c < 0x7F ? std::string(1, c) : "?") + "'";
    return false;
  }

  std::string Where() const override { return "line " + std::to_string(tokenLine_); }
  std::size_t Remaining() const override { return static_cast<std::size_t>(end_ - p_); }

 private:
  void SkipSpace() {
    while (p_ < end_) {
      const char c = *p_;
      if (c == '\n') {
        ++line_, ++p_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++p_;
      } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
        while (p_ < end_ && *p_ != '\n') ++p_;
      } else {
        break;
      }
    }
  }

  bool Punct(XToken* t, XTok type) {
    t->type = type;
    ++p_;
    return true;
  }

  bool Guid(XToken* t, std::string* error) {
    const char* close = static_cast<const char*>(std::memchr(p_, '>', end_ - p_));
    if (!close || !ParseGuid(p_ + 1, close - p_ - 1, &t->guid)) {
      *error = "malformed GUID";
      return false;
    }
    t->type = XTok::Guid;
    p_ = close + 1;
    return true;
  }

  bool String(XToken* t, std::string* error) {
    // There are no escapes: the next quote ends the string, so a backslash in a path stays as it
    // is.
    const char* close = static_cast<const char*>(std::memchr(p_ + 1, '"', end_ - p_ - 1));
    if (!close) {
      *error = "unterminated string";
      return false;
    }
    // Line breaks inside the string are counted here because SkipSpace does not see them;
    // tokenLine_ keeps the line where the string opened.
    for (const char* q = p_; q < close; ++q)
      if (*q == '\n') ++line_;
    t->type = XTok::String;
    t->text.assign(p_ + 1, close);
    p_ = close + 1;
    return true;
  }

  bool Name(XToken* t) {
    const char* start = p_;
    while (p_ < end_ && IsNameByte(static_cast<unsigned char>(*p_))) ++p_;
    t->text.assign(start, p_);
    t->type = XTok::Name;
    for (const Keyword& k : kKeywords)
      if (t->text == k.text) t->type = k.type;
    return true;
  }

  bool Number(XToken* t, std::string* error) {
    const char* start = p_;
    bool real = false;
    while (p_ < end_) {
      const char c = *p_;
      // Signs are taken anywhere in the run so that "1.5e-3" stays whole; the price is that "1-2"
      // is also one run, which from_chars leaves unfinished and the check on r.ptr rejects.
      if (IsDigit(c) || c == '-' || c == '+') {
        ++p_;
      } else if (c == '.' || c == 'e' || c == 'E') {
        real = true;
        ++p_;
      } else {
        break;
      }
    }
    // Names may begin with digits ("1stBone"); only whole runs of number characters are
    // numbers, anything else that runs on is one name.
    if (p_ < end_ && IsNameByte(static_cast<unsigned char>(*p_))) {
      while (p_ < end_ && (IsNameByte(static_cast<unsigned char>(*p_)) || *p_ == '.' || *p_ == '+')) ++p_;
      t->type = XTok::Name;
      t->text.assign(start, p_);
      return true;
    }
    // from_chars reads a leading minus but not a plus, so "+5" is parsed from the 5.
    const char* first = *start == '+' ? start + 1 : start;
    if (real) {
      double v = 0;
      const auto r = std::from_chars(first, p_, v);
      if (r.ec != std::errc() || r.ptr != p_) return BadNumber(start, error);
      t->type = XTok::Real;
      t->real = v;
      return true;
    }
    long long v = 0;
    const auto r = std::from_chars(first, p_, v);
    // The range joins signed and unsigned 32-bit values: -1 is accepted and stored as 4294967295
    // in integer, while real keeps -1.
    if (r.ec != std::errc() || r.ptr != p_ || v < -2147483648LL || v > 4294967295LL) return BadNumber(start, error);
    t->type = XTok::Integer;
    t->integer = static_cast<std::uint32_t>(v);
    t->real = static_cast<double>(v);
    return true;
  }

  bool BadNumber(const char* start, std::string* error) {
    *error = "malformed number \"" + std::string(start, p_ - start > 32 ? 32 : p_ - start) + "\"";
    return false;
  }

  const char* p_;
  const char* end_;
  int line_ = 1;
  int tokenLine_ = 1;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseGuid(const char* text, std::size_t length, GUID* out) {
  // Spaces around the value are allowed ("< 3D82AB43-... >").
  while (length > 0 && (*text == ' ' || *text == '\t')) ++text, --length;
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
  if (length != 36) return false;
  std::uint8_t bytes[16];
  int n = 0;
  for (std::size_t i = 0; i < 36;) {
    // The groups have 8, 4, 4, 4 and 12 digits, all even, so a pair never spans a hyphen and
    // text[i + 1] stays within the 36 characters.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  // Text order is most significant byte first: 3D 82 AB 43 becomes 0x3D82AB43. The DWORD casts
  // keep the shift by 24 out of a signed int's sign bit.
  out->Data1 = (DWORD{bytes[0]} << 24) | (DWORD{bytes[1]} << 16) | (DWORD{bytes[2]} << 8) | bytes[3];
  out->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
  out->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) out->Data4[i] = bytes[8 + i];
  return true;
}

// The lexer keeps pointers into data, not a copy, so the buffer must outlive it.
std::unique_ptr<XLexer> MakeTextLexer(const char* data, std::size_t size) {
  return std::make_unique<TextLexer>(data, size);
}

}  // namespace d3dx
