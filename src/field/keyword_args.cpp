/*
 * Takes a keyword's arguments one token at a time from the shared loader and checks each before
 * storing it. A failed read leaves the caller's value unchanged and logs the keyword's message
 * through Fail. Required reads use up the token they reject, while optional reads hand a following
 * keyword back, so calls must come in the order of the arguments in the text.
 */
#include "field/keyword_args.h"

#include <cmath>

bool KeywordArgs::Fail(const char* token) {
  loader_.Error(message_, token ? token : "null");
  return false;
}

bool KeywordArgs::Int(std::int32_t* value) {
  const char* token = loader_.NextToken();
  // There is no null check here, so IsInteger has to answer false for a null token at the end of
  // the text.
  if (!loader_.IsInteger(token)) return Fail(token);
  *value = CTextLoader::ReadInt(token);
  return true;
}

// A number too large for a float ("1e999") reads as infinity, which no camera, light or fog
// can use: it is a wrong argument like any other.
bool KeywordArgs::Real(float* value) {
  const char* token = loader_.NextToken();
  if (!loader_.IsNumber(token)) return Fail(token);
  const float read = CTextLoader::ReadFloat(token);
  if (!std::isfinite(read)) return Fail(token);
  *value = read;
  return true;
}

bool KeywordArgs::Name(std::string* value) {
  const char* token = loader_.NextToken();
  if (!token || loader_.IsKeyword(token)) return Fail(token);
  *value = token;
  return true;
}

const char* KeywordArgs::Word() {
  const char* token = loader_.NextToken();
  if (!token || loader_.IsKeyword(token)) {
    Fail(token);
    return nullptr;
  }
  return token;
}

KeywordArgs::Optional KeywordArgs::OptionalInt(std::int32_t* value) {
  const char* token = loader_.NextToken();
  if (!token) return kAbsent;
  if (loader_.IsKeyword(token)) {
    // Without this the next keyword would be swallowed, and the caller's loop would carry on with
    // the token after it.
    loader_.PushBack();
    return kAbsent;
  }
  // The comma drops Fail's false after logging and returns kWrong, which callers must tell apart
  // from kAbsent.
  if (!loader_.IsInteger(token)) return Fail(token), kWrong;
  *value = CTextLoader::ReadInt(token);
  return kGot;
}

KeywordArgs::Optional KeywordArgs::OptionalReal(float* value) {
  const char* token = loader_.NextToken();
  if (!token) return kAbsent;
  if (loader_.IsKeyword(token)) {
    loader_.PushBack();
    return kAbsent;
  }
  // Same order as OptionalInt: the keyword test comes first, so a keyword ends the arguments
  // without an error.
  if (!loader_.IsNumber(token)) return Fail(token), kWrong;
  const float read = CTextLoader::ReadFloat(token);
  if (!std::isfinite(read)) return Fail(token), kWrong;
  *value = read;
  return kGot;
}
