// The picture commands of the script API: layers, transitions, wipes, stands, faces,
// captures, sprites, item names and priorities, difference pictures, curtains, the gallery
// mark, and whether a file, a loaded texture or a scenario item exists.
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "graphics/d3d_texture.h"
#include "scenario/picture_commands.h"
#include "scenario/picture_queries.h"
#include "scenario/scenario_items.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_script_api.h"
#include "script/script_binding.h"

// Answers for a name in one of several places, chosen by kind: 1 is a file, 2 a loaded texture, 3
// and 4 a scenario item. A null name or an unknown kind gives false, so a script gets an answer
// rather than an error.
bool IsScenarioThingPresent(const char* name, int kind) {
  if (!name) return false;
  switch (kind) {
    case 1: {
      // Scripts ask about the game's own files only.
      if (!*name || !IsSafeResourceName(name)) {
        // The precision limits how much of a script's name goes into the log, however long it is.
        LogPrint("_is_exist: \"%.260s\" is not a name inside the game's folders", name);
        return false;
      }
      FileInfo info{};
      // LocateFile fills in the details and whether the file lies in an archive; the answer here
      // depends on neither, just on whether it was found.
      bool inArchive = false;
      return LocateFile(name, &info, &inArchive);
    }
    case 2:
      return D3D_FindTexture(name, 0, static_cast<D3DFORMAT>(0), 1) != nullptr;
    case 3:
    // Both kinds ask the same question; kind 4 switches on the second argument of
    // ScenarioItemExists.
    case 4:
      return ScenarioItemExists(name, kind == 4);
    default:
      return false;
  }
}

namespace {

using S = const char*;
using D = double;

// These thin functions give each command one plain signature for the binding table and pass their
// arguments on unchanged. Defaults, limits and null names are dealt with in the command bodies, so
// a new rule belongs there.
bool IsExist(S name, int kind) { return IsScenarioThingPresent(name, kind); }
void Layer(S file, S name, int a, int r, int g, int b, int priority, D w, D h) {
  LayerCommand(file, name, a, r, g, b, priority, w, h);
}
void Effect(int kind, D x, D y, int a, int r, int g, int b, S name, D seconds, int curve) {
  EffectCommand(kind, x, y, a, r, g, b, name, seconds, curve);
}
void Patch(S file, S layer, int x, int y) { PatchCommand(file, layer, x, y); }
void Sprite(S file, S name, D x, D y, S animation, bool loop) { SpriteCommand(file, name, x, y, animation, loop); }
void Rename(S oldName, S newName) { RenameCommand(oldName, newName); }
void Trans(S item, S rule, D seconds) { TransCommand(item, rule, seconds); }
void Stand(S name, int position, D seconds, int curve) { StandCommand(name, position, seconds, curve); }
void Capture(S name, S source, int priority, D scale, D interval) {
  CaptureCommand(name, source, priority, scale, interval);
}
void Clear(S name) { ClearCommand(name); }
void Priority(S name, int priority) { PriorityCommand(name, priority); }
void Face(S name) { FaceCommand(name); }
void Curtain(bool show, D seconds) { CurtainCommand(show, seconds); }
void SetMemory(S name) { SetMemoryCommand(name); }

// Ties each name a script calls to its function. The binding is made from the function's type, so
// changing a parameter list changes what scripts must pass, and changing a string breaks the
// scripts that use it. The table has static storage, so the list returned below can refer to it
// for the whole run.
constexpr ScriptApiEntry kEntries[] = {
    Function<"_effect", &Effect>(),   Function<"_layer", &Layer>(),       Function<"_patch", &Patch>(),
    Function<"_sprite", &Sprite>(),   Function<"_rename", &Rename>(),     Function<"_trans", &Trans>(),
    Function<"_stand", &Stand>(),     Function<"_capture", &Capture>(),   Function<"_clear", &Clear>(),
    Function<"_priority", &Priority>(), Function<"_face", &Face>(),       Function<"_curtain", &Curtain>(),
    Function<"_is_exist", &IsExist>(), Function<"_SetMemory", &SetMemory>(),
};

}  // namespace

ScriptApiList ScenarioPictureBodies() { return kEntries; }
