// The picture commands of the script API that the scenario answers so far: whether a file,
// a loaded texture or a scenario item exists.
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "graphics/d3d_texture.h"
#include "scenario/picture_queries.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_script_api.h"
#include "script/script_binding.h"

bool IsScenarioThingPresent(const char* name, int kind) {
  if (!name) return false;
  switch (kind) {
    case 1: {
      // Scripts ask about the game's own files only.
      if (!*name || !IsSafeResourceName(name)) {
        LogPrint("_is_exist: \"%.260s\" is not a name inside the game's folders", name);
        return false;
      }
      FileInfo info{};
      bool inArchive = false;
      return LocateFile(name, &info, &inArchive);
    }
    case 2:
      return D3D_FindTexture(name, 0, static_cast<D3DFORMAT>(0), 1) != nullptr;
    case 3:
    case 4:
      return ScenarioItemExists(name, kind == 4);
    default:
      return false;
  }
}

namespace {

bool IsExist(const char* name, int kind) { return IsScenarioThingPresent(name, kind); }

constexpr ScriptApiEntry kEntries[] = {
    Function<"_is_exist", &IsExist>(),
};

}  // namespace

ScriptApiList ScenarioPictureBodies() { return kEntries; }
