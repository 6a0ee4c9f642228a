// The settings dialog driven without a display: the scripted driver takes the player's
// place on the real pages, and the settings file shows what the pages stored.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "../../core/settings_fixture.h"
#include "core/icon_resources.h"
#include "core/cursor_definitions.h"
#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/dialogs/config_dialog.h"
#include "frontend/dialogs/options_page.h"
#include "frontend/dialogs/volume_page.h"
#include "graphics/d3d_application.h"
#include "scenario/voice_settings.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"

namespace {

using platform::TabbedDialogSession;

// Drives the settings dialog through a scripted session and checks three places where a change can
// show: the controls, the global settings and levels, and the stored values. A test prepares the
// globals and the store, hands Open a script that runs while the dialog is up, and checks after
// Open returns what closing the dialog wrote. The fixture saves the globals the pages change and
// puts them back, because the tests share one process. OptionsPageTest adds a made-up graphics
// device, since the options page takes its filter lists from the device's abilities.
class ConfigDialogTest : public SettingsFixture {
 protected:
  // The copies are taken before the overrides below them, so TearDown gives back what was there
  // before the test. Windowed is forced to TRUE because full screen changes how the options page
  // treats its pause box.
  void SetUp() override {
    SettingsFixture::SetUp();
    settings_ = g_Settings;
    levels_ = {g_SoundEffectLevel, g_VoiceLevel, g_MusicLevel};
    windowed_ = g_presentParams.Windowed;
    g_presentParams.Windowed = TRUE;
    g_Settings.CursorImage = CursorSet();  // the picture in force since start-up
    // The last tab outlives a dialog, so without this reset a test would inherit the tab of the
    // one before it.
    SetLastConfigTab(0);
  }
  // The driver and the answerer go first: they may hold references to locals of a test that has
  // already returned.
  void TearDown() override {
    platform::SetTabbedDialogDriver(nullptr);
    platform::SetMessageBoxAnswerer(nullptr);
    g_Settings = settings_;
    g_SoundEffectLevel = levels_[0];
    g_VoiceLevel = levels_[1];
    g_MusicLevel = levels_[2];
    g_presentParams.Windowed = windowed_;
    SetLastConfigTab(0);
    SettingsFixture::TearDown();
  }

  // Opens the dialog at the command's page and lets `script` act on it; true when the
  // script ran (the dialog was shown).
  bool Open(int command, const std::function<void(TabbedDialogSession&)>& script) {
    // A test has to look at this result, for a dialog that never opened would otherwise pass with
    // none of the script's checks run. A failed ASSERT inside the script leaves only the script,
    // and the dialog then closes as usual.
    bool ran = false;
    platform::SetTabbedDialogDriver([&](TabbedDialogSession& session) {
      ran = true;
      script(session);
    });
    ShowConfigDialog(command);
    // The driver captures ran and script by reference, so it must not stay installed once this
    // call returns.
    platform::SetTabbedDialogDriver(nullptr);
    return ran;
  }

  // The value is written even when the name is absent, so a number the caller put there beforehand
  // does not survive. Only the return value tells an absent name from a stored 0.
  static bool Stored(const char* name, DWORD* value = nullptr) {
    DWORD v = 0;
    const bool there = ReadRegistryValue("main", name, &v, 4);
    if (value) *value = v;
    return there;
  }
  // A fatal assertion returns from the function it stands in, which is why this one is void. After
  // a failed write the test itself goes on, but is marked as failed.
  static void Store(const char* name, DWORD value) { ASSERT_TRUE(WriteRegistryValue("main", name, REG_DWORD, &value, 4)); }

  Settings settings_;
  // The order is effects, voice, music; TearDown reads the same indices.
  std::array<int, 3> levels_{};
  BOOL windowed_ = TRUE;
};

TEST_F(ConfigDialogTest, EachCommandOpensItsTabAndAnUnknownOneTheLastShown) {
  // The order of the rows matters: 12345 is expected on tab 2 only because the voice row before it
  // left that tab as the last shown.
  struct Case {
    int command;
    int tab;
    bool page;  // the tab has a page
  } cases[] = {
      {kConfigOptions, 3, true},   // F10: "その他"
      {kConfigSound, 0, true},     // the menu item
      {kConfigVoice, 2, true},     // F11: "ボイス"
      {12345, 2, true},            // not a page: the tab shown last
      {kConfigSystemInfo, 4, true},
      {kConfigMessage, 1, true},
  };
  for (const Case& c : cases) {
    int tab = -1;
    bool page = false;
    ASSERT_TRUE(Open(c.command, [&](TabbedDialogSession& s) {
      tab = s.Tab();
      page = s.Page() != nullptr;
      EXPECT_NE(s.Dialog().icon, nullptr);  // the program's own icon
      EXPECT_EQ(s.Dialog().icon, LoadIconResource(kApplicationIconResource));
    }));
    EXPECT_EQ(tab, c.tab) << c.command;
    EXPECT_EQ(page, c.page) << c.command;
    EXPECT_EQ(LastConfigTab(), c.tab);
  }
  // A tab chosen in the dialog is the one an unknown command shows next time.
  Open(kConfigSound, [](TabbedDialogSession& s) { s.SelectTab(3); });
  int tab = -1;
  Open(0, [&](TabbedDialogSession& s) { tab = s.Tab(); });
  EXPECT_EQ(tab, 3);
}

// The game is held while the dialog is up; a message box inside it nests and closing the
// box does not let the game run again, only closing the dialog does.
TEST_F(ConfigDialogTest, TheDialogPausesTheGameAndNestedBoxesSwitchOnlyOnce) {
  FrameTickState& frame = FrameState();
  ASSERT_EQ(frame.dialog_depth, 0);
  ASSERT_FALSE(frame.paused);
  // Collects the depth at three moments: dialog open, question box open, box closed again. The
  // expected 1, 2, 1 shows that the box adds a level and takes only its own away.
  std::vector<int> depths;
  platform::SetMessageBoxAnswerer([&](const MessageBoxRequest& request) {
    depths.push_back(frame.dialog_depth);
    EXPECT_EQ(request.caption, Sjis("確認"));
    EXPECT_EQ(request.text, Sjis("このページの設定を全て初期設定に戻しますか？"));
    EXPECT_EQ(request.flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    return IDNO;
  });
  ASSERT_TRUE(Open(kConfigSound, [&](TabbedDialogSession& s) {
    depths.push_back(frame.dialog_depth);
    EXPECT_TRUE(frame.paused);
    EXPECT_TRUE(frame.dialog_mode);
    // Click returns after the box has been answered, so the lines below see the state with the
    // dialog alone on screen.
    s.Page()->Click(1049);
    EXPECT_TRUE(frame.paused);
    EXPECT_TRUE(frame.dialog_mode);
    depths.push_back(frame.dialog_depth);
  }));
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(frame.dialog_depth, 0);
  EXPECT_FALSE(frame.paused);
  EXPECT_FALSE(frame.dialog_mode);
}

// A box or popup a page opens belongs to the settings dialog (its owner is the dialog's
// handle): the window manager keeps it above the dialog, which takes no input meanwhile.
TEST_F(ConfigDialogTest, TheBoxesAndPopupsOfThePagesBelongToTheDialog) {
  // Gathers five handles: one from each of the four reset questions and one from the voice popup.
  // Answering IDNO leaves the pages' values as they are.
  std::vector<HWND> owners;
  platform::SetMessageBoxAnswerer([&](const MessageBoxRequest& request) {
    owners.push_back(request.owner);
    return IDNO;
  });
  HWND dialog = nullptr;
  struct Case {
    int command;
    int reset;  // the page's reset button
  } cases[] = {{kConfigSound, 1049}, {kConfigMessage, 1062}, {kConfigVoice, 1114}, {kConfigOptions, 1017}};
  platform::SetTabbedDialogDriver([&](TabbedDialogSession& s) {
    // The click on a voice row opens a second tabbed dialog, which calls this same driver again
    // from inside the first call. The hidden tabs tell the two apart; without the early return the
    // popup would overwrite dialog and run the page loop itself.
    if (s.Dialog().hide_tabs) {  // the voice page's popup
      owners.push_back(s.Dialog().owner);
      s.Close(0);
      return;
    }
    dialog = s.Window();
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
      // All four pages are visited in one dialog, so a single window handle has to be the owner
      // for each of them.
      s.SelectTab(c.command == kConfigSound ? 0 : c.command == kConfigMessage ? 1 : c.command == kConfigVoice ? 2 : 3);
      ASSERT_NE(s.Page(), nullptr) << c.command;
      ASSERT_TRUE(s.Page()->Controls().Has(c.reset)) << c.command;
      s.Page()->Click(c.reset);
    }
    s.SelectTab(2);
    const int name = VoiceCharacterTable[kVoiceCharacterRows - 1].controls[0];  // a row always known
    ASSERT_TRUE(s.Page()->Controls().Enabled(name));
    s.Page()->Click(name);  // the row's volume popup
  });
  ShowConfigDialog(kConfigSound);
  platform::SetTabbedDialogDriver(nullptr);
  // Also catches a script that stopped early on a failed ASSERT, since some owners would then be
  // missing.
  ASSERT_EQ(owners.size(), std::size(cases) + 1);
  for (HWND owner : owners) EXPECT_EQ(owner, dialog);
}

// A page writes every setting on closing, but a value still at its default is stored only
// when the file holds it already.
TEST_F(ConfigDialogTest, TheSoundPageStoresChangesAndLeavesUntouchedDefaultsOut) {
  // The default is 35. In the third row 70 is in the file and the slider goes back to 35: the name
  // is already there, so 35 is written over it. In the first row the same 35 meets a file without
  // the name and is left out.
  struct Case {
    const char* what;
    int stored_before;  // -1: absent
    int dragged_to;     // -1: not moved
    int stored_after;   // -1: absent
  } cases[] = {
      {"untouched default", -1, -1, -1},
      {"moved away from the default", -1, 50, 50},
      {"moved back to the default", 70, 35, 35},
      {"stored and untouched", 70, -1, 70},
  };
  for (const Case& c : cases) {
    Restart();
    // The case before may have left a value in the file, and whether the name exists decides the
    // outcome here.
    DeleteRegistryValue("main", "MusicVolume");
    if (c.stored_before >= 0) Store("MusicVolume", c.stored_before);
    // The setting in memory must agree with the file, because the page shows the one and closing
    // writes it to the other.
    g_Settings.MusicVolume = c.stored_before >= 0 ? c.stored_before : 35;
    ASSERT_TRUE(Open(kConfigSound, [&](TabbedDialogSession& s) {
      EXPECT_EQ(s.Page()->Controls().Position(1037), g_Settings.MusicVolume) << c.what;
      EXPECT_EQ(s.Page()->Controls().Text(1038), std::to_string(g_Settings.MusicVolume)) << c.what;
      if (c.dragged_to >= 0) s.Page()->Drag(1037, {c.dragged_to});
    }));
    DWORD value = 0;
    EXPECT_EQ(Stored("MusicVolume", &value), c.stored_after >= 0) << c.what;
    if (c.stored_after >= 0) {
      EXPECT_EQ(value, static_cast<DWORD>(c.stored_after)) << c.what;
    }
    // Closing goes through the other sound settings too; they are still at their defaults and not
    // in the file, so they have to stay out.
    for (const char* other : {"MasterVolume", "SoundVolume", "VoiceVolume", "MasterMute", "SoundMute", "MusicMute",
                              "VoiceMute", "VoicePower"})
      EXPECT_FALSE(Stored(other)) << c.what << ": " << other;
  }
}

TEST_F(ConfigDialogTest, LevelsFollowTheVolumesAtOnce) {
  // The music level is the plain product: 50 * 35 = 1750. The effect and voice levels follow a
  // logarithmic curve: the numbers fit 10000 + 3320 * log10(master * volume / 10000) with the
  // logarithm's part cut to a whole number. For master 50 and voice 100 that part is -999, giving
  // 9001; for master 100 and voice 1 it is -6640, giving 3360. A product of 0 has no logarithm and
  // is expected as level 0.
  struct Case {
    int master, music, sound, voice;
    int music_level, sound_level, voice_level;
  } cases[] = {
      {50, 35, 95, 100, 1750, 8927, 9001},
      {100, 35, 95, 100, 3500, 9927, 10000},
      {100, 100, 0, 1, 10000, 0, 3360},
      {0, 100, 100, 100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Open(kConfigSound, [&](TabbedDialogSession& s) {
      // Each case types all four volumes, so nothing carries over from the case before. The levels
      // are read with the dialog still open, which shows that they do not wait for closing.
      s.Page()->Type(1034, std::to_string(c.master));
      s.Page()->Type(1038, std::to_string(c.music));
      s.Page()->Type(1042, std::to_string(c.sound));
      s.Page()->Type(1046, std::to_string(c.voice));
      EXPECT_EQ(g_MusicLevel, c.music_level);
      EXPECT_EQ(g_SoundEffectLevel, c.sound_level);
      EXPECT_EQ(g_VoiceLevel, c.voice_level);
    }));
  }
  EXPECT_EQ(MovieMusicAttenuation(), -10000);  // master 0
}

TEST_F(ConfigDialogTest, MutingTheMasterSilencesAndGreysTheOtherRows) {
  ASSERT_TRUE(Open(kConfigSound, [&](TabbedDialogSession& s) {
    platform::DialogPage& page = s.Page()->Controls();
    // The effects are muted by themselves first, so that unmuting the master later can show that
    // this choice was kept and not cleared along with it.
    s.Page()->Click(1040);  // the effects' own mute first
    s.Page()->Click(1032);  // then the master
    EXPECT_EQ(g_MusicLevel, 0);
    EXPECT_EQ(g_SoundEffectLevel, 0);
    EXPECT_EQ(g_VoiceLevel, 0);
    for (int id : {1037, 1038, 1039, 1041, 1042, 1043, 1045, 1046, 1047}) EXPECT_FALSE(page.Enabled(id)) << id;
    EXPECT_FALSE(page.Enabled(1033));  // the master's own slider greys too
    EXPECT_TRUE(page.Checked(1040));  // the rows keep their own boxes
    EXPECT_FALSE(page.Checked(1036));
    s.Page()->Click(1032);  // unmuted: the music and voice come back, the effects stay muted
    // 3500 is master 100 times music 35: muting leaves the volumes alone and only takes the level
    // to 0.
    EXPECT_EQ(g_MusicLevel, 3500);
    EXPECT_EQ(g_VoiceLevel, 10000);
    EXPECT_EQ(g_SoundEffectLevel, 0);
    EXPECT_TRUE(page.Enabled(1037));
    EXPECT_FALSE(page.Enabled(1041));
  }));
  DWORD value = 0;
  EXPECT_FALSE(Stored("MasterMute"));  // back at its default before the page closed
  EXPECT_TRUE(Stored("SoundMute", &value));
  EXPECT_EQ(value, 1u);
}

TEST_F(ConfigDialogTest, TheNumberEditsTakeNumbersOnly) {
  // A number above the range is cut to 100 and the edit rewritten. Text that is not wholly a
  // number, such as 7x or nothing, is refused and the former 35 comes back. 099 counts as 99, and
  // the edit keeps it as typed.
  struct Case {
    const char* typed;
    int volume;
    const char* shown;
  } cases[] = {
      {"60", 60, "60"}, {"150", 100, "100"}, {"abc", 35, "35"}, {"", 35, "35"}, {"7x", 35, "35"}, {"099", 99, "099"},
  };
  for (const Case& c : cases) {
    // Refused input falls back to the volume in force, so each case needs the same known one to
    // start from.
    g_Settings.MusicVolume = 35;
    ASSERT_TRUE(Open(kConfigSound, [&](TabbedDialogSession& s) {
      s.Page()->Type(1038, c.typed);
      EXPECT_EQ(g_Settings.MusicVolume, c.volume) << c.typed;
      EXPECT_EQ(s.Page()->Controls().Text(1038), c.shown) << c.typed;
      EXPECT_EQ(s.Page()->Controls().Position(1037), c.volume) << c.typed;
    }));
  }
}

TEST_F(ConfigDialogTest, ResettingTheSoundPageNeedsAYesAndDeletesItsValues) {
  // Both answers start from the same changed settings. After IDNO closing stores them as usual,
  // which is why MasterVolume 40 is found in the file although the test never stored it.
  for (int answer : {IDNO, IDYES}) {
    Restart();
    Store("MusicDevice", 2);
    Store("VoicePower", 1);
    g_Settings.MusicDevice = 2;
    g_Settings.VoicePower = 1;
    g_Settings.MasterVolume = 40;
    g_Settings.MusicMute = 1;
    platform::SetMessageBoxAnswerer([&](const MessageBoxRequest&) { return answer; });
    ASSERT_TRUE(Open(kConfigSound, [&](TabbedDialogSession& s) {
      s.Page()->Click(1049);
      // Checked before the dialog closes: the reset itself deletes the values and refreshes the
      // controls.
      if (answer == IDYES) {
        EXPECT_FALSE(Stored("MusicDevice"));
        EXPECT_FALSE(Stored("VoicePower"));
        EXPECT_EQ(s.Page()->Controls().Position(1033), 100);
        EXPECT_FALSE(s.Page()->Controls().Checked(1036));
        EXPECT_FALSE(s.Page()->Controls().Checked(1048));
      }
    }));
    if (answer == IDNO) {
      EXPECT_EQ(g_Settings.MasterVolume, 40);
      EXPECT_EQ(g_Settings.MusicDevice, 2);
      EXPECT_TRUE(Stored("MasterVolume"));
    } else {
      EXPECT_EQ(g_Settings.MasterVolume, 100);
      EXPECT_EQ(g_Settings.MusicMute, 0);
      EXPECT_EQ(g_Settings.MusicDevice, 1);
      EXPECT_EQ(g_Settings.VoicePower, 0);
      // Master 100 times music 35, so the reset also brought the level up to date and lifted the
      // mute.
      EXPECT_EQ(g_MusicLevel, 3500);
      for (const char* name : {"MasterVolume", "MusicMute", "MusicDevice", "VoicePower"}) EXPECT_FALSE(Stored(name)) << name;
    }
  }
}

TEST(TextureFilterChoices, FollowTheDeviceAbilities) {
  // Choice 0 is point, 1 is linear, and from 2 on each step doubles the anisotropy: 2 is x2, 3 is
  // x4, 4 is x8, 5 is x16. A maximum of 8 therefore ends the list at 4, and a maximum of 1 leaves
  // no anisotropic choice. The third row has only minification abilities, so asking for
  // magnification gives nothing.
  struct Case {
    DWORD caps, max_anisotropy;
    bool mag;
    std::vector<int> offered;
  } cases[] = {
      {0, 16, false, {}},
      {D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR, 16, false, {0, 1}},
      {D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR, 16, true, {}},
      {D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC, 8, true, {0, 1, 2, 3, 4}},
      {D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC, 16, false, {1, 2, 3, 4, 5}},
      {D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC, 1, false, {1}},
  };
  for (const Case& c : cases) {
    D3DCAPS9 caps{};
    caps.TextureFilterCaps = c.caps;
    caps.MaxAnisotropy = c.max_anisotropy;
    // The values need not start at 0: without the point filter the list begins with 1, so a place
    // in the list is not the same thing as the choice it stands for.
    EXPECT_EQ(TextureFilterChoices(caps, c.mag), c.offered);
  }
}

// Puts a device with chosen abilities in place of the program's own, so that the filter lists have
// known contents on whatever machine the tests run.
class OptionsPageTest : public ConfigDialogTest {
 protected:
  void SetUp() override {
    ConfigDialogTest::SetUp();
    saved_app_ = g_d3dApp;
    // Anisotropic filtering is left out for minification and present for magnification, so the two
    // lists differ in length and cannot be mixed up unnoticed.
    app_.caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                                  D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    app_.caps.MaxAnisotropy = 8;
    g_d3dApp = &app_;
  }
  void TearDown() override {
    // The global must stop pointing at app_ before the fixture, and app_ with it, is destroyed.
    g_d3dApp = saved_app_;
    ConfigDialogTest::TearDown();
  }
  D3DApplication app_;
  D3DApplication* saved_app_ = nullptr;
};

TEST_F(OptionsPageTest, FiltersAreOfferedByTheDeviceAndStoredAtOnce) {
  ASSERT_TRUE(Open(kConfigOptions, [&](TabbedDialogSession& s) {
    platform::DialogPage& page = s.Page()->Controls();
    ASSERT_EQ(page.ItemCount(1015), 2);  // no anisotropic minification on this device
    ASSERT_EQ(page.ItemCount(1016), 5);  // up to x8
    EXPECT_EQ(page.ItemText(1016, 4), Sjis("異方性(x8)"));
    EXPECT_EQ(page.Selection(1016), 1);  // "線形"
    // This device's list starts at choice 0 without gaps, so place 3 is also choice 3, the number
    // stored below.
    s.Page()->Choose(1016, 3);           // "異方性(x4)"
    DWORD value = 0;
    // Read inside the script, while the dialog is open: a filter does not wait for closing as the
    // checks and sliders do.
    EXPECT_TRUE(Stored("TextureFilterMag", &value));
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(g_Settings.TextureFilterMag, 3);
    EXPECT_FALSE(Stored("TextureFilterMin"));
  }));
}

TEST_F(OptionsPageTest, SlidersShowTheirValuesAndTheChecksAreStoredOnClosing) {
  // With the name already in the file, closing has to replace this 1 with the 0 expected below.
  Store("LimitDifferenceCG", 1);
  g_Settings.LimitDifferenceCG = 1;
  ASSERT_TRUE(Open(kConfigOptions, [&](TabbedDialogSession& s) {
    platform::DialogPage& page = s.Page()->Controls();
    EXPECT_EQ(page.Text(1007), Sjis("表示まで 0.5秒"));
    EXPECT_EQ(page.Text(1004), Sjis("速度(低速)"));
    EXPECT_EQ(page.Position(1005), 1);
    // The slider passes 2 and stops at 3. Each position is worth 500 ms, so 3 reads as 1.5 seconds
    // and is stored as 1500.
    s.Page()->Drag(1008, {2, 3});
    EXPECT_EQ(page.Text(1007), Sjis("表示まで 1.5秒"));
    // The speed slider runs against its stored number: position 1, the slow end, goes with setting
    // 4, and the instant speed reached here is stored as 1.
    s.Page()->Step(1005, 4);
    EXPECT_EQ(page.Text(1004), Sjis("速度(瞬時)"));
    s.Page()->Click(1003);  // automatic movement off: its speed greys
    EXPECT_FALSE(page.Enabled(1005));
    EXPECT_FALSE(page.Enabled(1004));
    s.Page()->Click(1246);
    s.Page()->Choose(1009, 2);
  }));
  struct Expect {
    const char* name;
    DWORD value;
  } stored[] = {{"BalloonTime", 1500}, {"CursorSpeed", 1},  {"CursorAutoMove", 0},
                {"BtlLogVisible", 0},  {"LimitDifferenceCG", 0}, {"WindowDisguiseType", 2}};
  for (const Expect& e : stored) {
    DWORD value = 99;
    EXPECT_TRUE(Stored(e.name, &value)) << e.name;
    EXPECT_EQ(value, e.value) << e.name;
  }
  // None of these was touched by the script or put in the file beforehand, so closing leaves them
  // out.
  for (const char* name : {"BalloonEnable", "PauseInactive", "AdvEffectEnable", "BtlAreaVisible", "HSceneSkip",
                           "CursorImage", "AdvNude", "ShadowEnable"})
    EXPECT_FALSE(Stored(name)) << name;
}

// The box shows a tick although the setting is 0, so the page must not copy the box back on
// closing. The name is put in the file first because a stored name is normally rewritten, and a
// wrong copy would then turn the 0 into 1.
TEST_F(OptionsPageTest, InFullScreenThePauseBoxIsFixedAndNotStored) {
  g_presentParams.Windowed = FALSE;
  Store("PauseInactive", 0);
  g_Settings.PauseInactive = 0;
  ASSERT_TRUE(Open(kConfigOptions, [&](TabbedDialogSession& s) {
    EXPECT_TRUE(s.Page()->Controls().Checked(1012));
    EXPECT_FALSE(s.Page()->Controls().Enabled(1012));
    s.Page()->Click(1012);  // greyed: nothing happens
  }));
  DWORD value = 99;
  EXPECT_TRUE(Stored("PauseInactive", &value));
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(g_Settings.PauseInactive, 0);
}

TEST_F(OptionsPageTest, ResetDeletesThePageValuesAndRestoresTheDefaults) {
  // The 0 itself does not matter; the names only have to exist so that their deletion can be seen.
  for (const char* name : {"BalloonTime", "CursorSpeed", "HSceneSkip", "AdvNude", "ShadowEnable"}) Store(name, 0);
  g_Settings.BalloonTime = 0;
  g_Settings.CursorSpeed = 1;
  g_Settings.TextureFilterMin = 0;
  // This flag is a global outside g_Settings, so the reset has to restore it separately.
  g_AdvNude = 1;
  platform::SetMessageBoxAnswerer([](const MessageBoxRequest&) { return IDYES; });
  ASSERT_TRUE(Open(kConfigOptions, [&](TabbedDialogSession& s) {
    s.Page()->Click(1017);
    platform::DialogPage& page = s.Page()->Controls();
    // Position 1 is the default for both sliders: 500 ms for the balloon and setting 4 for the
    // cursor speed, as checked after closing.
    EXPECT_EQ(page.Position(1008), 1);
    EXPECT_EQ(page.Position(1005), 1);
    EXPECT_EQ(page.Selection(1015), 1);
    for (const char* name : {"BalloonTime", "CursorSpeed", "HSceneSkip", "AdvNude", "ShadowEnable"})
      EXPECT_FALSE(Stored(name)) << name;
  }));
  EXPECT_EQ(g_Settings.BalloonTime, 500);
  EXPECT_EQ(g_Settings.CursorSpeed, 4);
  EXPECT_EQ(g_Settings.TextureFilterMin, 1);
  EXPECT_EQ(g_AdvNude, 0);
  EXPECT_FALSE(Stored("BalloonTime"));  // closing wrote nothing back: all at their defaults
}

}  // namespace
