// Shapes: images with pivot, scale, rotation and pixel centres; digit rows and their
// alignment; gauges cut by a ratio; drawn on the offscreen device from picture rows.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/files/resource_path.h"
#include "framework/shape/gauge.h"
#include "framework/shape/numbers.h"
#include "graphics/graphics_fixture.h"
#include "platform/files/base_folders.h"
#include "platform/files/case_lookup.h"

namespace {

using velmora::battle::image_info_t;
using namespace velmora::shape;

// NaN stands for "not given" in these tests: as a pivot it centres the picture, and as a gauge
// ratio it shows nothing.
const float kNaN = std::nanf("");

// Only size - 1 characters are copied, so for a name that fills the field the closing zero comes
// from the row's own initial state. The advance stays NaN unless a test passes one.
image_info_t Row(int id, float px, float py, float l, float t, float r, float b, const char* file,
                 float advance = kNaN) {
  image_info_t row;
  row.id = id;
  row.pivot_x = px, row.pivot_y = py, row.left = l, row.top = t, row.right = r, row.bottom = b;
  row.advance = advance;
  std::strncpy(row.file_name, file, sizeof row.file_name - 1);
  return row;
}

// A program folder with "bmp/bar.png" (100 x 4: red left half, green right half) and
// "bmp/digits.png" (10 digits of 10 x 8, digit d filled with grey d x 20).
class Shapes : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    std::filesystem::create_directories(folder_.path() / "game" / "bmp");
    ASSERT_TRUE(platform::SetProgramFolder(folder_.File("game")));
    SetResourceFolders("PellumorWorks\\Vostrel");
    std::vector<std::uint32_t> bar(400);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 100; ++x) bar[y * 100 + x] = x < 50 ? 0xFFFF0000u : 0xFF00FF00u;
    ASSERT_TRUE(platform::WritePngFile(folder_.File("game/bmp/bar.png"), 100, 4, bar.data()));
    std::vector<std::uint32_t> digits(100 * 8);
    // Multiplying by 0x010101 copies the grey into red, green and blue. Digit 9 gives 180, which
    // still fits a byte, so nothing carries into the next channel.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 100; ++x) digits[y * 100 + x] = 0xFF000000u | (x / 10 * 20) * 0x010101u;
    ASSERT_TRUE(platform::WritePngFile(folder_.File("game/bmp/digits.png"), 100, 8, digits.data()));
    std::vector<image_info_t> rows = {Row(800, 0, 0, 0, 0, 100, 4, "bar")};
    // Ids 140 to 149 each cut one 10-texel column. Id 143 covers texels 30 to 40 and shows grey 3
    // x 20 = 60, the 0x3C read back below.
    for (int d = 0; d < 10; ++d) rows.push_back(Row(140 + d, 0, 0, d * 10.0f, 0, d * 10.0f + 10, 8, "digits"));
    velmora::battle::set_image_rows(rows);
  }
  // The picture rows and the program folder are set through free functions and outlive the fixture
  // object, so they are reset before the next test can read them.
  void TearDown() override {
    velmora::battle::set_image_rows({});
    platform::SetProgramFolder("");
    platform::ClearDiskCaseCache();
    GraphicsTest::TearDown();
  }
};

TEST_F(Shapes, AnImageOnWholePixelsDrawsPointFilteredAtItsPlaceAndFractionsGoLinear) {
  image_t image(D3DXVECTOR2(1, 1), image_info_t(143), D3DXVECTOR2(10, 20));
  image.update();
  EXPECT_EQ(image.filter(), 1u);
  // Direct3D 9 has its pixel centres on whole coordinates, so corners move by half a pixel: 10 -
  // 0.5 at the left, 10 + 10 - 0.5 at the right, 20 + 8 - 0.5 at the bottom.
  EXPECT_FLOAT_EQ(image.vertices()[0].x, 9.5f);
  EXPECT_FLOAT_EQ(image.vertices()[0].y, 19.5f);
  EXPECT_FLOAT_EQ(image.vertices()[2].x, 19.5f);
  EXPECT_FLOAT_EQ(image.vertices()[2].y, 27.5f);
  EXPECT_FLOAT_EQ(image.vertices()[1].u, 40.0f / 128.0f);  // the texture is 128 wide
  image.draw();
  EXPECT_EQ(Pixel(10, 20), 0xFF3C3C3Cu);
  EXPECT_EQ(Pixel(19, 27), 0xFF3C3C3Cu);
  EXPECT_EQ(Pixel(20, 20), 0xFF000000u);
  EXPECT_EQ(Pixel(9, 20), 0xFF000000u);

  EXPECT_TRUE(image.set_position(10.5f, 20));
  image.update();
  EXPECT_EQ(image.filter(), 2u);
  // Back on whole pixels, so that the linear filter expected next can come from the scale alone.
  image.set_position(10, 20);
  EXPECT_TRUE(image.set_scale(D3DXVECTOR2(2, 2)));
  image.update();
  EXPECT_EQ(image.filter(), 2u);
  // A setter returns true only when the value differs from the one held; the same scale again
  // reports no change.
  EXPECT_FALSE(image.set_scale(D3DXVECTOR2(2, 2)));
}

// The NaN pivot puts the middle of the 10 x 4 picture at (30, 30). The turned corner (2, -5) then
// lands at (32, 25), less the half pixel. The comparison has a tolerance because the cosine of a
// float near pi / 2 is not exactly 0.
TEST_F(Shapes, ACentredImageTurnsAboutItsPosition) {
  image_t image(D3DXVECTOR2(1, 1), Row(1, kNaN, kNaN, 0, 0, 10, 4, "bar"), D3DXVECTOR2(30, 30));
  image.set_rotation(static_cast<float>(M_PI / 2));
  image.update();
  EXPECT_EQ(image.filter(), 2u);
  // Top-left (-5, -2) turned by 90 degrees is (2, -5).
  EXPECT_NEAR(image.vertices()[0].x, 32.0f - 0.5f, 1e-4f);
  EXPECT_NEAR(image.vertices()[0].y, 25.0f - 0.5f, 1e-4f);
}

TEST_F(Shapes, OpacityRoundsToEvenAndAnInvisibleImageKeepsItsChangesForLater) {
  image_t image(D3DXVECTOR2(1, 1), image_info_t(140), D3DXVECTOR2(0, 0));
  struct Case {
    std::uint32_t colour;
    float opacity;
    std::uint32_t alpha;
  };
  // The colour's own alpha is multiplied by the opacity: 255 x 0.5 = 127.5 becomes 128, and 3 x
  // 0.5 = 1.5 becomes 2. An opacity of 2 stops at 255.
  for (Case c : {Case{0xFFFFFFFFu, 0.5f, 128}, Case{0xFFFFFFFFu, 2.0f, 255}, Case{0x03FFFFFFu, 0.5f, 2},
                 Case{0x80FFFFFFu, 0.0f, 0}}) {
    image.set_colour(c.colour);
    image.set_alpha(c.opacity);
    EXPECT_EQ(image.effective_colour() >> 24, c.alpha) << c.colour << " " << c.opacity;
  }
  // The loop never updates the image, so this first update already sees the last case, opacity 0,
  // and places no vertices.
  image.update();
  EXPECT_FALSE(image.visible());
  image.set_position(5, 6);
  image.update();
  EXPECT_FLOAT_EQ(image.vertices()[0].x, 0.0f);  // never placed: it has been invisible from the start
  // The position set while invisible was kept, so this update places the image at 5 - 0.5 = 4.5.
  // The colour's alpha 0x80 times 1 stays 0x80.
  image.set_alpha(1.0f);
  image.update();
  EXPECT_TRUE(image.visible());
  EXPECT_FLOAT_EQ(image.vertices()[0].x, 4.5f);
  EXPECT_EQ(image.vertices()[0].colour, 0x80FFFFFFu);
}

// Adding 1 to 0xFFFFFFFF would wrap to 0; that value is skipped and the count goes on at 1.
TEST(ShapeRevisions, ARevisionAfterTheLastValueContinuesAtOne) {
  EXPECT_EQ(next_revision(0xFFFFFFFFu), 1u);
  EXPECT_EQ(next_revision(1u), 2u);
}

TEST_F(Shapes, GaugesShowAtLeastOneTexelAndAtMostAllButOneBelowFull) {
  struct Case {
    float ratio;
    int direction;
    float left, right, cut;
  };
  // The picture is 100 texels wide. Ratio 0.001 would be 0.1 texel and is raised to 1; 0.999 would
  // be 99.9 and is cut to 99. Ratio 0 and NaN show nothing, and 2 counts as full. Direction 0
  // keeps the right end, so its cut equals the left edge; direction -1 keeps the left end and has
  // no cut.
  const Case cases[] = {
      {0.001f, 0, 99, 100, 99}, {0.999f, 0, 1, 100, 1},  {0.0f, 0, 100, 100, 100}, {1.0f, 0, 0, 100, 0},
      {0.5f, 0, 50, 100, 50},   {kNaN, 0, 100, 100, 100}, {0.001f, -1, 0, 1, 0},     {0.999f, -1, 0, 99, 0},
      {0.0f, -1, 0, 0, 0},      {2.0f, -1, 0, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ratio << " " << c.direction);
    gauge_t gauge(D3DXVECTOR2(1, 1), 800, c.ratio, c.direction, D3DXVECTOR2(10, 40));
    gauge.update();
    EXPECT_FLOAT_EQ(gauge.bar().left(), c.left);
    EXPECT_FLOAT_EQ(gauge.bar().right(), c.right);
    EXPECT_FLOAT_EQ(gauge.cut_offset(), c.cut);
    EXPECT_FLOAT_EQ(gauge.bar().position().x, 10 + c.cut);
  }
}

TEST_F(Shapes, AGaugeKeepsTheShownPartWhereItStandsInTheWholePicture) {
  // The picture stands from x = -40: texels 0-49 red, 50-99 green (pixels 10 to 59).
  gauge_t gauge(D3DXVECTOR2(1, 1), 800, 0.3f, 0, D3DXVECTOR2(-40, 40));
  gauge.update();
  gauge.draw();
  // Ratio 0.3 keeps texels 70 to 99. From x = -40 they stand on pixels 30 to 59, so pixel 29 is
  // still background.
  EXPECT_EQ(Pixel(29, 41), 0xFF000000u);
  EXPECT_EQ(Pixel(30, 41), 0xFF00FF00u);
  EXPECT_EQ(Pixel(59, 43), 0xFF00FF00u);
  EXPECT_EQ(Pixel(60, 41), 0xFF000000u);
  gauge.set_ratio(0.75f);
  gauge.update();
  // Drawing does not erase the earlier frame, which left green on pixels 30 to 59. Ratio 0.75 now
  // keeps texels 25 to 99: pixel 9 shows texel 49, the last red one, and pixel 10 shows texel 50.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  gauge.draw();
  EXPECT_EQ(Pixel(0, 41), 0xFFFF0000u);
  EXPECT_EQ(Pixel(9, 41), 0xFFFF0000u);
  EXPECT_EQ(Pixel(10, 41), 0xFF00FF00u);
  EXPECT_EQ(Pixel(60, 41), 0xFF000000u);
}

TEST_F(Shapes, NumbersHaveOneDigitPerPlaceAndAlignByTheirSetting) {
  struct Case {
    std::uint32_t number;
    int alignment;
    std::vector<float> xs;  // least significant digit first
  };
  // The lowest digit stands at 100 plus the row width times (1 - alignment) / 2. For 345 the row
  // is 30 wide, which adds 0, 15 or 30 for alignments 1, 0 and -1; higher digits follow 10 to the
  // left. Zero still has one digit.
  const Case cases[] = {
      {0, 1, {100}},
      {1000, 1, {100, 90, 80, 70}},
      {345, 1, {100, 90, 80}},
      {345, -1, {130, 120, 110}},
      {345, 0, {115, 105, 95}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " " << c.alignment);
    numbers_t n(D3DXVECTOR2(1, 1), 140, c.number, c.alignment, D3DXVECTOR2(100, 10));
    n.update();
    ASSERT_EQ(n.digits().size(), c.xs.size());
    for (std::size_t i = 0; i < c.xs.size(); ++i) EXPECT_FLOAT_EQ(n.digits()[i].image.position().x, c.xs[i]);
    EXPECT_FLOAT_EQ(n.row_width(), 10.0f * c.xs.size());
    EXPECT_FLOAT_EQ(n.row_height(), 8.0f);
    EXPECT_EQ(n.filter(), 1u);
  }
}

TEST_F(Shapes, NumbersDrawTheirDigitPicturesAndFollowChangesOfNumberAndScale) {
  numbers_t n(D3DXVECTOR2(1, 1), 140, 12, 1, D3DXVECTOR2(40, 10));
  n.update();
  n.draw();
  // Digit d is grey d x 20, so 2 reads as 40 (0x28) and 1 as 20 (0x14).
  EXPECT_EQ(Pixel(45, 12), 0xFF282828u);  // 2 at the position
  EXPECT_EQ(Pixel(35, 12), 0xFF141414u);  // 1 to its left
  EXPECT_TRUE(n.set_number(7));
  EXPECT_FALSE(n.set_number(7));
  n.update();
  ASSERT_EQ(n.digits().size(), 1u);
  n.set_number(98);
  n.update();
  n.set_scale(D3DXVECTOR2(2, 2));
  n.update();
  EXPECT_FLOAT_EQ(n.digits()[1].image.position().x, 40 - 20);
  EXPECT_EQ(n.digits()[1].image.scale().x, 2.0f);
  EXPECT_EQ(n.filter(), 2u);
  // Per-digit factors: the last one repeats for further digits.
  n.set_scale(D3DXVECTOR2(1, 1));
  n.set_number(111);
  n.update();
  n.set_factors({1.0f, 0.5f});
  n.update();
  // Each step to the left is the width of the digit just placed: the first, at factor 1, takes 10,
  // and the second, at 0.5, takes 5. The third digit therefore stands at 40 - 15.
  EXPECT_FLOAT_EQ(n.digits()[1].image.position().x, 40 - 10);
  EXPECT_FLOAT_EQ(n.digits()[2].image.position().x, 40 - 15);
  EXPECT_FLOAT_EQ(n.digits()[2].image.scale().x, 0.5f);
}

}  // namespace
