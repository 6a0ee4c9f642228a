/*
 * Checks how the settings are filled when the program starts and which of them are written back. A
 * test puts values into the store in a scratch folder, calls one of the start-up functions and
 * looks at g_Settings and the globals computed from it. Restart followed by DefaultSettings plays
 * the next run of the program: memory is forgotten, and only what reached the store can come back.
 * The last test needs no store and checks the colour conversions by themselves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "core/registry.h"
#include "core/settings.h"
#include "core/shared_queries.h"
#include "core/startup_settings.h"
#include "core/value/zf_block.h"
#include "platform/local_memory.h"
#include "settings_fixture.h"

namespace {

class StartupSettingsTest : public SettingsFixture {
 protected:
  // The base class comes first, so the store already points at the scratch folder. Each test then
  // begins from the defaults, whatever earlier tests left in g_Settings.
  void SetUp() override {
    SettingsFixture::SetUp();
    saved_ = g_Settings;
    g_Settings = DefaultSettings();
  }
  // The globals are put back before the base class lets go of the scratch folder.
  void TearDown() override {
    g_Settings = saved_;
    g_UserAccount.clear();
    SettingsFixture::TearDown();
  }
  // The value is stored as a DWORD of 4 bytes. A failed ASSERT leaves only this helper, not the
  // test that called it.
  static void Store(const char* name, std::int32_t v) {
    ASSERT_TRUE(WriteRegistryValue("main", name, REG_DWORD, &v, 4));
  }
  Settings saved_;
};

TEST_F(StartupSettingsTest, AbsentValuesKeepTheirDefaults) {
  Store("TextSpeed", 3);
  Store("CursorImage", 0);
  Store("ScreenWidth", 640);  // not a start-up value: the settings dialog reads it
  ReadStartupSettings();
  EXPECT_EQ(g_Settings.TextSpeed, 3);
  EXPECT_EQ(g_Settings.CursorImage, 0);
  EXPECT_EQ(g_Settings.MsgAutoInterval, 1000);
  EXPECT_EQ(g_Settings.BalloonTime, 500);
  EXPECT_EQ(g_Settings.ScreenWidth, 1024);
  EXPECT_EQ(g_Settings.WndColor, 0xC8FFFFFFu);
  EXPECT_EQ(g_Settings.WndColorHSV, ColorHSV{});
}

TEST_F(StartupSettingsTest, StartupTableIsInReadingOrder) {
  auto table = StartupDwordSettings();
  ASSERT_GT(table.size(), 40u);
  EXPECT_STREQ(table.front().name, "MsgSkipUnseen");
  EXPECT_STREQ(table.back().name, "SkipBtlTrain");
  for (std::size_t i = 0; i < table.size(); ++i) {
    // WndColorHSV keeps its place in the reading order but has no member to read into, because it
    // is a 16-byte block and not a DWORD. That is also why FindDwordSetting does not return it.
    if (std::strcmp(table[i].name, "WndColorHSV") == 0) {
      EXPECT_STREQ(table[i - 1].name, "ReflectLevel");
      EXPECT_EQ(table[i].member, nullptr);
    }
  }
  EXPECT_EQ(DefaultOf(*FindDwordSetting("soundvolume")), 95);
  EXPECT_EQ(FindDwordSetting("WndColorHSV"), nullptr);
}

TEST_F(StartupSettingsTest, WindowColourFromHsvOrFromArgb) {
  struct Case {
    int hsvBytes;  // 0 = not stored
    bool argbStored;
    std::uint32_t argb;
    ColorHSV hsv;
  } cases[] = {
      {16, true, 0x80FF0000u, ColorHSV{0, 255, 255, 128}},   // HSV wins
      {12, true, 0x4000FF00u, ColorHSV{120, 255, 255, 64}},  // short HSV ignored
      {0, true, 0xFF0000FFu, ColorHSV{240, 255, 255, 255}},
      {0, false, 0xC8FFFFFFu, ColorHSV{0, 0, 255, 200}},
  };
  // Each row is a run of its own without a settings file, so a colour stored for the row before
  // cannot decide this one.
  for (const Case& c : cases) {
    Restart();
    std::filesystem::remove(SettingsFile());
    g_Settings = DefaultSettings();
    // Hue, saturation, value and alpha, 4 bytes each. With 12 bytes stored the alpha is missing,
    // so the block is ignored and the ARGB value 0x4000FF00 gives hue 120 and alpha 64.
    const std::int32_t hsv[4] = {0, 255, 255, 128};
    if (c.hsvBytes) {
      ASSERT_TRUE(WriteRegistryValue("main", "WndColorHSV", REG_BINARY, hsv, c.hsvBytes));
    }
    if (c.argbStored && c.hsvBytes != 16) {
      ASSERT_TRUE(WriteRegistryValue("main", "WndColor", REG_DWORD, &c.argb, 4));
    }
    // Both forms of the colour must agree afterwards, whichever one was stored: the full HSV block
    // gives ARGB 0x80FF0000, since alpha 128 is 0x80.
    ReadStartupSettings();
    EXPECT_EQ(g_Settings.WndColor, c.argb) << c.hsvBytes;
    EXPECT_EQ(g_Settings.WndColorHSV, c.hsv) << c.hsvBytes;
  }
}

TEST_F(StartupSettingsTest, VolumeClampsAndLevels) {
  struct Case {
    std::int32_t master, sound, music, voice, masterMute, soundMute;
    std::int32_t sound2, music2, voice2;
    int soundLevel, musicLevel, voiceLevel;
  } cases[] = {
      {100, 95, 35, 100, 0, 0, 95, 35, 100, 9927, 3500, 10000},
      {100, 150, 150, 150, 0, 0, 35, 95, 100, 8487, 9500, 10000},
      {100, 100, 100, 100, 0, 0, 100, 100, 100, 10000, 10000, 10000},
      {50, 100, 100, 100, 0, 1, 100, 100, 100, 0, 5000, 9001},
      {100, 100, 100, 100, 1, 0, 100, 100, 100, 0, 0, 0},
      {0, 100, 100, 100, 0, 0, 100, 100, 100, 0, 0, 0},
  };
  // Sound and voice go through the volume curve while music is linear: with the master at 50 a
  // voice of 100 becomes 9001 and a music of 100 becomes 5000. Mutes bring only the levels to 0,
  // and the stored volumes stay. A volume of 150 is out of range and is itself replaced, by 35 for
  // sound and 95 for music.
  for (const Case& c : cases) {
    g_Settings = DefaultSettings();
    g_Settings.MasterVolume = c.master;
    g_Settings.SoundVolume = c.sound;
    g_Settings.MusicVolume = c.music;
    g_Settings.VoiceVolume = c.voice;
    g_Settings.MasterMute = c.masterMute;
    g_Settings.SoundMute = c.soundMute;
    ApplyStartupVolumes();
    EXPECT_EQ(g_Settings.SoundVolume, c.sound2);
    EXPECT_EQ(g_Settings.MusicVolume, c.music2);
    EXPECT_EQ(g_Settings.VoiceVolume, c.voice2);
    EXPECT_EQ(g_SoundEffectLevel, c.soundLevel) << c.sound;
    EXPECT_EQ(g_MusicLevel, c.musicLevel) << c.music;
    EXPECT_EQ(g_VoiceLevel, c.voiceLevel) << c.voice;
  }
}

TEST_F(StartupSettingsTest, MovieRendererChoice) {
  struct Case {
    std::int32_t evrMode;
    std::uint32_t flags;
    bool evr;
  } cases[] = {{1, 0, true}, {-1, 1, false}, {0, 1, true}, {0, 0, false}};
  std::uint32_t savedFlags = g_SystemReportFlags;
  // EvrMode2 decides when it is 1 (on) or -1 (off). At 0 the lowest bit of the system report flags
  // decides.
  for (const Case& c : cases) {
    g_Settings.EvrMode2 = c.evrMode;
    g_SystemReportFlags = c.flags;
    ApplyStartupVolumes();
    EXPECT_EQ(g_UseEvrRenderer, c.evr);
  }
  // Bit 0x1 makes composition switchable, and bit 0x4 beside it (0x5) rules it out again.
  g_SystemReportFlags = 0x1;
  EXPECT_TRUE(IsDwmCompositionSwitchable());
  g_SystemReportFlags = 0x5;
  EXPECT_FALSE(IsDwmCompositionSwitchable());
  g_SystemReportFlags = savedFlags;
}

TEST_F(StartupSettingsTest, NetworkQuestionIsAskedOnceOnAFirstStart) {
  for (bool answer : {true, false}) {
    Restart();
    std::filesystem::remove(SettingsFile());
    int asked = 0;
    auto ask = [&] {
      ++asked;
      return answer;
    };
    // The answer sets both ConnectNetwork and AutoUpdate, and both are stored.
    ResolveNetworkSettings(ask);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g_Settings.ConnectNetwork, answer ? 1 : 0);
    EXPECT_EQ(g_Settings.AutoUpdate, answer ? 1 : 0);

    Restart();  // the next run
    // The defaults are put back so that the values checked below can only come from the store. The
    // count staying at 1 shows that a stored "no" counts as an answer just as a "yes" does.
    g_Settings = DefaultSettings();
    ResolveNetworkSettings(ask);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g_Settings.ConnectNetwork, answer ? 1 : 0);
    EXPECT_EQ(g_Settings.AutoUpdate, answer ? 1 : 0);
  }
}

// Nobody to ask (no display), or the question closed unanswered because the game quits:
// the run stays off the network and stores nothing (the question's "yes" default is no
// answer), so the next start asks again.
TEST_F(StartupSettingsTest, AnUnansweredNetworkQuestionStoresNothing) {
  // When nobody can answer, the callback must not be called at all. When it is called and returns
  // nullopt, the outcome for the settings is the same.
  for (bool answerable : {false, true}) {
    Restart();
    std::filesystem::remove(SettingsFile());
    int asked = 0;
    ResolveNetworkSettings(answerable, [&]() -> std::optional<bool> {
      ++asked;
      return std::nullopt;
    });
    EXPECT_EQ(asked, answerable ? 1 : 0);
    EXPECT_EQ(g_Settings.ConnectNetwork, 0);
    EXPECT_EQ(g_Settings.AutoUpdate, 0);
    std::int32_t stored = -1;
    EXPECT_FALSE(ReadRegistryValue("main", "ConnectNetwork", &stored, 4)) << "answerable " << answerable;
    EXPECT_FALSE(ReadRegistryValue("main", "AutoUpdate", &stored, 4)) << "answerable " << answerable;

    Restart();  // the next start with a player asks again
    ResolveNetworkSettings([&] {
      ++asked;
      return true;
    });
    EXPECT_EQ(asked, answerable ? 2 : 1);
    EXPECT_EQ(g_Settings.ConnectNetwork, 1);
  }
}

TEST_F(StartupSettingsTest, AutoUpdateFollowsAStoredNetworkSetting) {
  // Only ConnectNetwork is stored here. AutoUpdate takes its value from it without a question and
  // is written to the store as well.
  Store("ConnectNetwork", 0);
  ResolveNetworkSettings([] {
    ADD_FAILURE() << "asked although stored";
    return true;
  });
  EXPECT_EQ(g_Settings.AutoUpdate, 0);
  std::int32_t stored = -1;
  ASSERT_TRUE(ReadRegistryValue("main", "AutoUpdate", &stored, 4));
  EXPECT_EQ(stored, 0);
}

TEST_F(StartupSettingsTest, AccountBytesAreReadUnchanged) {
  // With no account stored, the read must empty the list and not keep these old bytes.
  g_UserAccount = {1, 2, 3};
  ReadUserAccount();
  EXPECT_TRUE(g_UserAccount.empty());
  std::uint8_t block[300];
  for (int i = 0; i < 300; ++i) block[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(WriteRegistryValue("main", "UserAccount", REG_BINARY, block, 20));
  ReadUserAccount();
  ASSERT_EQ(g_UserAccount.size(), 20u);
  EXPECT_EQ(g_UserAccount[19], 19);
  // An account longer than 260 bytes is cut: 300 bytes are written and 260 are held after the
  // read.
  ASSERT_TRUE(WriteRegistryValue("main", "UserAccount", REG_BINARY, block, 300));
  ReadUserAccount();
  EXPECT_EQ(g_UserAccount.size(), 260u);
}

// A login stored with its password (as older builds stored it) keeps only the user name,
// in memory and in the settings.
TEST_F(StartupSettingsTest, AStoredPasswordIsDroppedWhenTheAccountIsRead) {
  const char text[] = "username=mira%20k&password=hunter2";
  DWORD blockSize = 0;
  // The size includes the terminating zero, so the zero is part of the packed text.
  void* block = CompressBlock(text, 6, sizeof text, &blockSize);
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(WriteRegistryValue("main", "UserAccount", REG_BINARY, block, blockSize));
  LocalFree(block);
  ReadUserAccount();
  for (int pass = 0; pass < 2; ++pass) {  // what was read, then what the settings now hold
    DWORD size = 0;
    void* plain = UncompressBlock(g_UserAccount.data(), &size, static_cast<DWORD>(g_UserAccount.size()));
    ASSERT_NE(plain, nullptr);
    // 17 characters and the terminating zero make 18 bytes. The length is given because a string
    // built from the literal alone would stop before that zero.
    EXPECT_EQ(std::string(static_cast<const char*>(plain), size), std::string("username=mira%20k\0", 18));
    LocalFree(plain);
    ReadUserAccount();
  }
  std::uint8_t stored[kUserAccountMaxBytes];
  DWORD count = 0;
  ASSERT_TRUE(ReadRegistryValue("main", "UserAccount", stored, sizeof stored, &count));
  EXPECT_EQ(std::vector<std::uint8_t>(stored, stored + count), g_UserAccount);
}

TEST_F(StartupSettingsTest, SettingsAtTheirDefaultsAreNotWritten) {
  // The result is -1 when the value needs no writing, 1 when it was written and 0 when the name is
  // unknown.
  EXPECT_EQ(WriteDwordSetting("TextSpeed"), -1);
  g_Settings.TextSpeed = 2;
  EXPECT_EQ(WriteDwordSetting("TextSpeed"), 1);
  g_Settings.TextSpeed = 8;
  EXPECT_EQ(WriteDwordSetting("TextSpeed"), 1);
  EXPECT_EQ(WriteDwordSetting("NoSuchSetting"), 0);

  EXPECT_EQ(SaveWindowColorHsv(), -1);
  g_Settings.WndColorHSV.alpha = 100;
  EXPECT_EQ(SaveWindowColorHsv(), 1);
  // Going back to the default must be written this time, because the store still holds alpha 100
  // and the next start would read it. The alpha of 200 read back below is the default's.
  g_Settings.WndColorHSV = ColorHSV{};
  EXPECT_EQ(SaveWindowColorHsv(), 1);
  std::int32_t hsv[4] = {};
  DWORD count = 0;
  ASSERT_TRUE(ReadRegistryValue("main", "WndColorHSV", hsv, 16, &count));
  EXPECT_EQ(count, 16u);
  EXPECT_EQ(hsv[3], 200);
}

TEST(ColorHSV, ConversionsBothWays) {
  struct Case {
    ColorHSV hsv;
    std::uint32_t argb;
  } cases[] = {
      {{0, 0, 255, 200}, 0xC8FFFFFFu},   {{0, 255, 255, 255}, 0xFFFF0000u},
      {{120, 255, 255, 255}, 0xFF00FF00u}, {{240, 255, 255, 0}, 0x000000FFu},
      {{60, 255, 255, 255}, 0xFFFFFF00u}, {{300, 255, 255, 255}, 0xFFFF00FFu},
      {{0, 0, 0, 0}, 0x00000000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorHSV::ToARGB(c.hsv), c.argb) << c.hsv.hue;
    EXPECT_EQ(ColorHSV::FromARGB(c.argb), c.hsv) << std::hex << c.argb;
  }
  // Sector arithmetic, and a stored hue outside 0-359 still gives a colour.
  EXPECT_EQ(ColorHSV::ToARGB({30, 255, 255, 255}), 0xFFFF7F00u);
  // 390 and -330 are both hue 30 after a full turn is taken off or added. Half way from red to
  // yellow, green is 127, or 0x7F.
  EXPECT_EQ(ColorHSV::ToARGB({390, 255, 255, 255}), 0xFFFF7F00u);
  EXPECT_EQ(ColorHSV::ToARGB({-330, 255, 255, 255}), 0xFFFF7F00u);
  // Red 128 is the largest part and blue 32 the smallest. That gives value 128, saturation 96 *
  // 255 / 128 = 191 and hue 60 * (64 - 32) / 96 = 20.
  EXPECT_EQ(ColorHSV::FromARGB(0xFF804020u), (ColorHSV{20, 191, 128, 255}));
}

}  // namespace
