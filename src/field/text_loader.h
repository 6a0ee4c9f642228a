// The keyword text reader under the material and field extension files: owns the file's
// text, cuts it into tokens (blank, tab, comma and line breaks separate; double quotes hold a
// token with blanks; "//" comments run to the line end), tells keywords and numbers apart and
// writes parse errors with the file name and line number to the log. A derived reader walks
// the tokens in Parse and fills its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CTextLoader {
 public:
  explicit CTextLoader(const char* loaderName);
  virtual ~CTextLoader();

  // Writes one finished error line to the log.
  virtual void ErrorOutput(const char* message);
  virtual const char* Delimiters() const;
  // "//" at the token's start.
  virtual bool IsComment(const char* token) const;
  // "@" at the token's start.
  virtual bool IsKeyword(const char* token) const;
  // A decimal digit, "+" or "-" at the token's start (the first character only).
  virtual bool IsInteger(const char* token) const;
  // IsInteger or "." at the token's start.
  virtual bool IsNumber(const char* token) const;
  // Walks the tokens from the first (null when the text has none); false at the first error.
  virtual bool Parse(const char* firstToken) = 0;
  // Reads the whole file (disk or archives); false when it is missing or empty, else Parse's result.
  virtual bool Load(const char* path);

  // Parses a copy of the bytes (the file name stays what it was).
  bool ParseBytes(const void* data, std::size_t size);
  // The next token, comments skipped; the current one again after PushBack; null at the end.
  const char* NextToken();
  // Hands the current token back to the next NextToken.
  void PushBack() { pushBack_ = 1; }
  const char* CurrentToken() const { return current_; }

  // Logs "<loader>: error: file(<file>): line(<n>): <message>" for the current token's line.
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The line of the current token, or of the text's last line when there is none.
  int CurrentLine() const;

  const std::string& LoaderName() const { return loaderName_; }
  const std::string& FileName() const { return fileName_; }

  // The value of the longest leading part that forms a decimal integer (sign and digits);
  // 0 when there is none. Out-of-range values are held at the 32-bit limits.
  static std::int32_t ReadInt(const char* token);
  // The same with a decimal point and an exponent allowed.
  static float ReadFloat(const char* token);
  // ASCII case-insensitive equality (keywords and value words).
  static bool Equal(const char* token, const char* word);

 protected:
  CTextLoader(const CTextLoader&) = default;
  CTextLoader& operator=(const CTextLoader&) = default;

 private:
  const char* ReadToken(char* start);
  const char* SkipComments(const char* token);
  std::size_t OffsetOf(const char* token) const;

  std::string loaderName_;
  std::string fileName_ = "*";
  std::vector<char> text_;  // the file's bytes and two zero bytes, left whole
  // The copy the tokenizer cuts up, and the position in it; only while ParseBytes runs.
  std::vector<char> work_;
  char* position_ = nullptr;
  const char* current_ = nullptr;
  std::int32_t pushBack_ = 0;
};
