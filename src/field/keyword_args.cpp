#include "field/keyword_args.h"

bool KeywordArgs::Fail(const char* token) {
  loader_.Error(message_, token ? token : "null");
  return false;
}

bool KeywordArgs::Int(std::int32_t* value) {
  const char* token = loader_.NextToken();
  if (!loader_.IsInteger(token)) return Fail(token);
  *value = CTextLoader::ReadInt(token);
  return true;
}

bool KeywordArgs::Real(float* value) {
  const char* token = loader_.NextToken();
  if (!loader_.IsNumber(token)) return Fail(token);
  *value = CTextLoader::ReadFloat(token);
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
    loader_.PushBack();
    return kAbsent;
  }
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
  if (!loader_.IsNumber(token)) return Fail(token), kWrong;
  *value = CTextLoader::ReadFloat(token);
  return kGot;
}
