// The keyword tokenizer: delimiters, quotes, comments, number tests and values, error lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "field/text_loader.h"

namespace {

// Collects every token; raises an error at the token numbered `errorAt` (or after the last
// token when errorAt equals the count) and keeps the error lines.
class TokenList : public CTextLoader {
 public:
  TokenList() : CTextLoader("TokenList") {}
  bool Parse(const char* token) override {
    parsed = true;
    for (; token; token = NextToken()) {
      if (static_cast<int>(tokens.size()) == errorAt) return Error("bad %s", token), false;
      tokens.emplace_back(token);
    }
    if (static_cast<int>(tokens.size()) == errorAt) return Error("end"), false;
    return true;
  }
  void ErrorOutput(const char* message) override { errors.emplace_back(message); }

  std::vector<std::string> Run(const std::string& text) {
    ParseBytes(text.data(), text.size());
    return tokens;
  }

  bool parsed = false;
  int errorAt = -1;
  std::vector<std::string> tokens;
  std::vector<std::string> errors;
};

using Tokens = std::vector<std::string>;

TEST(TextLoader, Tokens) {
  struct Case {
    const char* text;
    Tokens tokens;
  } cases[] = {
      // A comment after the arguments ends at the line break.
      {"@blend add // comment\r\n@layer 2\r\n", {"@blend", "add", "@layer", "2"}},
      {"// only a comment", {}},
      {"", {}},
      {"  ,\t\r\n", {}},
      // Quotes hold blanks and commas; two quotes give an empty token.
      {"@texture \"wall 01.png\" \"\" x", {"@texture", "wall 01.png", "", "x"}},
      // "//" glued to a word belongs to the word; a quote inside a word is ordinary.
      {"abc// def\nghi", {"abc//", "def", "ghi"}},
      {"a\"b c", {"a\"b", "c"}},
      // Commas and tabs separate; a lone CR and a lone LF each end a comment line.
      {"1,2\t3 //x\r4 //y\n5", {"1", "2", "3", "4", "5"}},
      // A comment on the last line without a line end.
      {"a //b c", {"a"}},
      // A quote left open runs to the end of the text.
      {"a \"b c", {"a", "b c"}},
      // Shift-JIS: the second byte of a double-byte character is never a delimiter.
      {"@bg_image \x83\x7C\x83\x8B 1", {"@bg_image", "\x83\x7C\x83\x8B", "1"}},
      {"\"\x95\x5C\x8E\xA6\" x", {"\x95\x5C\x8E\xA6", "x"}},
  };
  for (const Case& c : cases) {
    TokenList loader;
    EXPECT_EQ(loader.Run(c.text), c.tokens) << c.text;
    EXPECT_TRUE(loader.parsed);
  }
}

TEST(TextLoader, PushBackReturnsTheSameTokenOnce) {
  struct Replay : CTextLoader {
    Replay() : CTextLoader("Replay") {}
    bool Parse(const char* first) override {
      seen.emplace_back(first);
      PushBack();
      seen.emplace_back(NextToken());
      seen.emplace_back(NextToken());
      return NextToken() == nullptr;
    }
    Tokens seen;
  } loader;
  const std::string text = "@a @b";
  EXPECT_TRUE(loader.ParseBytes(text.data(), text.size()));
  EXPECT_EQ(loader.seen, (Tokens{"@a", "@a", "@b"}));
}

TEST(TextLoader, AParseInsideAnotherKeepsEachReadersPlace) {
  struct Outer : TokenList {
    bool Parse(const char* token) override {
      TokenList inner;
      inner.Run("x y z");
      nested = inner.tokens;
      return TokenList::Parse(token);
    }
    Tokens nested;
  } outer;
  EXPECT_EQ(outer.Run("@a b\n@c"), (Tokens{"@a", "b", "@c"}));
  EXPECT_EQ(outer.nested, (Tokens{"x", "y", "z"}));
}

TEST(TextLoader, ErrorLinesNameLoaderFileAndLine) {
  struct Case {
    const char* text;
    int errorAt;
    const char* line;
  } cases[] = {
      {"a\r\nb", 0, "TokenList: error: file(*): line(1): bad a"},
      {"a\r\n\r\n\r\nb", 1, "TokenList: error: file(*): line(4): bad b"},
      {"a\rb\nc", 2, "TokenList: error: file(*): line(3): bad c"},
      // After the last token of a file ending in a line break: the line after it.
      {"a\r\nb\r\n", 2, "TokenList: error: file(*): line(3): end"},
      {"a b", 2, "TokenList: error: file(*): line(1): end"},
      {"", 0, "TokenList: error: file(*): line(1): end"},
  };
  for (const Case& c : cases) {
    TokenList loader;
    loader.errorAt = c.errorAt;
    loader.Run(c.text);
    ASSERT_EQ(loader.errors.size(), 1u) << c.text;
    EXPECT_EQ(loader.errors[0], c.line);
  }
}

TEST(TextLoader, NumberTestsLookAtTheFirstCharacterAndValuesAtTheLeadingNumber) {
  TokenList t;
  struct Case {
    const char* token;
    bool integer, number;
    int intValue;
    float realValue;
  } cases[] = {
      {"12", true, true, 12, 12.0f},
      {"-3.5e2x", true, true, -3, -350.0f},
      {"+.5", true, true, 0, 0.5f},
      {".25", false, true, 0, 0.25f},
      {"-abc", true, true, 0, 0.0f},  // a minus sign and letters: an integer that reads 0
      {"-", true, true, 0, 0.0f},
      {"7px", true, true, 7, 7.0f},
      {"1e", true, true, 1, 1.0f},
      {"0x10", true, true, 0, 0.0f},  // decimal only
      {"99999999999", true, true, 2147483647, 99999999999.0f},
      {"-99999999999", true, true, -2147483647 - 1, -99999999999.0f},
      {"abc", false, false, 0, 0.0f},
      {"@7", false, false, 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.IsInteger(c.token), c.integer) << c.token;
    EXPECT_EQ(t.IsNumber(c.token), c.number) << c.token;
    EXPECT_EQ(CTextLoader::ReadInt(c.token), c.intValue) << c.token;
    EXPECT_FLOAT_EQ(CTextLoader::ReadFloat(c.token), c.realValue) << c.token;
  }
  EXPECT_TRUE(t.IsKeyword("@x"));
  EXPECT_TRUE(t.IsComment("//x"));
  EXPECT_FALSE(t.IsComment("/x"));
  EXPECT_TRUE(CTextLoader::Equal("@BLEND", "@blend"));
  EXPECT_FALSE(CTextLoader::Equal("@blen", "@blend"));
  EXPECT_FALSE(CTextLoader::Equal("@blendx", "@blend"));
}

TEST(TextLoader, LoadReadsAFileAndFailsOnAMissingOrEmptyOne) {
  ScratchFolder folder;
  const std::string good = folder.File("good.txt"), empty = folder.File("empty.txt");
  ScratchFolder::Write(good, "x\ny");
  ScratchFolder::Write(empty, "");
  TokenList loader;
  loader.errorAt = 1;
  EXPECT_FALSE(loader.Load(good.c_str()));
  EXPECT_EQ(loader.errors.at(0), "TokenList: error: file(" + good + "): line(2): bad y");

  TokenList none;
  EXPECT_FALSE(none.Load(empty.c_str()));
  EXPECT_FALSE(none.Load(folder.File("missing.txt").c_str()));
  EXPECT_FALSE(none.parsed);
  EXPECT_EQ(none.FileName(), "*");
}

}  // namespace
