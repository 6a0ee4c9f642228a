// The battle scene: the stored battle camera, the drawables of the battle and the field map
// the battle stands on. Until the field-map services exist, loading a map checks that its
// name stays inside the game data and that btField has the map's row, and takes the stored
// camera (and with it the camera in force) from that row; no ground model is drawn.
#pragma once

#include <string>

#include "battle/grid/grid_manager.h"
#include "framework/renderer/renderables.h"
#include "gamedata/bt_rows.h"

namespace velmora::battle {

// A map name that resolves inside the data folder: not empty, no absolute path, no drive,
// no ".." part, no control characters.
bool is_safe_data_name(const std::string& name);

class renderables_t : public renderer::renderables_t {
 public:
  explicit renderables_t(bool map_test) : map_test(map_test) {}
  // Loads the named field map; false (nothing changed) when the name is unsafe or the map
  // is unknown.
  bool load(const std::string& name);
  // The device's view from the camera in force and the default perspective.
  void setup_view() override;

  bool map_test;
  // Drawables of the scene pass (the field scene draws them with the map).
  enumeratable::enumeratables_t<drawer::drawable_t> scene_drawables;
  bool loaded = false;
  std::string map_name;
  field_row_t field{};
  // The stored battle camera, as the map's row gives it: every framing of the battle starts
  // from it. The camera in force starts equal and is what the camera movers change.
  camera_setting_t stored_camera{0, 0, 0, 0, 0.5f, 40.0f};
  camera_setting_t camera = stored_camera;
  // The field's fog: the live start and end the fog lifter writes, and the loaded ones it
  // reads back.
  float fog_start = 0, fog_end = 0;
  float reference_fog_start = 0, reference_fog_end = 0;
};

}  // namespace velmora::battle
