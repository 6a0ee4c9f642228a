// The "動作環境" page driven without a display: the summary, the detailed view with the log
// of the run, and the copy button that puts the log on the clipboard.
#include <gtest/gtest.h>

#include <string>

#include "../../core/scratch_folder.h"
#include "config_page_fixture.h"
#include "core/byte_size.h"
#include "core/log.h"
#include "core/text_literal.h"
#include "frontend/dialogs/system_info_page.h"
#include "frontend/system_report.h"
#include "platform/debug_output.h"
#include "platform/files/disk_path.h"
#include "platform/shell/clipboard.h"
#include "platform/text_encoding.h"

namespace {

using Page = SystemInfoPageProc;

// Gives each test its own log file in a scratch folder, already holding two lines, the first with
// Japanese text in Shift-JIS so that a wrong conversion shows. The log path, the first-write state
// and the debug output switch are global, so TearDown puts them back for the tests that follow.
class SystemInfoPageTest : public ConfigPageTest {
 protected:
  void SetUp() override {
    ConfigPageTest::SetUp();
    platform::SetDebugOutputEnabled(false);
    log_ = folder_.File("run.log");
    SetLogPath(platform::NativeToEngine(log_).c_str());
    ResetLogFirstWrite();
    GetSystemReport();  // its block would otherwise land in the middle of the test's log
    LogPrint("%s", Sjis("一行目: the run's log"));
    LogPrint("second line");
  }
  void TearDown() override {
    // The path is global and would go on naming a file in folder_, which is destroyed with the
    // fixture.
    SetLogPath("");
    ResetLogFirstWrite();
    platform::SetDebugOutputEnabled(true);
    platform::ReleaseClipboard();  // a later test's window opens on its own display
    ConfigPageTest::TearDown();
  }
  ScratchFolder folder_;
  std::string log_;
};

TEST(SystemInfoPageParts, DriverVersionsShowTheirFourWords) {
  // Each argument packs two 16-bit words, high word first: 0x0006 and 0x0014 give 6 and 20, 0x000A
  // and 0x0D8E give 10 and 3470.
  EXPECT_EQ(FormatDriverVersion(0x00060014u, 0x000A0D8Eu), "6.20.10.3470");
  // Zeros show the padding: none for the first word, two digits for the next two and four for the
  // last.
  EXPECT_EQ(FormatDriverVersion(0, 0), "0.00.00.0000");
}

TEST_F(SystemInfoPageTest, TheSummaryShowsTheReportAndTheDetailedViewTheLog) {
  Open(kConfigSystemInfo, [&](platform::OpenPage& open) {
    platform::DialogPage& page = open.Controls();
    const SystemReport& report = *GetSystemReport();
    EXPECT_EQ(page.Text(Page::kProcessor), report.processorName);
    EXPECT_EQ(page.Text(Page::kClock), FormatClock(report.clock));
    EXPECT_EQ(page.Text(Page::kMemory), FormatByteSize(static_cast<std::int64_t>(report.totalMemory)));
    EXPECT_EQ(page.Text(Page::kSystem), report.osText);
    EXPECT_FALSE(page.Text(Page::kDrive).empty());
    EXPECT_NE(page.Text(Page::kDriveTotal), "0byte");
    EXPECT_FALSE(page.Text(Page::kSoundVersion).empty());
    // The view is already filled while it is still hidden, and with the file's own bytes. Anything
    // logged between the filling and this read would make the two differ.
    EXPECT_EQ(page.Text(Page::kLogView), ScratchFolder::Read(log_));
    EXPECT_FALSE(page.Checked(Page::kDetailCheck));
    EXPECT_FALSE(page.Visible(Page::kLogView));
    EXPECT_FALSE(page.ToolTip(Page::kCopyButton).empty());

    // On and off several times: the view and the fields change places and stay as they were.
    const std::string processor = page.Text(Page::kProcessor);
    for (int round = 0; round < 3; ++round) {
      open.Click(Page::kDetailCheck);
      EXPECT_TRUE(page.Visible(Page::kLogView));
      EXPECT_TRUE(page.Enabled(Page::kLogView));
      // The loop relies on the ids from kProcessor to kSoundVersion being consecutive, so a
      // control added inside that range is checked as well.
      for (int id = Page::kProcessor; id <= Page::kSoundVersion; ++id) {
        EXPECT_FALSE(page.Visible(id)) << id;
        EXPECT_FALSE(page.Enabled(id)) << id;
      }
      open.Click(Page::kDetailCheck);
      EXPECT_FALSE(page.Visible(Page::kLogView));
      for (int id = Page::kProcessor; id <= Page::kSoundVersion; ++id) EXPECT_TRUE(page.Visible(id)) << id;
    }
    EXPECT_EQ(page.Text(Page::kProcessor), processor);
  });
}

TEST_F(SystemInfoPageTest, CopyPutsTheWholeLogOnTheClipboard) {
  // Known text goes in first, so a copy that did nothing cannot pass on what the clipboard held
  // before.
  ASSERT_TRUE(platform::SetClipboardText("before"));
  Open(kConfigSystemInfo, [&](platform::OpenPage& open) {
    // The log grows after the page has opened, so the button has to fetch the log again instead of
    // reusing the text the view got at opening.
    LogPrint("a line written while the page is open");
    open.Click(Page::kCopyButton);
  });
  const std::string log = ScratchFolder::Read(log_);
  EXPECT_NE(log.find("a line written while the page is open"), std::string::npos);
  // The log file is in code page 932 while the clipboard text is read as UTF-8, hence the
  // conversion before comparing.
  EXPECT_EQ(platform::GetClipboardText(), platform::Cp932ToUtf8(log));
  // This literal is plain UTF-8 without Sjis(), so it checks the converted characters
  // independently of Cp932ToUtf8.
  EXPECT_NE(platform::GetClipboardText().find("一行目: the run's log"), std::string::npos);
}

TEST_F(SystemInfoPageTest, WithoutALogTheViewIsEmptyAndCopyDoesNothing) {
  // The test never creates the "missing" folder, so there is no log file to read.
  SetLogPath(platform::NativeToEngine(folder_.File("missing/none.log")).c_str());
  ASSERT_TRUE(platform::SetClipboardText("kept"));
  Open(kConfigSystemInfo, [&](platform::OpenPage& open) {
    EXPECT_EQ(open.Controls().Text(Page::kLogView), "");
    open.Click(Page::kCopyButton);
  });
  // The earlier text survives, so a click without a log does not even empty the clipboard.
  EXPECT_EQ(platform::GetClipboardText(), "kept");
}

}  // namespace
