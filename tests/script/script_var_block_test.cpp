/*
 * Checks the byte layout in which script variables are saved and loaded. Block and Record build
 * that layout by hand, so saved bytes are compared with an independent copy and the loader can be
 * fed damaged input. The fixture empties the shared variable store after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/script_var_block.h"
#include "script_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class ScriptVarBlockTest : public LuaHostTest {
 protected:
  void TearDown() override {
    ClearScriptVars();
    LuaHostTest::TearDown();
  }
};

// The header is three 32-bit values, low byte first: the magic, 1 and the size, which counts the
// 12 header bytes too. The size is passed in, not computed, so that a case can state a wrong one.
Bytes Block(const std::string& records, std::uint32_t size, std::uint32_t magic = kScriptVarBlockMagic) {
  Bytes b;
  for (std::uint32_t v : {magic, 1u, size})
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

// A name, its zero byte, then the cell's eight bytes from the lowest up: Record("a", 1) takes 1 +
// 1 + 8 = 10 bytes.
std::string Record(const std::string& name, std::uint64_t cell) {
  std::string r = name + '\0';
  for (int i = 0; i < 8; ++i) r += static_cast<char>(cell >> (8 * i));
  return r;
}

TEST_F(ScriptVarBlockTest, SavedBlocksAreAppendedAndReadBack) {
  ScriptVarMap vars{{"", 1}, {"Result", ScriptVarCellFromInt(-2)}, {"b\x82\xa0", ScriptVarCellFromDouble(0.5)}};
  Bytes buffer{0xAA};  // the block goes at the buffer's end
  SaveScriptVars(vars, buffer);
  // Records stand in ascending byte order of their names: 'R' (0x52) comes before 'b' (0x62).
  const std::string expected = Record("", 1) + Record("Result", 0xFFFFFFFEull) +
                               Record("b\x82\xa0", ScriptVarCellFromDouble(0.5));
  EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.end()), Block(expected, 12 + expected.size()));

  ScriptVarMap loaded{{"old", 1}};
  ASSERT_TRUE(LoadScriptVars(loaded, buffer.data() + 1, buffer.size() - 1));
  EXPECT_EQ(loaded, vars);
}

TEST_F(ScriptVarBlockTest, AnEmptyStoreSavesTheHeaderAlone) {
  ClearScriptVars();
  Bytes buffer;
  SaveScriptVars(buffer);
  EXPECT_EQ(buffer, Block("", 12));
  ScriptVarMap loaded{{"old", 1}};
  ASSERT_TRUE(LoadScriptVars(loaded, buffer.data(), buffer.size()));
  EXPECT_TRUE(loaded.empty());
}

TEST_F(ScriptVarBlockTest, DataAfterTheBlockIsNotRead) {
  Bytes data = Block(Record("a", 3), 12 + 10);
  data.push_back(0xFF);  // the next section of a save
  ScriptVarMap loaded;
  ASSERT_TRUE(LoadScriptVars(loaded, data.data(), data.size()));
  EXPECT_EQ(loaded, (ScriptVarMap{{"a", 3}}));
}

TEST_F(ScriptVarBlockTest, DamagedBlocksAreRejectedAndLeaveTheVariables) {
  const std::string a = Record("a", 1), b = Record("b", 2);
  struct Case {
    const char* what;
    Bytes data;
    std::string log;
  };
  // Offsets count from the block's start: the first record is at 12 and its cell at 14; after 10
  // bytes the second record is at 22 and its cell at 24. With size 31 that cell needs bytes 24 to
  // 31, but the block ends at 30.
  const Case cases[] = {
      {"empty", {}, "the block is shorter than its header (offset 0)"},
      {"short header", Bytes(11, 0), "the block is shorter than its header (offset 0)"},
      {"wrong magic", Block(a, 22, 0x20524354), "the block has no magic (offset 0)"},
      {"size below the header", Block("", 11), "the block's size does not match the data (offset 8)"},
      {"size past the data", Block(a, 23), "the block's size does not match the data (offset 8)"},
      {"name without its end", Block("abc", 15), "a name runs past the block (offset 12)"},
      {"name ends past the size", Block(a, 13), "a name runs past the block (offset 12)"},
      {"cell cut short", Block(a.substr(0, 9), 21), "a cell runs past the block (offset 14)"},
      {"last cell cut by the size", Block(a + b, 12 + 10 + 9), "a cell runs past the block (offset 24)"},
      {"names out of order", Block(b + a, 32), "the names are not in ascending order (offset 22)"},
      {"name twice", Block(a + a, 32), "the names are not in ascending order (offset 22)"},
  };
  for (const Case& c : cases) {
    // The whole log is compared below, so the previous case's message must go first.
    ClearLog();
    ScriptVarMap vars{{"kept", 5}};
    EXPECT_FALSE(LoadScriptVars(vars, c.data.data(), c.data.size())) << c.what;
    EXPECT_EQ(vars, (ScriptVarMap{{"kept", 5}})) << c.what;
    EXPECT_EQ(LogText(), "LoadScriptVars: error. " + c.log + "\r\n") << c.what;
  }
  ScriptVarMap vars;
  EXPECT_FALSE(LoadScriptVars(vars, nullptr, 100));
}

}  // namespace
