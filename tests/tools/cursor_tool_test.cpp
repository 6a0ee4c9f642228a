// Runs the built vostrel-cursor command: readable form to cursor-set file and back.
#include <gtest/gtest.h>

#include "core/cursor_definitions.h"
#include "tools/tool_runner.h"

namespace {

class CursorTool : public ToolRunner {
 protected:
  CursorTool() : ToolRunner("vostrel-cursor") {}
};

constexpr const char* kSource = R"js({"sets": [
  {"name": "標準", "image": "cursor", "cell": [24, 20], "hot": [1, 2], "interval": 90,
   "kinds": {"2": {"frames": 4, "interval": 120}, "15": {"hot": [5, 6]}}},
  {"name": "Windows", "image": "*", "cell": [1, 1]}]})js";

TEST_F(CursorTool, WritesWhatTheEngineReadsAndDumpsItBack) {
  Put("a.json", kSource);
  const Run write = Tool("write " + Path("a.json") + " " + Path("a.dat"));
  ASSERT_EQ(write.status, 0) << write.err;
  const std::string bytes = Read("a.dat");
  ASSERT_EQ(bytes.size(), 720u);
  const std::vector<CursorRecord> r = ParseCursorRecords(bytes.data(), bytes.size());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_STREQ(r[0].DisplayName(), "\x95\x57\x8F\x80");  // 標準 in CP932
  EXPECT_STREQ(r[0].ImageName(), "cursor");
  EXPECT_EQ(r[0].cellWidth, 24);
  EXPECT_EQ(r[0].cellHeight, 20);
  EXPECT_EQ(r[0].hotSpots[0].x, 1);
  EXPECT_EQ(r[0].hotSpots[0].y, 2);
  EXPECT_EQ(r[0].hotSpots[15].x, 5);
  EXPECT_EQ(r[0].animations[1].frameCount, 1);
  EXPECT_EQ(r[0].animations[1].intervalMs, 90u);
  EXPECT_EQ(r[0].animations[2].frameCount, 4);
  EXPECT_EQ(r[0].animations[2].intervalMs, 120u);
  EXPECT_TRUE(r[1].UsesSystemCursor());

  const Run dump = Tool("dump " + Path("a.dat"));
  ASSERT_EQ(dump.status, 0) << dump.err;
  Put("b.json", dump.out);
  ASSERT_EQ(Tool("write " + Path("b.json") + " " + Path("b.dat")).status, 0);
  EXPECT_EQ(Read("b.dat"), bytes);

  Put("short.dat", bytes.substr(0, 500));
  const Run shortDump = Tool("dump " + Path("short.dat"));
  EXPECT_EQ(shortDump.status, 0);
  EXPECT_NE(shortDump.err.find("140 bytes after the last whole record"), std::string::npos) << shortDump.err;
}

// dump reads only cursor sets: other game files, random bytes and a damaged record end with
// status 1 and say why, printing nothing.
TEST_F(CursorTool, DumpRefusesAFileThatIsNotACursorSet) {
  Put("a.json", kSource);
  ASSERT_EQ(Tool("write " + Path("a.json") + " " + Path("a.dat")).status, 0);
  const std::string good = Read("a.dat");
  std::string random(4000, '\0');
  unsigned seed = 12345;
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  std::string openName = good;  // the first name fills its field without a closing zero
  openName.replace(0, 64, std::string(64, 'A'));
  std::string wideCell = good;  // the first record's cell width: 5000
  wideCell[96] = static_cast<char>(0x88);
  wideCell[97] = 0x13;
  std::string frames = good;  // the first record's kind 3: -1 frames
  for (int i = 0; i < 4; ++i) frames[96 + 8 + 16 * 8 + 3 * 8 + i] = static_cast<char>(0xFF);
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"text.dat", std::string(40, '\0') + "\x90\xed\x93\xac\x8a\x4a\x8e\x6e\r\n" + std::string(500, 'x'),
       "record 0 (at byte 0): the picture name is not a closed CP932 text"},
      {"random.dat", random, "not a cursor set: record 0"},
      {"tiny.dat", "ZF\x01", "shorter than one 360-byte record"},
      {"open.dat", openName, "record 0 (at byte 0): the name is not a closed CP932 text"},
      {"wide.dat", wideCell, "record 0 (at byte 0): the cell 5000 x 20 is outside 1..4096"},
      {"frames.dat", frames, "record 0 (at byte 0): kind 3: -1 frames is outside 0..4096"},
  };
  for (const Case& c : cases) {
    Put(c.name, c.bytes);
    const Run run = Tool("dump " + Path(c.name));
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_NE(run.err.find("not a cursor set"), std::string::npos) << c.name << "\n" << run.err;
    EXPECT_NE(run.err.find(c.why), std::string::npos) << c.name << "\n" << run.err;
  }
  // The game's archive is no cursor set either.
  const std::filesystem::path pak = std::filesystem::path(VOSTREL_BINARY_DIR) / "bin" / "data.pak";
  if (std::filesystem::exists(pak)) {
    const Run run = Tool("dump '" + pak.string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a cursor set"), std::string::npos) << run.err;
  }
}

TEST_F(CursorTool, RefusesWhatTheRecordsCannotHold) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"sets": [{"name": "a", "image": "b"}]})", "missing \"cell\""},
      {R"({"sets": [{"name": "a", "image": "b", "cell": [0, 4]}]})", "cell: must lie in 1..4096"},
      {R"({"sets": [{"name": "a", "image": "b", "cell": [4, 4], "kinds": {"16": {}}}]})", "is not a kind 0-15"},
      {R"({"sets": [{"name": "a", "image": "0123456789012345678901234567890123", "cell": [4, 4]}]})",
       "longer than 31 bytes"},
      {R"({"sets": [{"name": "a😀", "image": "b", "cell": [4, 4]}]})", "CP932 cannot hold"},
      {R"({"sets": []})", "no sets"},
      {R"([1, 2])", "needs {\"sets\""},
  };
  for (const auto& c : cases) {
    Put("bad.json", c.json);
    const Run run = Tool("write " + Path("bad.json") + " " + Path("bad.dat"));
    EXPECT_EQ(run.status, 1) << c.json;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.json << "\n" << run.err;
  }
  EXPECT_EQ(Tool("frobnicate").status, 2);
}

}  // namespace
