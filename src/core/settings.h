// The process-wide settings: one variable per value of the settings key, each starting at
// its default, read once at start-up and written back by whoever changes it (with
// WriteRegistryDword and the default from the tables here, so untouched settings are never
// stored). Later subsystems add their settings here, to the struct and to a table.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/color_hsv.h"
#include "platform/win_types.h"

struct Settings {
  // Crash marker of the run and the background pause of the last run.
  std::int32_t SafetyQuit = 0;
  std::int32_t SafetyPause = 0;

  // Values read at start-up, in reading order.
  std::int32_t MsgSkipUnseen = 0;
  std::int32_t MsgSkipLowCancel = 0;
  std::int32_t TextSpeed = 8;
  std::int32_t MsgAutoInterval = 1000;
  std::int32_t MsgAutoUnit = 60;
  std::int32_t MsgAutoNoVoiceToSkip = 0;
  std::int32_t MsgUseRuby = 1;
  std::int32_t MsgAlreadyColor = 0;
  std::int32_t MsgBtnAutoHide = 0;
  std::int32_t VoiceSkip = 0;
  std::int32_t MasterVolume = 100;
  std::int32_t SoundVolume = 95;
  std::int32_t MusicVolume = 35;
  std::int32_t VoiceVolume = 100;
  std::int32_t MasterMute = 0;
  std::int32_t SoundMute = 0;
  std::int32_t MusicMute = 0;
  std::int32_t VoiceMute = 0;
  std::int32_t VoicePower = 0;
  std::int32_t MusicDevice = 1;
  std::int32_t AdvEffectEnable = 1;
  std::int32_t AdvCacheStand = DefaultAdvCacheStand();
  std::int32_t LimitDifferenceCG = 0;
  std::int32_t PauseInactive = 1;
  std::int32_t MipMap = 1;
  std::int32_t DwmComposition = 1;
  std::int32_t MovieSkip = 0;
  std::int32_t EvrMode2 = 0;
  std::int32_t HSceneSkip = 1;
  std::int32_t ShadowEnable = 1;
  std::int32_t GlareEnable = 1;
  std::int32_t BumpEnable = 1;
  std::int32_t ReflectLevel = 1;
  ColorHSV WndColorHSV;
  std::uint32_t WndColor = 0xC8FFFFFF;  // the ARGB of the default HSV colour
  std::int32_t BalloonEnable = 1;
  std::int32_t BalloonTime = 500;
  std::int32_t CursorAutoMove = 1;
  std::int32_t CursorSpeed = 4;
  std::int32_t CursorImage = 2;
  std::int32_t WindowDisguiseType = 1;
  std::int32_t FullScreenDisguiseType = 1;
  std::int32_t BtlAreaVisible = 1;
  std::int32_t BtlRapidAuto = 0;
  std::int32_t BtlLogVisible = 1;
  std::int32_t CaptureFormat = 1;
  std::int32_t SkipBtlTrain = 0;
  std::int32_t ConnectNetwork = 1;
  std::int32_t AutoUpdate = 1;
  std::int32_t TextureFilterMin = 1;
  std::int32_t TextureFilterMag = 1;

  // Screen, device and input settings of the start-up settings dialog.
  std::int32_t ScreenWidth = 1024;
  std::int32_t ScreenHeight = 576;
  std::int32_t RefreshRate = 0;
  std::int32_t Fullscreen = 0;
  std::int32_t Fullcolor = 1;
  std::int32_t DepthFormat = 0;
  std::int32_t Vsync = 1;
  std::int32_t HWCursor = 1;
  std::int32_t ShaderEnable = 1;
  std::int32_t PadEnable = 1;
  std::int32_t WheelEnable = 1;
  std::int32_t DrawMode = 0;
  std::int32_t FieldReduce = 0;
  std::int32_t CharReduce = 0;
  std::int32_t DevType = 1;

  // Lets the battle framework's debug overlay be unlocked by its typed words outside
  // developer builds (read at start-up from the settings file, never written back: a
  // developer sets it there for the runs that need it).
  std::int32_t DeveloperOverlay = 0;

  // 1 when the machine has at least 1 GiB of physical memory.
  static std::int32_t DefaultAdvCacheStand();
};

extern Settings g_Settings;
// The defaults: a Settings as constructed, never changed.
const Settings& DefaultSettings();

// One 32-bit setting of sub-key "main": its value name and its variable. In the start-up
// table an entry without a variable marks where the window colour pair is read.
struct DwordSetting {
  const char* name;
  std::int32_t Settings::*member;
};

// "MsgSkipUnseen" to "SkipBtlTrain" in reading order, "WndColorHSV" (no variable) after
// "ReflectLevel".
std::span<const DwordSetting> StartupDwordSettings();
// The screen, device and input settings that the start-up settings dialog reads.
std::span<const DwordSetting> DisplayDwordSettings();

// Finds a setting by value name (without regard to case), or null.
const DwordSetting* FindDwordSetting(const char* name);

// The variable's default.
std::int32_t DefaultOf(const DwordSetting& setting);

// Reads each listed setting from "main" into its variable; absent values keep theirs.
// Entries without a variable are skipped.
void ReadDwordSettings(std::span<const DwordSetting> settings);

// Writes a setting with its default (WriteRegistryDword): 1 written, 0 failed, -1 not written.
int WriteDwordSetting(const DwordSetting& setting);
int WriteDwordSetting(const char* name);

// Derived from the settings at start-up: the sound-effect, voice and music levels
// (0-10000; the sound services play at level - 10000) and the movie renderer choice.
extern int g_SoundEffectLevel;
extern int g_VoiceLevel;
extern int g_MusicLevel;
extern bool g_UseEvrRenderer;

// The login stored by the settings dialog (a ZF block, at most 260 bytes), read at start-up.
extern std::vector<std::uint8_t> g_UserAccount;
constexpr std::size_t kUserAccountMaxBytes = 260;

// Writes the window colour as "WndColorHSV" (16 bytes, binary) in "main": 1 written,
// 0 failed, -1 not written (nothing stored yet and the colour is still the default).
int SaveWindowColorHsv();
