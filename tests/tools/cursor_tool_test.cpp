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
