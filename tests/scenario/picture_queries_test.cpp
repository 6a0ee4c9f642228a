// `_is_exist`: game files by kind 1 (names that leave the game's folders are refused),
// textures, items and unknown kinds.
#include <gtest/gtest.h>

#include "core/files/files_fixture.h"
#include "scenario/picture_queries.h"

namespace {

using PictureQueriesTest = FilesFixture;

TEST_F(PictureQueriesTest, ExistenceByKind) {
  Put("bmp/bg01.png", "not really a picture");
  struct Case {
    const char* name;
    int kind;
    bool expected;
  };
  const Case cases[] = {
      {"bmp/bg01.png", 1, true},  {"bmp\\bg01.png", 1, true}, {"bmp/bg02.png", 1, false},
      {"../bmp/bg01.png", 1, false}, {"/etc/passwd", 1, false}, {"", 1, false},
      {"bmp/bg01.png", 2, false},  // no texture loaded
      {"bg", 3, false},           {"bg", 4, false},          {"bmp/bg01.png", 7, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsScenarioThingPresent(c.name, c.kind), c.expected) << c.name << " " << c.kind;
}

}  // namespace
