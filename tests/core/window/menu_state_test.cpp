/*
 * Checks how the items of the main menu are greyed, checked, renamed or deleted at the moment
 * their popup opens. A test sets the recording host's answers or the settings, announces the popup
 * through Open, and reads the item states back from the menu. After changing an answer it calls
 * Open again before checking, because the states are brought up to date by that message.
 */
#include "core/menu_resources.h"
#include "scenario/system_flags.h"
#include "window_fixture.h"

namespace {

class MenuStateTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    OpenFramedWindow();
  }
  HMENU Bar(int i) { return GetSubMenu(g_mainMenu, i); }
  // Tells the window the popup is opening, as the menu loop does.
  void Open(HMENU popup) { SendMessageA(g_mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0); }
  // GetMenuState gives 0xFFFFFFFF for an item that does not exist, so this and Checked both return
  // true for a missing item.
  bool Greyed(HMENU menu, UINT item, UINT by = MF_BYCOMMAND) { return GetMenuState(menu, item, by) & MF_GRAYED; }
  bool Checked(HMENU menu, UINT item) { return GetMenuState(menu, item, MF_BYCOMMAND) & MF_CHECKED; }
};

// Load and quick load need the load flag, save and quick save the save flag, and quick load also
// an existing quick save. An open save/load menu greys these four, a message box greys the title
// item too, and the end box greys quit alone. In the last row load is allowed but there is no
// quick save, so position 0 is open and position 3 grey.
TEST_F(MenuStateTest, FileMenuFollowsTheSystemFlagsAndTheSystemMenus) {
  HMENU file = Bar(0);
  struct Case {
    bool load, save, title, save_load_open, box_open, end_box_open, quick_save;
    // load, save, quick load, quick save, title, quit greyed
    bool greyed[6];
  } cases[] = {
      {true, true, true, false, false, false, true, {false, false, false, false, false, false}},
      {false, false, false, false, false, false, true, {true, true, true, true, true, false}},
      {true, true, true, true, false, false, true, {true, true, true, true, false, false}},
      {true, true, true, false, true, false, true, {true, true, true, true, true, false}},
      {true, true, true, false, false, true, true, {false, false, false, false, false, true}},
      {true, false, true, false, false, false, false, {false, true, true, true, false, false}},
  };
  // Same order as greyed[]. Positions are used because load and save, at 0 and 1, open submenus
  // and so have no command id to look up.
  const UINT positions[6] = {0, 1, 3, 4, 6, 8};
  for (const Case& c : cases) {
    host_.flags[kSystemFlagLoadAllowed] = c.load;
    host_.flags[kSystemFlagSaveAllowed] = c.save;
    host_.flags[kSystemFlagTitleAllowed] = c.title;
    host_.save_load_open = c.save_load_open;
    host_.message_box_open = c.box_open;
    host_.end_box_open = c.end_box_open;
    host_.quick_save = c.quick_save;
    Open(file);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(Greyed(file, positions[i], MF_BYPOSITION), c.greyed[i])
          << "position " << positions[i] << " case load=" << c.load << " box=" << c.box_open;
  }
}

// Greying and check marks are independent: in the second row skip and auto are unavailable yet
// switched on, so both are greyed and checked at once.
TEST_F(MenuStateTest, SettingsItemsFollowTheScenarioAndAreCheckedByTheirModes) {
  HMENU settings = Bar(2);
  struct Case {
    bool can_skip, can_auto, can_backlog, can_system_menu, box_open, skip_on, auto_on;
  } cases[] = {
      {true, true, true, true, false, false, false},
      {false, false, false, false, false, true, true},
      {true, true, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    host_.can_skip = c.can_skip;
    host_.can_auto = c.can_auto;
    host_.can_backlog = c.can_backlog;
    host_.can_system_menu = c.can_system_menu;
    host_.message_box_open = c.box_open;
    host_.skip_on = c.skip_on;
    host_.auto_on = c.auto_on;
    Open(settings);
    // Skip and auto ignore the message box; backlog, system menu and settings grey with it.
    EXPECT_EQ(Greyed(settings, kCmdSkipMode), !c.can_skip);
    EXPECT_EQ(Greyed(settings, kCmdAutoMode), !c.can_auto);
    EXPECT_EQ(Greyed(settings, kCmdBacklog), !c.can_backlog || c.box_open);
    EXPECT_EQ(Greyed(settings, kCmdSystemMenu), !c.can_system_menu || c.box_open);
    EXPECT_EQ(Greyed(settings, kCmdConfig), c.box_open);
    EXPECT_EQ(Checked(settings, kCmdSkipMode), c.skip_on);
    EXPECT_EQ(Checked(settings, kCmdAutoMode), c.auto_on);
  }
}

TEST_F(MenuStateTest, ViewMenuChecksTheFormatAndTheScreenModeAndGreysPosting) {
  HMENU view = Bar(1);
  // Formats 1 and 3 check their own item. For 0 the expected id is the BMP one, so the inner loop
  // requires that neither JPG nor PNG is checked, which also shows that the earlier mark was
  // removed.
  for (auto [format, checked] : {std::pair{1, kCmdCaptureJpg}, {3, kCmdCapturePng}, {0, kCmdCaptureBmp}}) {
    g_Settings.CaptureFormat = format;
    Open(view);
    for (int id : {kCmdCaptureJpg, kCmdCapturePng}) EXPECT_EQ(Checked(view, id), id == checked) << format;
  }
  EXPECT_FALSE(Checked(view, kCmdScreenMode));
  EXPECT_TRUE(Greyed(view, kCmdScreenshotPost));  // no account
  g_UserAccount = {1};
  host_.flags[kSystemFlagScreenshotPosting] = true;
  Open(view);
  EXPECT_FALSE(Greyed(view, kCmdScreenshotPost));
  // The account is a global, so it is emptied again for the tests that follow.
  g_UserAccount.clear();

  ASSERT_TRUE(ChangeScreenMode(1));
  host_.movie = true;
  Open(view);
  EXPECT_TRUE(Checked(view, kCmdScreenMode));
  EXPECT_TRUE(Greyed(view, kCmdScreenMode));  // a movie plays in full screen
}

// Deleting the item alters the loaded menu itself, so the renaming is checked first. Without the
// add-on the web submenu shrinks from five entries to four.
TEST_F(MenuStateTest, AddOnPageItemIsDeletedWithoutTheAddOnAndRenamedWithIt) {
  HMENU help = Bar(3);
  HMENU web = GetSubMenu(help, 0);
  Open(help);
  char text[64] = {};
  ASSERT_GT(GetMenuStringA(web, kCmdWebAddOn, text, sizeof text, MF_BYCOMMAND), 0);
  EXPECT_STREQ(text, AddOnPageItemText());

  ResetWindowProcedureState();  // looked up again
  host_.add_on = false;
  Open(help);
  EXPECT_EQ(GetMenuState(web, kCmdWebAddOn, MF_BYCOMMAND), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuItemCount(web), 4);
}

TEST_F(MenuStateTest, WhileDisguisedTheBarMenusAreGreyedButQuitAndDisguiseStayOpen) {
  TDISGUISE disguise;
  host_.disguise = &disguise;
  HMENU file = Bar(0), help = Bar(3);
  Open(file);
  for (int i = 0; i < GetMenuItemCount(file); ++i) {
    bool separator = GetMenuState(file, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR;
    // A submenu entry has the id 0xFFFFFFFF, which differs from kCmdQuit, so load and save are
    // checked here as well.
    if (!separator && GetMenuItemID(file, i) != static_cast<UINT>(kCmdQuit)) {
      EXPECT_TRUE(Greyed(file, static_cast<UINT>(i), MF_BYPOSITION)) << i;
    }
  }
  EXPECT_FALSE(Greyed(file, kCmdQuit));
  Open(help);
  EXPECT_FALSE(Greyed(help, kCmdDisguise));
  EXPECT_TRUE(Checked(help, kCmdDisguise));
  EXPECT_TRUE(Greyed(help, kCmdManual));
  // Opening the same popup without the disguise must lift the greying and the check mark again.
  host_.disguise = nullptr;
  Open(help);
  EXPECT_FALSE(Greyed(help, kCmdManual));
  EXPECT_FALSE(Checked(help, kCmdDisguise));
}

}  // namespace
