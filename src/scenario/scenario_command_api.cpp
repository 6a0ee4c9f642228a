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
#include "scenario/save/game_save.h"
#include "scenario/script_random.h"
#include "scenario/scenario_script_api.h"
#include "scenario/snapshots.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using D = double;

// Scripts reach the game's own values only: the network consent, the account and the
// crash markers stay out of their reach.
bool ScriptMayUseRegistryValue(const char* name) {
  // Compared without regard to case because Windows registry value names ignore it: "useraccount"
  // would reach the same value as "UserAccount".
  static const char* const kRefused[] = {"ConnectNetwork", "AutoUpdate", "UserAccount", "SafetyQuit",
                                         "SafetyPause"};
  for (const char* refused : kRefused)
    if (strcasecmp(name, refused) == 0) {
      LogPrint("script: registry value \"%s\" is not available to scripts", name);
      return false;
    }
  // An empty name is refused as well, without a log line; in the registry it stands for the key's
  // default value.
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
// Each channel keeps its low 8 bits, so 256 becomes 0 and -1 becomes 255. Alpha is fixed at 255:
// (255, 128, 0) gives 0xFFFF8000.
void SetBgColor(int r, int g, int b) {
  SetScenarioBackgroundColour(0xFF000000u | (static_cast<std::uint32_t>(r & 255) << 16) |
                              (static_cast<std::uint32_t>(g & 255) << 8) | static_cast<std::uint32_t>(b & 255));
}
int Wait(S item, D seconds, B thumbnail) { return WaitCommand(item, seconds, thumbnail); }
void StrictWait(D time, B clickable) { StrictWaitCommand(time, clickable); }

// A refused name, a failed read and a stored 0 all answer 0; the script cannot tell them apart.
int GetRegistry(S name) {
  std::int32_t value = 0;
  if (!ScriptMayUseRegistryValue(name)) return 0;
  if (!ReadRegistryValue("Main", name, &value, 4)) return 0;
  return value;
}
void SetRegistry(S name, int value) {
  if (!ScriptMayUseRegistryValue(name)) return;
  // Stored as the 4 bytes GetRegistry reads back, so a negative number keeps its sign: -1 is
  // written as 0xFFFFFFFF and read as -1.
  const std::int32_t v = value;
  WriteRegistryValue("Main", name, REG_DWORD, &v, 4);
}

int Random(int a, int b) { return ScriptRandom(a, b); }
// The limits are narrowed to float before the draw, so digits beyond float precision in a script's
// limits are lost.
D FRandom(D a, D b) { return ScriptFRandom(static_cast<float>(a), static_cast<float>(b)); }
// The Body suffix keeps the wrapper apart from the function it calls: a second ClearLot in this
// namespace would make the call ambiguous. TotalLotBody and SnapshotForSaveBody are named so for
// the same reason.
void ClearLotBody() { ClearLot(); }
void SetLot(int id, int weight) { AddLot(id, weight); }
int TotalLotBody() {
  // The total is 64 bits wide and the script's result an int, so it stops at the int limits
  // instead of wrapping to a wrong sign.
  return static_cast<int>(std::clamp<std::int64_t>(TotalLot(), INT32_MIN, INT32_MAX));
}
int GetLot() { return DrawLot(); }
void Save(S title, S place, B autoSave) { save::SavePointCommand(title, place, autoSave); }
void RequestSnapshotForSave(B force) { RequestSaveSnapshot(force); }
void SnapshotForSaveBody(B now) { SnapshotForSave(now); }

// Ties each script name to its wrapper. The wrapper is a template argument, so its parameter and
// return types are part of the binding: changing a signature here changes what scripts must pass.
constexpr ScriptApiEntry kScenarioCommandApiEntries[] = {
    Function<"_text", &Text>(),
    Function<"_font", &Font>(),
    Function<"_frame", &Frame>(),
    Function<"_name", &Name>(),
    Function<"_page", &Page>(),
    Function<"_setbgcolor", &SetBgColor>(),
    Function<"_wait", &Wait>(),
    Function<"_strict_wait", &StrictWait>(),
    Function<"_getregistry", &GetRegistry>(),
    Function<"_setregistry", &SetRegistry>(),
    Function<"_random", &Random>(),
    Function<"_frandom", &FRandom>(),
    Function<"_clearlot", &ClearLotBody>(),
    Function<"_setlot", &SetLot>(),
    Function<"_totallot", &TotalLotBody>(),
    Function<"_getlot", &GetLot>(),
    Function<"_save", &Save>(),
    Function<"_request_snapshot_for_save", &RequestSnapshotForSave>(),
    Function<"_snapshot_for_save", &SnapshotForSaveBody>(),
};

}  // namespace

// The table is a constant with static storage, so the list handed out stays valid for the whole
// run.
ScriptApiList ScenarioCommandBodies() { return kScenarioCommandApiEntries; }
