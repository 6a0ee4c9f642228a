/*
 * Moves settings between g_Settings and the "main" sub-key by name. The tables pair each stored
 * name with a pointer to its member, so the same loops serve every 32-bit setting, and a lookup by
 * name leads to the member to save. Writing compares the live value with the one in
 * DefaultSettings to decide whether it needs storing. The window colour is four words long, so it
 * has its own save function and only a placeholder in the start-up table.
 */
#include "core/settings.h"

#include <array>
#include <cstring>

#include "core/registry.h"
#include "platform/cp932.h"
#include "platform/os_queries.h"

Settings g_Settings;

int g_SoundEffectLevel = 0;
int g_VoiceLevel = 0;
int g_MusicLevel = 0;
bool g_UseEvrRenderer = false;
std::vector<std::uint8_t> g_UserAccount;

namespace {

// The stored name is the member's own spelling, so renaming a member also changes the name its
// value is read and written under.
#define VOSTREL_SETTING(name) DwordSetting{#name, &Settings::name}

// WndColorHSV has a null member because it is no 32-bit value; code that walks this table must
// test member before using it.
const std::array kStartupSettings = {
    VOSTREL_SETTING(MsgSkipUnseen),     VOSTREL_SETTING(MsgSkipLowCancel),
    VOSTREL_SETTING(TextSpeed),         VOSTREL_SETTING(MsgAutoInterval),
    VOSTREL_SETTING(MsgAutoUnit),       VOSTREL_SETTING(MsgAutoNoVoiceToSkip),
    VOSTREL_SETTING(MsgUseRuby),        VOSTREL_SETTING(MsgAlreadyColor),
    VOSTREL_SETTING(MsgBtnAutoHide),    VOSTREL_SETTING(VoiceSkip),
    VOSTREL_SETTING(MasterVolume),      VOSTREL_SETTING(SoundVolume),
    VOSTREL_SETTING(MusicVolume),       VOSTREL_SETTING(VoiceVolume),
    VOSTREL_SETTING(MasterMute),        VOSTREL_SETTING(SoundMute),
    VOSTREL_SETTING(MusicMute),         VOSTREL_SETTING(VoiceMute),
    VOSTREL_SETTING(VoicePower),        VOSTREL_SETTING(MusicDevice),
    VOSTREL_SETTING(AdvEffectEnable),   VOSTREL_SETTING(AdvCacheStand),
    VOSTREL_SETTING(LimitDifferenceCG), VOSTREL_SETTING(PauseInactive),
    VOSTREL_SETTING(MipMap),            VOSTREL_SETTING(DwmComposition),
    VOSTREL_SETTING(MovieSkip),         VOSTREL_SETTING(EvrMode2),
    VOSTREL_SETTING(HSceneSkip),        VOSTREL_SETTING(ShadowEnable),
    VOSTREL_SETTING(GlareEnable),       VOSTREL_SETTING(BumpEnable),
    VOSTREL_SETTING(ReflectLevel),      DwordSetting{"WndColorHSV", nullptr},
    VOSTREL_SETTING(BalloonEnable),
    VOSTREL_SETTING(BalloonTime),       VOSTREL_SETTING(CursorAutoMove),
    VOSTREL_SETTING(CursorSpeed),       VOSTREL_SETTING(CursorImage),
    VOSTREL_SETTING(WindowDisguiseType), VOSTREL_SETTING(FullScreenDisguiseType),
    VOSTREL_SETTING(BtlAreaVisible),    VOSTREL_SETTING(BtlRapidAuto),
    VOSTREL_SETTING(BtlLogVisible),     VOSTREL_SETTING(CaptureFormat),
    VOSTREL_SETTING(SkipBtlTrain),
};

const std::array kDisplaySettings = {
    VOSTREL_SETTING(ScreenWidth),  VOSTREL_SETTING(ScreenHeight), VOSTREL_SETTING(RefreshRate),
    VOSTREL_SETTING(Fullscreen),   VOSTREL_SETTING(Fullcolor),    VOSTREL_SETTING(DepthFormat),
    VOSTREL_SETTING(Vsync),        VOSTREL_SETTING(HWCursor),     VOSTREL_SETTING(ShaderEnable),
    VOSTREL_SETTING(PadEnable),    VOSTREL_SETTING(WheelEnable),  VOSTREL_SETTING(DrawMode),
    VOSTREL_SETTING(FieldReduce),  VOSTREL_SETTING(CharReduce),   VOSTREL_SETTING(DevType),
};

// Settings outside both tables that are still written by name with their default.
const std::array kOtherSettings = {
    VOSTREL_SETTING(SafetyQuit),       VOSTREL_SETTING(SafetyPause),
    VOSTREL_SETTING(ConnectNetwork),   VOSTREL_SETTING(AutoUpdate),
    VOSTREL_SETTING(TextureFilterMin), VOSTREL_SETTING(TextureFilterMag),
};

#undef VOSTREL_SETTING

}  // namespace

// 0x40000000 bytes is 1 GiB: the default is 1 from that much physical memory upwards and 0 below
// it.
std::int32_t Settings::DefaultAdvCacheStand() {
  return platform::PhysicalMemoryBytes() >= 0x40000000ull ? 1 : 0;
}

const Settings& DefaultSettings() {
  // Built on the first call and kept apart from g_Settings, so changing a live setting does not
  // move its default.
  static const Settings defaults;
  return defaults;
}

// The spans refer to static tables, so callers may keep them as long as the program runs.
std::span<const DwordSetting> StartupDwordSettings() { return kStartupSettings; }
std::span<const DwordSetting> DisplayDwordSettings() { return kDisplaySettings; }

const DwordSetting* FindDwordSetting(const char* name) {
  for (auto table : {std::span<const DwordSetting>(kStartupSettings),
                     std::span<const DwordSetting>(kDisplaySettings),
                     std::span<const DwordSetting>(kOtherSettings)}) {
    // Entries without a member are passed over, so "WndColorHSV" is not found here and the result
    // is null.
    for (const DwordSetting& s : table)
      if (s.member && Cp932CompareNoCase(s.name, name) == 0) return &s;
  }
  return nullptr;
}

// The setting must have a member, since applying a null member pointer is undefined; results of
// FindDwordSetting always have one.
std::int32_t DefaultOf(const DwordSetting& setting) { return DefaultSettings().*setting.member; }

void ReadDwordSettings(std::span<const DwordSetting> settings) {
  // Each value is read straight into its member, and one that is not stored leaves the member as
  // it was, so the defaults have to be in place beforehand.
  for (const DwordSetting& s : settings)
    if (s.member) ReadRegistryValue("main", s.name, &(g_Settings.*s.member), 4);
}

int WriteDwordSetting(const DwordSetting& setting) {
  // The casts keep the bit pattern: -1 is stored as 0xFFFFFFFF and reads back as -1.
  return WriteRegistryDword(static_cast<DWORD>(g_Settings.*setting.member),
                            static_cast<DWORD>(DefaultOf(setting)), "main", setting.name);
}

int WriteDwordSetting(const char* name) {
  const DwordSetting* s = FindDwordSetting(name);
  // An unknown name gives 0, the same result as a failed write.
  return s ? WriteDwordSetting(*s) : 0;
}

int SaveWindowColorHsv() {
  const ColorHSV& c = g_Settings.WndColorHSV;
  // Follows the rule of WriteRegistryDword: a default colour is skipped with -1 unless a colour is
  // already stored, which it must then replace.
  if (c == DefaultSettings().WndColorHSV && !HasRegistryValue("main", "WndColorHSV")) return -1;
  // Copying into an array fixes the stored layout at 16 bytes, in the order hue, saturation,
  // value, alpha, whatever the layout of ColorHSV.
  std::int32_t words[4] = {c.hue, c.saturation, c.value, c.alpha};
  return WriteRegistryValue("main", "WndColorHSV", REG_BINARY, words, sizeof words) ? 1 : 0;
}
