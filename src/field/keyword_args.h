// Argument reading shared by the keyword readers: required and optional integers, reals and
// names after a keyword, with the keyword's error line written on a missing or wrong one.
#pragma once

#include <cstdint>
#include <string>

#include "field/text_loader.h"

class KeywordArgs {
 public:
  enum Optional { kGot, kAbsent, kWrong };

  // `message` is the keyword's printf format with one "%s" for the offending token.
  KeywordArgs(CTextLoader& loader, const char* message) : loader_(loader), message_(message) {}

  // A required argument: false (error logged, "null" when no token was left) when it is
  // missing or not of its kind.
  bool Int(std::int32_t* value);
  bool Real(float* value);
  // Any token that is not a keyword.
  bool Name(std::string* value);
  // A required word; the token is handed to the caller for lookup (error logged when missing
  // or a keyword).
  const char* Word();

  // An optional argument: absent at the end of the text or before a keyword (handed back);
  // wrong (error logged) when the token is neither a keyword nor of its kind.
  Optional OptionalInt(std::int32_t* value);
  Optional OptionalReal(float* value);

  // Logs the keyword's message for a token (null gives "null") and returns false.
  bool Fail(const char* token);

 private:
  CTextLoader& loader_;
  const char* message_;
};
