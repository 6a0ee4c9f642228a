#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../core/files/files_fixture.h"
#include "core/files/resource_path.h"
#include "frontend/title/title_data.h"
#include "frontend/title/title_items.h"
#include "graphics/d3d_texture.h"
#include "graphics/picture_device_fixture.h"
#include "graphics/picture_loader.h"
#include "platform/image/image.h"

namespace {

TitleItemRecord Grid(int layout, int a, int b, int maxCells) {
  TitleItemRecord r;
  r.layout = layout, r.countA = a, r.countB = b, r.maxCells = maxCells;
  r.width = 10, r.height = 20, r.stepX = 100, r.stepY = 200, r.x = 5, r.y = 7;
  r.source[1] = POINT{1, 2};
  r.leftResult = 10, r.rightResult = 50;
  return r;
}

// Each cell as (xi, yi) recovered from its rectangle, with its left result.
std::vector<std::tuple<int, int, int>> Cells(const TitleItemRecord& r, int page) {
  std::vector<std::tuple<int, int, int>> out;
  for (const TitleCell& c : ExpandTitleRecord(r, page)) {
    const int xi = (c.rect.left - r.x) / r.stepX, yi = (c.rect.top - r.y) / r.stepY;
    EXPECT_EQ(c.rect.right - c.rect.left, r.width);
    EXPECT_EQ(c.source[1].left, r.width * xi + 1);
    EXPECT_EQ(c.source[1].top, r.height * yi + 2);
    out.emplace_back(xi, yi, c.leftResult);
  }
  return out;
}

using C = std::vector<std::tuple<int, int, int>>;

TEST(TitleGrid, ExpandsByLayoutCountAndPage) {
  struct Case {
    const char* what;
    TitleItemRecord record;
    int page;
    C cells;
  } cases[] = {
      {"layout 1: A columns, B rows", Grid(1, 3, 2, 99), -1,
       {{0, 0, 10}, {1, 0, 11}, {2, 0, 12}, {0, 1, 13}, {1, 1, 14}, {2, 1, 15}}},
      {"layout 2 transposes", Grid(2, 3, 2, 99), -1,
       {{0, 0, 10}, {0, 1, 11}, {1, 0, 12}, {1, 1, 13}, {2, 0, 14}, {2, 1, 15}}},
      {"layout 3 runs the diagonal", Grid(3, 2, 2, 99), -1, {{0, 0, 10}, {1, 1, 11}, {1, 1, 12}, {1, 1, 13}}},
      {"another layout stacks on the first cell", Grid(7, 1, 2, 99), -1, {{0, 0, 10}, {0, 0, 11}}},
      {"maxCells stops early", Grid(1, 3, 2, 4), -1, {{0, 0, 10}, {1, 0, 11}, {2, 0, 12}, {0, 1, 13}}},
      {"maxCells 0 visits nothing", Grid(1, 3, 2, 0), -1, {}},
      {"negative counts make nothing", Grid(1, -3, 2, 99), -1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Cells(c.record, c.page), c.cells) << c.what;

  struct Page {
    int condition, page;
    bool shown;
  } pages[] = {{0, -1, true}, {2, 2, true}, {2, 1, false}, {-2, 2, false}, {-2, 1, true}, {-2, -1, true}};
  for (const Page& p : pages) {
    TitleItemRecord r = Grid(1, 1, 1, 1);
    r.pageCondition = p.condition;
    EXPECT_EQ(ExpandTitleRecord(r, p.page).size(), p.shown ? 1u : 0u) << p.condition << " on " << p.page;
  }

  TitleItemRecord huge = Grid(1, 1 << 30, 1 << 30, 1 << 30);
  EXPECT_EQ(ExpandTitleRecord(huge, -1).size(), 4096u);
}

TEST(TitleGrid, GalleryFiltersBindNamesAndCountResultsPerCell) {
  ResetTitleData();
  g_TitleData.names = {"a", "*placeholder", "c", "d"};
  g_TitleData.flags = {1, 0, 0, 1};
  TitleItemRecord seen = Grid(1, 4, 1, 99);
  seen.leftResult = 0;
  seen.nameFilter = 2;
  TitleItemRecord unseen = seen;
  unseen.nameFilter = 1;
  auto names = [](const TitleItemRecord& r, int page) {
    std::vector<std::pair<int, int>> out;
    for (const TitleCell& c : ExpandTitleRecord(r, page)) out.emplace_back(c.nameIndex, c.leftResult);
    return out;
  };
  EXPECT_EQ(names(seen, 1), (std::vector<std::pair<int, int>>{{0, 0}, {3, 3}}));
  EXPECT_EQ(names(unseen, 1), (std::vector<std::pair<int, int>>{{2, -1}}));  // shown, not clickable
  EXPECT_TRUE(names(seen, 0).empty());  // page 0 binds no names
  EXPECT_TRUE(names(unseen, 0).empty());
  ResetTitleData();
  EXPECT_TRUE(names(seen, 1).empty());  // no name table
}

// Counting fields that start at the largest index stop at "none" instead of running past it
// (a damaged item file once made them overflow).
TEST(TitleGrid, CountsThatStartAtTheLargestIndexBecomeNone) {
  ResetTitleData();
  TitleItemRecord r = Grid(1, 3, 1, 3);
  r.leftResult = INT32_MAX;
  r.rightResult = INT32_MAX - 1;
  r.nameFilter = 0;
  std::vector<std::tuple<int, int, int>> got;
  for (const TitleCell& c : ExpandTitleRecord(r, 1)) got.emplace_back(c.leftResult, c.rightResult, c.nameIndex);
  // No name table: every name's state is -1, so a filter of 0 makes no cell; the filter -1 does.
  EXPECT_TRUE(got.empty());
  r.nameFilter = -1;
  for (const TitleCell& c : ExpandTitleRecord(r, 1)) got.emplace_back(c.leftResult, c.rightResult, c.nameIndex);
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, int>>{
                     {INT32_MAX, INT32_MAX - 1, -1}, {-1, INT32_MAX, -1}, {-1, -1, -1}}));
}

TEST(TitleTweens, CountingTweensByStateKindAndTime) {
  TitleItem item;
  auto tween = [](int kind, int flags, float delay, float duration, float clock, float v0, float v1) {
    TitleTween t;
    t.kind = kind, t.flags = flags, t.delay = delay, t.duration = duration, t.clock = clock, t.curve = 1;
    t.values[0] = v0, t.values[1] = v1, t.values[2] = 1, t.values[3] = 0.5f;
    return t;
  };
  item.tweens = {tween(1, 1, 0, 1, 0.5f, 10, 20), tween(1, 1, 0, 1, 1, 99, 99), tween(2, 2, 0, 2, 2, 3, 3),
                 tween(4, 1, 0.5f, 1, 0.5f, 0, 0)};
  TitleTweenLook normal = EvaluateTitleTweens(item, 0);
  // The second move follows the first of its kind and is skipped.
  EXPECT_FLOAT_EQ(normal.offset[0], 5);
  EXPECT_FLOAT_EQ(normal.offset[1], 10);
  EXPECT_FLOAT_EQ(normal.scale[0], 1);     // the scale counts only pressed
  EXPECT_FLOAT_EQ(normal.colour[0], 1);    // colour not started yet
  TitleTweenLook pressed = EvaluateTitleTweens(item, 2);
  EXPECT_FLOAT_EQ(pressed.offset[0], 0);
  // Duration 2 reaches at most half of its curve.
  EXPECT_FLOAT_EQ(pressed.scale[0], 2);

  TitleItemList list;
  list.items.push_back(std::make_unique<TitleItem>());
  list.items[0]->tweens = {tween(1, 1, 0.5f, 2, 0, 10, 0)};
  AdvanceTitleItems(list, 2.0f);
  EXPECT_NE(list.items[0]->tweens[0].duration, 0);
  AdvanceTitleItems(list, 0.5f);
  EXPECT_EQ(list.items[0]->tweens[0].duration, 0);  // ended for good
  EXPECT_FLOAT_EQ(EvaluateTitleTweens(*list.items[0], 0).offset[0], 0);
}

class TitleItemFiles : public FilesFixture {
 protected:
  // Appending items asks the picture workers for their pictures: the workers read the files,
  // which go with the fixture (and a worker still reading as the process ends would find the
  // file lookups' statics gone).
  void TearDown() override {
    while (!GamePictureLoader().Idle()) std::this_thread::yield();
    FilesFixture::TearDown();
  }
};

std::string Record(const TitleItemRecord& r) {
  std::string b(kTitleItemRecordSize, '\0');
  auto put = [&](std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put(0, r.id);
  const std::int32_t ints[] = {r.layer, r.flags, r.countA, r.countB, r.maxCells, r.layout,
                               r.width, r.height, r.stepX, r.stepY, r.x, r.y};
  for (int i = 0; i < 12; ++i) put(100 + 4 * i, ints[i]);
  std::memcpy(b.data() + 172, r.script.data(), std::min<std::size_t>(r.script.size(), 32));
  put(236, r.leftResult);
  put(240, r.rightResult);
  put(244, r.nameFilter);
  put(248, r.pageCondition);
  return b;
}

TEST_F(TitleItemFiles, AppendsItemsWithTheirTweensAndRefusesBadFiles) {
  ResetTitleData();
  TitleItemRecord r = Grid(1, 2, 1, 2);
  r.id = 4;
  r.script = "*";
  Put("data/items.dat", Record(r) + "tail");
  std::string tween(kTitleTweenSize, '\0');
  std::int32_t id = 4;
  std::memcpy(tween.data(), &id, 4);
  Put("data/tweens.dat", tween + tween);
  Put("data/empty.dat", "");
  TitleItemRecord escaping = r;
  escaping.script = "..\\..\\evil";
  Put("data/escape.dat", Record(escaping));

  TitleItemList list;
  const std::string items = GetResourcePath(10, "items"), tweens = GetResourcePath(10, "tweens");
  ASSERT_TRUE(AppendTitleItems(list, items.c_str(), tweens.c_str()));
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[1]->script, "title");
  EXPECT_EQ(list.items[1]->leftResult, 11);
  EXPECT_EQ(list.items[0]->tweens.size(), 2u);
  EXPECT_TRUE(AppendTitleItems(list, items.c_str(), GetResourcePath(10, "missing")));  // no tweens: fine
  EXPECT_TRUE(list.items.back()->tweens.empty());
  EXPECT_FALSE(AppendTitleItems(list, items.c_str(), GetResourcePath(10, "empty")));
  EXPECT_FALSE(AppendTitleItems(list, GetResourcePath(10, "empty"), ""));
  EXPECT_FALSE(AppendTitleItems(list, GetResourcePath(10, "escape"), ""));
  EXPECT_EQ(list.items.size(), 4u);
}

// Every way an item file can be damaged leaves a log line that names the file (the title
// itself may show nothing to click).
TEST_F(TitleItemFiles, DamagedFilesAreNamedInTheLog) {
  ResetTitleData();
  TitleItemRecord good = Grid(1, 1, 1, 1);
  good.id = 2;
  TitleItemRecord flat = good;
  flat.width = 0;
  TitleItemRecord noCells = good;
  noCells.countA = -3;
  TitleItemRecord picture = good;
  picture.pictures[0] = "nowhere";
  std::string missingPicture = Record(picture);
  std::memcpy(missingPicture.data() + 4, "nowhere", 7);
  Put("data/cut.dat", Record(good) + Record(good).substr(0, 100));
  Put("data/flat.dat", Record(flat) + Record(noCells));
  Put("data/picture.dat", missingPicture);
  Put("data/empty.dat", "");
  Put("data/tweens.dat", std::string(kTitleTweenSize + 5, '\0'));
  struct Case {
    const char* items;
    const char* tweens;
    bool ok;
    std::string line;
  } cases[] = {
      {"cut", "", true, "cut.dat\": damaged: 100 bytes after the last whole record are left out"},
      {"flat", "", true, "flat.dat\": damaged: item 2 shows nothing (1 x 1 cells of 0 x 20, at most 1)"},
      {"flat", "", true, "flat.dat\": damaged: item 2 shows nothing (-3 x 1 cells of 10 x 20, at most 1)"},
      {"picture", "", false, "picture.dat\": item 2: the picture \"title\\nowhere\" cannot be loaded"},
      {"empty", "", false, "empty.dat\": the item file is missing or empty"},
      {"nothing", "", false, "nothing.dat\": the item file is missing or empty"},
      {"cut", "tweens", true, "tweens.dat\": damaged: 5 bytes after the last whole record are left out"},
  };
  for (const Case& c : cases) {
    ScratchFolder::Write(logPath_, "");
    TitleItemList list;
    const std::string items = GetResourcePath(10, c.items);
    const std::string tweens = *c.tweens ? GetResourcePath(10, c.tweens) : "";
    EXPECT_EQ(AppendTitleItems(list, items.c_str(), tweens.c_str()), c.ok) << c.items;
    EXPECT_NE(ScratchFolder::Read(logPath_).find(c.line), std::string::npos) << ScratchFolder::Read(logPath_);
  }
}

// A damaged item (a picture that cannot be loaded, one whose name leads out of its folder, a
// script outside the script folder) is named and left out, and so is one whose every word is
// 0x7FFFFFFF (it is on no page); the items around them are appended, so that the title still
// has buttons to pick.
TEST_F(TitleItemFiles, ADamagedItemIsLeftOutAndTheOthersStay) {
  ResetTitleData();
  auto record = [](std::int32_t id, const char* picture, const char* script) {
    TitleItemRecord r = Grid(1, 1, 1, 1);
    r.id = id;
    r.script = script;
    std::string bytes = Record(r);
    std::memcpy(bytes.data() + 4, picture, std::strlen(picture));
    return bytes;
  };
  std::string huge(kTitleItemRecordSize, '\0');
  for (std::size_t at = 0; at < huge.size(); at += 4) std::memcpy(huge.data() + at, "\xff\xff\xff\x7f", 4);
  Put("data/mixed.dat", record(1, "", "*") + record(2, "nowhere", "*") + record(3, "", "*") +
                            record(4, "../../../../etc/passwd", "*") + record(5, "", "..\\evil") + huge +
                            record(6, "", "*"));
  TitleItemList list;
  EXPECT_FALSE(AppendTitleItems(list, GetResourcePath(10, "mixed"), ""));
  std::vector<std::int32_t> ids;
  for (const auto& item : list.items) ids.push_back(item->id);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 3, 6}));
  const std::string log = LogText();
  for (const char* line : {"mixed.dat\": item 2: the picture \"title\\nowhere\" cannot be loaded; the item is left out",
                           "mixed.dat\": item 4: the picture \"title\\../../../../etc/passwd\" cannot be loaded; the "
                           "item is left out",
                           "mixed.dat\": item 5: script name \"..\\evil\" leaves the script folder; the item is left out"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// The item pictures are asked of the picture loader before the first is loaded, so that
// workers decode them while the main thread loads: each picture once, however many records
// and cells show it, and not one already loaded; every one asked for is taken by its load.
using TitleItemPictures = PictureDeviceFixture<FilesFixture>;

TEST_F(TitleItemPictures, EachPictureIsAskedAheadOnceAndTakenByItsLoad) {
  ResetTitleData();
  const std::vector<std::uint32_t> pixels(16 * 16, 0xFF336699u);
  const std::vector<std::uint8_t> png = platform::image::EncodePng(16, 16, pixels.data());
  for (const char* name : {"a", "b", "c", "loaded"}) Put(std::string("bmp/title/") + name + ".png", std::string(png.begin(), png.end()));
  // "loaded" is on the screen already: its texture is shared, not decoded again.
  D3DTexture* loaded = nullptr;
  ASSERT_TRUE(SUCCEEDED(D3D_LoadTexture(GetResourcePath(22, "title\\loaded"), &loaded, 0, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, 1, 0)));
  auto record = [](std::int32_t id, const char* p0, const char* p1, const char* p2) {
    TitleItemRecord r = Grid(1, 2, 1, 2);
    r.id = id;
    r.script = "*";
    std::string bytes = Record(r);
    const char* names[] = {p0, p1, p2};
    for (int k = 0; k < 3; ++k) std::memcpy(bytes.data() + 4 + 32 * k, names[k], std::strlen(names[k]));
    return bytes;
  };
  Put("data/items.dat", record(1, "a", "b", "") + record(2, "b", "loaded", "c"));
  ASSERT_EQ(GamePictureLoader().Outstanding(), 0u);
  ASSERT_EQ(GamePictureLoader().Request({GetResourcePath(22, "title\\a"), 1, D3DX_FILTER_NONE, 0}), true);
  // "a" asked for already (by whoever): asked once all the same.
  TitleItemList list;
  ASSERT_TRUE(AppendTitleItems(list, GetResourcePath(10, "items"), ""));
  ASSERT_EQ(list.items.size(), 4u);  // two cells a record
  for (const auto& item : list.items)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(item->textures[k] != nullptr, !item->pictures[k].empty()) << item->id << k;
  // Every picture asked for was taken by its load: none waits decoded for nobody.
  while (!GamePictureLoader().Idle()) std::this_thread::yield();
  EXPECT_EQ(GamePictureLoader().Outstanding(), 0u);
  EXPECT_EQ(list.items[2]->textures[1], loaded);
  list.items.clear();  // the items let their textures go
  loaded->Release();
}

}  // namespace

