/*
 * Sends WM_COMMAND numbers to the main window and compares what they cause with expected results.
 * Actions on the host show up as strings in host_.calls, in call order; settings and the fps line
 * are read from their own state or the registry. Slot and Expected build the expected strings, and
 * AllCommands supplies the numbers for the two tests that sweep the menu. Host calls pile up until
 * cleared, so a test that compares them empties the list before sending.
 */
#include <set>

#include "core/menu_resources.h"
#include "core/registry.h"
#include "platform/dialogs/message_box.h"
#include "scenario/system_flags.h"
#include "window_fixture.h"

namespace {

using MenuCommandTest = WindowFixture;

std::vector<std::string> Slot(int id, int mode = 0, int flag = 0) {
  return {"slot " + std::to_string(id) + " " + std::to_string(mode) + " " + std::to_string(flag)};
}

// What each command does in a framed window with no disguise (calls on the host).
std::vector<std::string> Expected(int id) {
  // The slot ranges are given by first number and count, so their end is exclusive; the config and
  // web ranges name their last number and include it.
  if (id >= kCmdLoadSlotFirst && id < kCmdLoadSlotFirst + kLoadSlotCount) return Slot(id);
  if (id >= kCmdSaveSlotFirst && id < kCmdSaveSlotFirst + kSaveSlotCount) return Slot(id);
  if (id >= kCmdConfigFirst && id <= kCmdConfigLast) return {"config " + std::to_string(id), "poll"};
  if (id >= kCmdWebFirst && id <= kCmdWebLast)
    return {std::string("open ") + WebPageAddress(id - kCmdWebFirst)};
  switch (id) {
    // The quick commands reuse the first load and save slots and differ in mode, 1 for load and -1
    // for save; both pass flag -1.
    case kCmdQuickLoad: return Slot(kCmdLoadSlotFirst, 1, -1);
    case kCmdQuickSave: return Slot(kCmdSaveSlotFirst, -1, -1);
    case kCmdReturnToTitle: return {"title"};
    case kCmdQuit: return {"request-quit"};
    case kCmdScreenMode: return {"unacquire", "reset fullscreen"};
    case kCmdScreenshot: return {"se005", "screenshot"};
    case kCmdScreenshotPost: return {"se005", "screenshot"};
    case kCmdCaptureJpg: case kCmdCapturePng: case kCmdCaptureBmp: case kCmdFpsLine: return {};
    case kCmdOpenScreenshots: return {"mkdir /data/ss", "open /data/ss"};
    case kCmdSkipMode: return {"skip"};
    case kCmdAutoMode: return {"auto"};
    case kCmdBacklog: return {"backlog"};
    case kCmdSystemMenu: return {"system-menu", "se003"};
    case kCmdSupportMail: return {"mail"};
    case kCmdDisguise: return {"disguise", "poll"};
    case kCmdManual: return {"open /game/doc/manual.pdf"};
    case kCmdVersion: return {"version", "poll"};
    case kCmdDisguiseMenu: return {};
    default: return Slot(id);  // F2 (41020), the tray items and any other number
  }
}

std::vector<int> AllCommands() {
  std::vector<int> ids;
  for (int i = 0; i < kLoadSlotCount; ++i) ids.push_back(kCmdLoadSlotFirst + i);
  for (int i = 0; i < kSaveSlotCount; ++i) ids.push_back(kCmdSaveSlotFirst + i);
  // Walks the numbers without gaps, so one that has no case of its own is sent too and is expected
  // to act as a slot command.
  for (int id = kCmdQuickLoad; id <= kCmdDisguiseMenu; ++id) ids.push_back(id);
  return ids;
}

TEST_F(MenuCommandTest, EveryCommandReachesItsAction) {
  OpenFramedWindow();
  for (int id : AllCommands()) {
    // The screen mode command leaves the window in full screen, while Expected describes the
    // framed one, so the frame is restored first and the calls that makes are cleared after.
    if (!g_framed) {
      ASSERT_TRUE(ChangeScreenMode(0));
    }
    host_.calls.clear();
    SendMessageA(g_mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    EXPECT_EQ(host_.calls, Expected(id)) << "command " << id;
  }
}

TEST_F(MenuCommandTest, SlotModeComesFromTheSender) {
  OpenFramedWindow();
  // The high word tells the sender: 0x7F01 gives mode -1, 0x7F00 gives 1, and 1, the accelerator
  // mark, gives 0.
  for (auto [high, mode] : {std::pair{0x7F01, -1}, {0x7F00, 1}, {1, 0}}) {
    host_.calls.clear();
    SendMessageA(g_mainWindow, WM_COMMAND, MAKEWPARAM(40205, high), 0);
    EXPECT_EQ(host_.calls, Slot(40205, mode, mode < 0 ? -1 : 0)) << high;  // a silent request shows no notice
  }
}

TEST_F(MenuCommandTest, SettingsCommandsChangeTheirSettings) {
  OpenFramedWindow();
  struct Case {
    int id;
    int format;
  } cases[] = {{kCmdCapturePng, 3}, {kCmdCaptureBmp, 0}, {kCmdCaptureJpg, 1}};
  for (const Case& c : cases) {
    SendMessageA(g_mainWindow, WM_COMMAND, c.id, 0);
    EXPECT_EQ(g_Settings.CaptureFormat, c.format);
    std::int32_t stored = -1;
    ASSERT_TRUE(ReadRegistryValue("main", "CaptureFormat", &stored, 4));
    EXPECT_EQ(stored, c.format);
  }
  SendMessageA(g_mainWindow, WM_COMMAND, kCmdFpsLine, 0);
  EXPECT_TRUE(FrameState().fps_line_on);
  SendMessageA(g_mainWindow, WM_COMMAND, kCmdFpsLine, 0);
  EXPECT_FALSE(FrameState().fps_line_on);
}

TEST_F(MenuCommandTest, WhileDisguisedOnlyQuitScreenshotsFormatMailAndDisguiseAct) {
  TDISGUISE disguise;
  // kCmdDisguiseMenu belongs here although it makes no host call when there is no disguise.
  const std::set<int> acting = {kCmdQuit,       kCmdScreenshot, kCmdScreenshotPost, kCmdCaptureJpg, kCmdCapturePng,
                                kCmdCaptureBmp, kCmdSupportMail, kCmdDisguise,      kCmdDisguiseMenu};
  OpenFramedWindow();
  for (int id : AllCommands()) {
    // No capture command sets 7, so a format change is noticed even though it makes no host call.
    g_Settings.CaptureFormat = 7;
    host_.disguise = &disguise;
    host_.calls.clear();
    SendMessageA(g_mainWindow, WM_COMMAND, id, 0);
    bool acted = !host_.calls.empty() || g_Settings.CaptureFormat != 7;
    EXPECT_EQ(acted, acting.count(id) != 0) << "command " << id;
    host_.disguise = nullptr;
  }
}

TEST_F(MenuCommandTest, ScreenshotIsPostedOnlyWhenEverythingAllowsIt) {
  OpenFramedWindow();
  struct Case {
    // The first row meets all four conditions and the others drop one each, so a wrong post points
    // at the condition that was ignored.
    bool network, account, flag, taken, posted;
  } cases[] = {
      {true, true, true, true, true},   {false, true, true, true, false}, {true, false, true, true, false},
      {true, true, false, true, false}, {true, true, true, false, false},
  };
  for (const Case& c : cases) {
    g_Settings.ConnectNetwork = c.network;
    // Any non-empty account will do here; an empty one counts as none.
    g_UserAccount = c.account ? std::vector<std::uint8_t>{1, 2, 3} : std::vector<std::uint8_t>{};
    host_.flags[kSystemFlagScreenshotPosting] = c.flag;
    host_.screenshot_ok = c.taken;
    host_.calls.clear();
    SendMessageA(g_mainWindow, WM_COMMAND, kCmdScreenshotPost, 0);
    EXPECT_EQ(host_.Called("post /shots/ss0001.jpg"), c.posted);
  }
  g_UserAccount.clear();
}

TEST_F(MenuCommandTest, InFullScreenOpeningSomethingOutsideAsksFirst) {
  OpenFramedWindow();
  ASSERT_TRUE(ChangeScreenMode(1));
  int asked = 0;
  // Captured by reference, so setting it to IDYES later changes the reply of the answerer already
  // installed.
  int answer = IDNO;
  auto previous = platform::SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    ++asked;
    EXPECT_EQ(r.flags, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    return answer;
  });
  host_.calls.clear();
  SendMessageA(g_mainWindow, WM_COMMAND, kCmdManual, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_FALSE(g_framed);

  answer = IDYES;
  SendMessageA(g_mainWindow, WM_COMMAND, kCmdManual, 0);
  EXPECT_TRUE(g_framed);  // back in a window before the manual opens
  EXPECT_TRUE(host_.Called("open /game/doc/manual.pdf"));
  // The answerer refers to locals of this test, so it must be replaced before they go out of
  // scope.
  platform::SetMessageBoxAnswerer(previous);
}

}  // namespace
