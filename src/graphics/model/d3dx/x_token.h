// The token streams of the two X-file encodings. The text and the binary lexer both give
// the parser one stream: lists of the binary form arrive one value at a time, so the
// parser reads data the same way whichever encoding the file uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win_types.h"

namespace d3dx {

// Codes of the binary encoding; the text lexer uses the same ones.
enum class XTok : std::uint16_t {
  End = 0,
  Name = 1,
  String = 2,
  Integer = 3,
  Guid = 5,
  OBrace = 10,
  CBrace = 11,
  OParen = 12,
  CParen = 13,
  OBracket = 14,
  CBracket = 15,
  OAngle = 16,
  CAngle = 17,
  Dot = 18,
  Comma = 19,
  Semicolon = 20,
  Template = 31,
  Word = 40,
  Dword = 41,
  Float = 42,
  Double = 43,
  Char = 44,
  UChar = 45,
  SWord = 46,
  SDword = 47,
  Void = 48,
  LpStr = 49,
  Unicode = 50,
  CString = 51,
  Array = 52,
  // One real number: a text number with a fraction or exponent, or a value of a float list.
  Real = 1000,
};

struct XToken {
  XTok type = XTok::End;
  std::string text;         // Name, String
  GUID guid;                // Guid
  std::uint32_t integer = 0;  // Integer (negative text values wrap)
  double real = 0;          // Integer and Real
};

class XLexer {
 public:
  virtual ~XLexer() = default;
  // The next token (End at the end of the input); false with *error set on malformed input.
  virtual bool Next(XToken* token, std::string* error) = 0;
  // Where the last token started, for error lines ("line 12", "offset 0x1A4").
  virtual std::string Where() const = 0;
  // An upper bound of the values still to come (each needs at least one input byte).
  virtual std::size_t Remaining() const = 0;
};

// The body after the 16-byte header; floatBytes is 4 or 8 (binary lists only).
std::unique_ptr<XLexer> MakeTextLexer(const char* data, std::size_t size);
std::unique_ptr<XLexer> MakeBinaryLexer(const std::uint8_t* data, std::size_t size, int floatBytes);

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (no braces); false when malformed.
bool ParseGuid(const char* text, std::size_t length, GUID* out);

}  // namespace d3dx
