#include "dungeon/dun_main.h"

#include <memory>

#include "core/log.h"
#include "core/settings.h"
#include "dungeon/dun_field.h"
#include "dungeon/dun_map_layer.h"
#include "dungeon/dun_unit.h"
#include "dungeon/map/map_definition.h"
#include "dungeon/town/menu_window.h"
#include "field/field_render_state.h"
#include "field/render_passes.h"
#include "framework/effect/effect.h"
#include "gamedata/gamedata_access.h"
#include "graphics/d3d_application.h"
#include "platform/video/cursor.h"
#include "script/script_vars.h"

CDunMain* DunMainInstance = nullptr;
bool DunDebugNoEncount = false;

namespace {
constexpr UINT kLeftButtonDown = 513;
constexpr UINT kLeftButtonUp = 514;
constexpr int kSettleFrames = 60;
}  // namespace

bool DungeonDebugAllowed() {
#ifdef VOSTREL_DEVELOPER_BUILD
  return true;
#else
  return g_Settings.DeveloperOverlay != 0;
#endif
}

void ReleaseDungeonUnits() {
  while (!DunUnitList.empty()) delete DunUnitList.front();
}

CDunMain::CDunMain() : CProcess("Dungeon") {}

CDunMain::~CDunMain() {
  ReleaseDungeonUnits();
  CBaseField::Release(field);
  field = nullptr;
  ResetEffects();
  ReleaseAllMenuWindows();
  if (DunMainInstance == this) DunMainInstance = nullptr;
  ReleaseCapture();
}

int CDunMain::Draw() {
  if (!field || GetFieldRenderState().maps.empty()) return 0;
  // Under a script or a menu the floor map is not shown; a pending menu request keeps it.
  const bool mapShown = DunMapShown;
  if (!IsTopProcess("Dungeon") && !menuPending) DunMapShown = false;
  field->Draw(nullptr);
  DunMapShown = mapShown;
  if (g_d3dApp) {
    fieldView = g_d3dApp->view;
    fieldProjection = g_d3dApp->projection;
    fieldViewport = g_d3dApp->viewport;
    fieldViewKnown = true;
  }
  return 1;
}

bool CDunMain::DrawClearsScreen() const {
  return field && !GetFieldRenderState().maps.empty() && FieldBackgroundClearsScene(CurrentFieldInfo());
}

LRESULT CDunMain::OnWindowMessage(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == kLeftButtonDown) SetCapture(window);
  if (message == kLeftButtonUp) ReleaseCapture();
  return 1;
}

bool LoadDungeon(const char* name, std::int32_t point, bool restore) {
  // The definition is read and checked whole before the running dungeon is touched: a missing
  // or broken definition, or a point that no cell carries, leaves it as it was.
  auto definition = std::make_unique<MapDefinition>();
  if (!ReadMapDefinition(name, point, definition.get())) return false;
  ReleaseDungeon();
  if (!ReloadMapTables()) return false;
  DunMainInstance = new CDunMain;
  if (!definition->BuildFloor(point) || !DunMainInstance->EnterFloor(point, restore)) {
    ReleaseDungeon();
    return false;
  }
  BringProcessToTopByName("Script");
  // The camera, tweens and models settle for a second before the floor is first shown.
  for (int i = 0; i < kSettleFrames && DunMainInstance; ++i) DunMainInstance->Update(1.0 / 60.0);
  return DunMainInstance != nullptr;
}

void BeginDungeon() {
  CDunMain* d = DunMainInstance;
  if (!d) return;
  BringProcessToTop(d);
  d->active = d->visible = true;
  d->result = 0;
  for (std::int32_t& p : d->params) p = 0;
  d->encountRatio = gamedata::GetEncountRatio();
  SetScriptVar("Result", 0);
}

void ReleaseDungeon() {
  delete DunMainInstance;
  DunMainInstance = nullptr;
}

void SetDungeonEnable(bool enable) {
  if (!DunMainInstance) return;
  DunMainInstance->active = DunMainInstance->visible = enable;
}
