// The scenario commands of the script API: text and pages, waits, the background colour,
// the registry, random numbers and the lot. The commands of pictures, sounds, voices,
// choices and saving answer their result type's default until those parts are built.
#include <algorithm>
#include <cstdint>
#include <strings.h>

#include "core/log.h"
#include "core/registry.h"
#include "scenario/game_state.h"
#include "scenario/page_commands.h"
#include "scenario/script_random.h"
#include "script/script_api_families.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using D = double;

// Scripts reach the game's own values only: the network consent, the account and the
// crash markers stay out of their reach.
bool ScriptMayUseRegistryValue(const char* name) {
  static const char* const kRefused[] = {"ConnectNetwork", "AutoUpdate", "UserAccount", "SafetyQuit",
                                         "SafetyPause"};
  for (const char* refused : kRefused)
    if (strcasecmp(name, refused) == 0) {
      LogPrint("script: registry value \"%s\" is not available to scripts", name);
      return false;
    }
  return *name != '\0';
}

bool Text(S line) {
  QueueTextLine(line);
  return true;
}
void Page(int page, D wait, B record) { EndPage(page, wait, record); }
void Name(S name) { SetSpeakerName(name); }
void Font(D scale, B bold, B italic, B underline, B strikeOut, S face, int r, int g, int b) {
  SetWindowFont(scale, bold, italic, underline, strikeOut, face, r, g, b);
}
void Frame(S frame, S background, B force) { SetWindowFrame(frame, background, force); }
void SetBgColor(int r, int g, int b) {
  SetScenarioBackgroundColour(0xFF000000u | (static_cast<std::uint32_t>(r & 255) << 16) |
                              (static_cast<std::uint32_t>(g & 255) << 8) | static_cast<std::uint32_t>(b & 255));
}
int Wait(S item, D seconds, B thumbnail) { return WaitCommand(item, seconds, thumbnail); }
void StrictWait(D time, B clickable) { StrictWaitCommand(time, clickable); }

int GetRegistry(S name) {
  std::int32_t value = 0;
  if (!ScriptMayUseRegistryValue(name)) return 0;
  if (!ReadRegistryValue("Main", name, &value, 4)) return 0;
  return value;
}
void SetRegistry(S name, int value) {
  if (!ScriptMayUseRegistryValue(name)) return;
  const std::int32_t v = value;
  WriteRegistryValue("Main", name, REG_DWORD, &v, 4);
}

int Random(int a, int b) { return ScriptRandom(a, b); }
D FRandom(D a, D b) { return ScriptFRandom(static_cast<float>(a), static_cast<float>(b)); }
void ClearLotBody() { ClearLot(); }
void SetLot(int id, int weight) { AddLot(id, weight); }
int TotalLotBody() {
  return static_cast<int>(std::clamp<std::int64_t>(TotalLot(), INT32_MIN, INT32_MAX));
}
int GetLot() { return DrawLot(); }

constexpr ScriptApiEntry kEntries[] = {
    Stub<"_include", B(S)>(),
    Function<"_text", &Text>(),
    Function<"_font", &Font>(),
    Function<"_frame", &Frame>(),
    Function<"_name", &Name>(),
    Function<"_page", &Page>(),
    Function<"_setbgcolor", &SetBgColor>(),
    Stub<"_effect", void(int, D, D, int, int, int, int, S, D, int)>(),
    Stub<"_layer", void(S, S, int, int, int, int, int, D, D)>(),
    Function<"_wait", &Wait>(),
    Function<"_strict_wait", &StrictWait>(),
    Stub<"_patch", void(S, S, int, int)>(),
    Stub<"_sprite", void(S, S, D, D, S, B)>(),
    Stub<"_rename", void(S, S)>(),
    Stub<"_trans", void(S, S, D)>(),
    Stub<"_stand", void(S, int, D, int)>(),
    Stub<"_capture", void(S, S, int, D, D)>(),
    Stub<"_clear", void(S)>(),
    Stub<"_priority", void(S, int)>(),
    Stub<"_setlink", void(S, int, S, S, S, S, S)>(),
    Stub<"_startlink", void(B, S)>(),
    Stub<"_face", void(S)>(),
    Stub<"_playmusic", void(int, int, int)>(),
    Stub<"_stopmusic", void()>(),
    Stub<"_playsound", void(S, S, int, int)>(),
    Stub<"_stopsound", void(S)>(),
    Stub<"_fadesound", void(S, int, D)>(),
    Stub<"_volume", void(int, D)>(),
    Function<"_getregistry", &GetRegistry>(),
    Function<"_setregistry", &SetRegistry>(),
    Function<"_random", &Random>(),
    Function<"_frandom", &FRandom>(),
    Function<"_clearlot", &ClearLotBody>(),
    Function<"_setlot", &SetLot>(),
    Function<"_totallot", &TotalLotBody>(),
    Function<"_getlot", &GetLot>(),
    Stub<"_playvoice", B(S)>(),
    Stub<"_stopvoice", void()>(),
    Stub<"_getvoicetime", D(S)>(),
    Stub<"_is_onceplayvoice", B(S)>(),
    Stub<"_getvoicevolume", int(S)>(),
    Stub<"_fadevoice", void(int, D)>(),
    Stub<"_select", void(int, B, int, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S)>(),
    Stub<"_param", void(S, int, S)>(),
    Stub<"_branch", void(int, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S, S)>(),
    Stub<"_save", void(S, S, B)>(),
    Stub<"_curtain", void(B, D)>(),
    Stub<"_playmovie", B(S)>(),
    Stub<"_waitmovie", B()>(),
    Stub<"_stopmovie", void()>(),
    Stub<"_is_exist", B(S, int)>(),
    Stub<"_request_snapshot_for_save", void(B)>(),
    Stub<"_snapshot_for_save", void(B)>(),
};

}  // namespace

ScriptApiList ScenarioCommandApi() { return kEntries; }
