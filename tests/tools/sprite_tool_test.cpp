// Runs the built vostrel-sprite command: readable form to sprite file and back.
#include <gtest/gtest.h>

#include "graphics/sprite/sprite_compile.h"
#include "graphics/sprite/sprite_file.h"
#include "tools/tool_runner.h"

namespace {

// Each round trip here goes from the readable form to a sprite file and back, and compares files
// byte for byte rather than the JSON text, whose layout may differ.
class SpriteTool : public ToolRunner {
 protected:
  SpriteTool() : ToolRunner("vostrel-sprite") {}

  // Parses a written file with the engine's reader, so the writer is not judged by the tool's own
  // dump. A fatal ASSERT cannot be used in a function that returns a value; after a failure the
  // contents may be incomplete, which is why the caller checks the version pointer and the sizes
  // before it indexes.
  SpriteFileContents ReadBack(const std::string& name) {
    const std::string bytes = Read(name);
    SpriteFileContents c;
    std::string error;
    EXPECT_TRUE(ReadSpriteFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &c, &error)) << error;
    return c;
  }
};

// The raw string needs the js delimiter because the animation text holds a bracket followed by a
// quote, which would end a plain raw string. Pattern 0 has one part and pattern 1 has two, and
// only the last part has a rotation and a scale.
constexpr const char* kSource = R"js({"format": "SPA5",
  "textures": [{"file": "絵.png", "blend": 2}, {"file": "b.png"}],
  "parts": [{"texture": 0, "pattern": 0, "source": [0, 0, 16, 16], "offset": [-8, -16]},
            {"texture": 1, "pattern": 1, "source": [16, 0, 8, 8]},
            {"texture": 1, "pattern": 1, "source": [24, 0, 8, 8], "rotation": [0, 0, 0.5], "scale": [2, 1, 1]}],
  "points": [[[1, -2]], []],
  "animations": {"STAND": "s100 p0-1 (se001)", "歩く": "p1 a"}})js";

TEST_F(SpriteTool, WritesWhatTheEngineReadsAndDumpsItBack) {
  Put("a.json", kSource);
  const Run write = Tool("write " + Path("a.json") + " " + Path("a.spr"));
  ASSERT_EQ(write.status, 0) << write.err;
  SpriteFileContents c = ReadBack("a.spr");
  ASSERT_NE(c.version, nullptr);
  EXPECT_STREQ(c.version->magic, "SPA5");
  ASSERT_EQ(c.textures.size(), 2u);
  EXPECT_EQ(c.textures[0].name, "\x8A\x47.png");  // CP932
  EXPECT_EQ(c.textures[0].blend, 2);
  ASSERT_EQ(c.parts.size(), 3u);
  EXPECT_EQ(c.parts[0].offsetY, -16);
  // One transform for three parts: a part without rotation or scale stores none. The entry names
  // its part by pattern and by place within that pattern, and ResolvePartTransforms turns this
  // into a list by overall part number, where the same part is number 2.
  ASSERT_EQ(c.transforms.size(), 1u);
  EXPECT_EQ(c.transforms[0].pattern, 1);
  EXPECT_EQ(c.transforms[0].index, 1);  // the second part of pattern 1
  EXPECT_EQ(ResolvePartTransforms(c.parts, c.transforms)[2].scale[0], 2.0f);
  ASSERT_EQ(c.pointLists.size(), 2u);
  EXPECT_EQ(c.pointLists[0][0].y, -2);
  ASSERT_EQ(c.animations.size(), 2u);
  EXPECT_EQ(c.animations[1].name, "\x95\xE0\x82\xAD");

  // The dump is a readable form that writes the same file again.
  const Run dump = Tool("dump " + Path("a.spr"));
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("\"歩く\": \"p1 a\""), std::string::npos) << dump.out;
  Put("again.json", dump.out);
  ASSERT_EQ(Tool("write " + Path("again.json") + " " + Path("again.spr")).status, 0);
  EXPECT_EQ(Read("again.spr"), Read("a.spr"));

  // STAND comes to 200 because s100 applies to both patterns of p0-1. The names are shown in UTF-8
  // again, although the file holds them in CP932.
  const Run info = Tool("info " + Path("a.spr"));
  EXPECT_EQ(info.out, "STAND 200\n歩く 20\nsound se001\n");
}

// A JSON object cannot be relied on to keep two members of the same name, so repeated animations
// are given as an array of name and text pairs. The dump has to choose that form too, or the
// second file would lose one RUN.
TEST_F(SpriteTool, RepeatedAnimationNamesSurviveTheReadableForm) {
  Put("r.json", R"js({"format": "SPX0", "animations": [["RUN", "p1"], ["RUN", "p2"]]})js");
  ASSERT_EQ(Tool("write " + Path("r.json") + " " + Path("r.spr")).status, 0);
  const Run dump = Tool("dump " + Path("r.spr"));
  Put("r2.json", dump.out);
  ASSERT_EQ(Tool("write " + Path("r2.json") + " " + Path("r2.spr")).status, 0) << dump.out;
  EXPECT_EQ(Read("r2.spr"), Read("r.spr"));
}

TEST_F(SpriteTool, RefusesWhatTheEngineWouldRefuse) {
  // Some cases hang on the format version: point lists are refused in SPA2 and part transforms in
  // SPA4, while the SPA5 source above holds both. The pattern 65280 is 0xFF00, a value that the
  // animation lists use as a marker and that therefore cannot name a pattern.
  struct Case {
    const char* name;
    const char* json;
    const char* message;
  } cases[] = {
      {"unknown format", R"js({"format": "SPX1"})js", "format: one of"},
      {"broken JSON", R"js({"format": )js", "not JSON"},
      {"missing texture", R"js({"format": "SPA4", "parts": [{"texture": 0, "pattern": 0, "source": [0,0,1,1]}]})js",
       "names a texture the file does not have"},
      {"points in version 2", R"js({"format": "SPA2", "points": [[[1, 1]]]})js", "holds no point lists"},
      {"transforms in version 4",
       R"js({"format": "SPA4", "textures": [{"file": "a"}],
           "parts": [{"texture": 0, "pattern": 0, "source": [0,0,1,1], "scale": [2,2,2]}]})js",
       "holds no part transforms"},
      {"marker pattern", R"js({"format": "SPA4", "animations": {"A": "p65280"}})js", "list markers"},
      {"offset out of range",
       R"js({"format": "SPA4", "textures": [{"file": "a"}],
           "parts": [{"texture": 0, "pattern": 0, "source": [0,0,1,1], "offset": [40000, 0]}]})js",
       "parts[0].offset: must lie in"},
      {"text outside CP932", R"js({"format": "SPA4", "textures": [{"file": "☃.png"}]})js", "CP932 cannot hold"},
  };
  // The message is matched by a fragment, and the checks are not fatal, so one failing case does
  // not hide the others.
  for (const Case& c : cases) {
    Put("bad.json", c.json);
    const Run run = Tool("write " + Path("bad.json") + " " + Path("bad.spr"));
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
  }
  Put("junk.spr", "SPA9 and more bytes");
  EXPECT_NE(Tool("dump " + Path("junk.spr")).err.find("unknown sprite file version"), std::string::npos);
  EXPECT_EQ(Tool("frobnicate").status, 2);
}

}  // namespace
