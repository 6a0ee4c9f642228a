// Screenshots: names from the local time in the "ss" folder, the extension of each capture
// format, and the view rectangle written as a picture that reads back.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/display_fixture.h"
#include "core/screenshot.h"
#include "core/settings.h"
#include "core/window_host.h"
#include "platform/files/disk_path.h"
#include "platform/image/image.h"

namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

class Screenshot : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    saved_ = g_Settings;
  }
  void TearDown() override {
    g_Settings = saved_;
    DisplayFixture::TearDown();
  }
  static std::string SsFolder() { return GetResourcePath(5, "ss"); }
  Settings saved_;
};

TEST_F(Screenshot, NamesFollowTheTimeAndTheCaptureFormat) {
  const std::tm t = At(2014, 3, 5, 6, 7, 8);
  struct Case {
    const char* name;
    int format;
    std::string expected;
  } cases[] = {
      {nullptr, 0, SsFolder() + "\\140305_060708.bmp"},
      {"", 1, SsFolder() + "\\140305_060708.jpg"},
      {nullptr, 3, SsFolder() + "\\140305_060708.png"},
      {nullptr, 4, SsFolder() + "\\140305_060708.dds"},
      {nullptr, 6, SsFolder() + "\\140305_060708.dib"},
      {nullptr, 2, SsFolder() + "\\140305_060708.jpg"},   // not a capture format: JPG
      {nullptr, -7, SsFolder() + "\\140305_060708.jpg"},
      {"\\tmp\\shot", 3, "\\tmp\\shot.png"},
      {"\\tmp\\shot.bmp", 3, "\\tmp\\shot.bmp"},          // an extension is kept
      {"\\tmp\\dir.d\\shot", 1, "\\tmp\\dir.d\\shot.jpg"},  // a dot in a folder is no extension
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScreenshotPath(c.name, t, c.format), c.expected) << (c.name ? c.name : "(null)") << " " << c.format;
  EXPECT_EQ(ScreenshotPath(nullptr, At(2009, 12, 31, 23, 59, 58), 1), SsFolder() + "\\091231_235958.jpg");
}

TEST_F(Screenshot, TheViewRectangleIsWrittenInEachFormatAndReadsBack) {
  // A 64 x 48 back buffer: the 16:9 view is 64 x 36 at (0, 6). The view is red with a
  // green pixel at its top-left corner; the bands outside it are blue.
  StartDevice(64, 48);
  IDirect3DDevice9* d = g_d3dApp->device;
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  D3DRECT view{0, 6, 64, 42}, corner{0, 6, 1, 7};
  d->Clear(1, &view, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  d->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);

  struct Case {
    int format;
    const char* extension;
    platform::image::FileType type;
    bool exact;
  } cases[] = {
      {0, ".bmp", platform::image::FileType::Bmp, true},
      {1, ".jpg", platform::image::FileType::Jpg, false},
      {3, ".png", platform::image::FileType::Png, true},
      {4, ".dds", platform::image::FileType::Dds, true},
      {6, ".dib", platform::image::FileType::Bmp, true},
  };
  for (const auto& c : cases) {
    g_Settings.CaptureFormat = c.format;
    char name[kResourcePathSize] = "";
    ASSERT_TRUE(TakeScreenshot(name, sizeof name)) << c.extension;
    std::string path = name;
    EXPECT_EQ(path.rfind(SsFolder() + "\\", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), c.extension);
    EXPECT_EQ(path.size(), SsFolder().size() + 1 + 13 + 4) << path;
    auto native = platform::DiskPathFor(path);
    ASSERT_TRUE(native);
    std::string bytes = ScratchFolder::Read(*native);
    platform::image::Image image;
    std::string error;
    ASSERT_TRUE(platform::image::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                             &image, &error))
        << c.extension << ": " << error;
    EXPECT_EQ(image.info.type, c.type);
    ASSERT_EQ(image.info.width, 64u);
    ASSERT_EQ(image.info.height, 36u);
    const std::uint32_t centre = image.pixels[18 * 64 + 32] & 0xFFFFFFu, first = image.pixels[0] & 0xFFFFFFu;
    if (c.exact) {
      EXPECT_EQ(centre, 0xFF0000u) << c.extension;
      EXPECT_EQ(first, 0x00FF00u) << c.extension;
      EXPECT_EQ(image.pixels[35 * 64 + 63] & 0xFFFFFFu, 0xFF0000u) << c.extension;
    } else {
      EXPECT_GT((centre >> 16) & 0xFF, 0xE0u);
      EXPECT_LT(centre & 0xFFFF, 0x2020u);
    }
    std::filesystem::remove(*native);  // the next format may land in the same second
  }

  // A given name is used as it is and left alone.
  std::string given = (folder_.path() / "given.png").string();
  char name[kResourcePathSize];
  std::snprintf(name, sizeof name, "%s", platform::NativeToEngine(given).c_str());
  g_Settings.CaptureFormat = 3;
  ASSERT_TRUE(TakeScreenshot(name, sizeof name));
  EXPECT_TRUE(std::filesystem::exists(given));
  EXPECT_TRUE(TakeScreenshot(nullptr, 0));

  // The menu commands reach it through the window host and get the path back.
  std::string path;
  ASSERT_TRUE(GetWindowHost().TakeScreenshot(&path));
  EXPECT_EQ(path.rfind(SsFolder() + "\\", 0), 0u) << path;
  WaitForScreenshots();
  EXPECT_TRUE(std::filesystem::exists(*platform::DiskPathFor(path)));
}

// The menu command's screenshot reads the view at once and encodes its file on a worker: the
// file holds the view as it was when the shot was taken, whatever the frames draw meanwhile.
TEST_F(Screenshot, AStartedScreenshotHoldsTheViewOfItsStart) {
  StartDevice(64, 48);
  IDirect3DDevice9* d = g_d3dApp->device;
  D3DRECT view{0, 6, 64, 42}, corner{0, 6, 1, 7};
  d->Clear(1, &view, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  d->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
  g_Settings.CaptureFormat = 3;
  std::string first, second;
  ASSERT_TRUE(StartScreenshot(&first));
  d->Clear(1, &view, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);  // the next frame, drawn at once
  ASSERT_TRUE(StartScreenshot(&second));
  WaitForScreenshots();
  EXPECT_NE(first, second);
  struct Case {
    const std::string& path;
    std::uint32_t centre, corner;
  } cases[] = {{first, 0xFF0000u, 0x00FF00u}, {second, 0x0000FFu, 0x0000FFu}};
  for (const Case& c : cases) {
    std::string bytes = ScratchFolder::Read(*platform::DiskPathFor(c.path));
    platform::image::Image image;
    std::string error;
    ASSERT_TRUE(platform::image::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                             &image, &error))
        << c.path << ": " << error;
    ASSERT_EQ(image.info.width, 64u);
    ASSERT_EQ(image.info.height, 36u);
    EXPECT_EQ(image.pixels[18 * 64 + 32] & 0xFFFFFFu, c.centre) << c.path;
    EXPECT_EQ(image.pixels[0] & 0xFFFFFFu, c.corner) << c.path;
  }
}

TEST_F(Screenshot, ScreenshotsInTheSameSecondKeepEachOther) {
  StartDevice();
  g_Settings.CaptureFormat = 3;
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    char name[kResourcePathSize] = "";
    ASSERT_TRUE(TakeScreenshot(name, sizeof name));
    paths.push_back(name);
  }
  // Three shots within one or two seconds: every file is its own.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
  for (const std::string& p : paths) EXPECT_TRUE(std::filesystem::exists(*platform::DiskPathFor(p))) << p;
  EXPECT_NE(UnusedScreenshotPath(paths[0]), paths[0]);
}

TEST_F(Screenshot, UnwritablePlacesAndNoDeviceFail) {
  EXPECT_FALSE(TakeScreenshot(nullptr, 0));  // no device yet
  StartDevice();
  // A folder where the picture should be: the file cannot be made.
  std::filesystem::create_directories(folder_.path() / "taken.png");
  char name[kResourcePathSize];
  std::snprintf(name, sizeof name, "%s", platform::NativeToEngine((folder_.path() / "taken.png").string()).c_str());
  EXPECT_FALSE(TakeScreenshot(name, sizeof name));
  EXPECT_NE(LogText().find("TakeScreenshot: cannot write"), std::string::npos);
  // Started on a worker, a shot that cannot be made fails at once too, leaving no file.
  const std::string ss = SsFolder();
  const auto ssNative = platform::EngineToNative(ss);
  ASSERT_TRUE(ssNative);
  std::filesystem::create_directories(std::filesystem::path(*ssNative).parent_path());
  std::filesystem::remove_all(*ssNative);
  { std::ofstream blocker(*ssNative); }  // a file where the "ss" folder should be
  std::string path;
  EXPECT_FALSE(StartScreenshot(&path));
  WaitForScreenshots();
  EXPECT_TRUE(std::filesystem::is_regular_file(*ssNative));
  std::filesystem::remove(*ssNative);
}

}  // namespace
