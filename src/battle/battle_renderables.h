// The battle scene: the field scene of the battle's field map (its settings, environment
// file and passes), the strip of repeated ground models along X that follows the camera, the
// stored battle camera and the camera in force, the fog the fog lifter moves, and the
// drawables of the battle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/camera/camera_modifier.h"
#include "battle/grid/grid_manager.h"
#include "field/field_renderables.h"
#include "gamedata/bt_rows.h"

class CFieldMap;

namespace velmora::battle {

// A map name that resolves inside the data folder: not empty, no absolute path, no drive,
// no ".." part, no control characters.
bool is_safe_data_name(const std::string& name);

class renderables_t : public field::renderables_t {
 public:
  renderables_t(debug_t* debug, bool map_test);
  ~renderables_t() override;

  // Loads the named battle field: its btField row (the default row when it has none), the
  // field map with the row's camera angles and distance, and the ground strips. False
  // (nothing loaded) when the name is unsafe or the field map cannot be loaded.
  bool load(const std::string& name);
  // The field's lights and fog with the camera in force, through the battle's perspective.
  void setup_view() override;
  // Places the strips around the camera and carries the background with it; then the map.
  void render_scene() override;
  // The row's background model when it names one, else the map's own path.
  const char* model_file_name(const char* path, std::string& out) override;
  // Moves the strip's origin on by dx (the escape's run-off); when it moved, the next frame
  // places the copies anew.
  void shift_scenery(float dx);

  bool map_test;
  // Drawables of the scene pass (the field scene draws them with the map).
  enumeratable::enumeratables_t<drawer::drawable_t> scene_drawables;
  bool loaded = false;
  std::string map_name;
  field_row_t field{};
  // The stored battle camera, as the map's settings and row give it: every framing of the
  // battle starts from it. The camera in force starts equal and is what the camera movers
  // change.
  camera_setting_t stored_camera{0, 0, 0, 0, 0.5f, 40.0f};
  camera_setting_t camera = stored_camera;
  // What shakes the drawn camera (screen quakes) without moving the camera in force.
  camera_modifiers_t camera_modifiers;
  // The field's fog: the live start and end the fog lifter writes, and the loaded ones it
  // reads back.
  float fog_start = 0, fog_end = 0;
  float reference_fog_start = 0, reference_fog_end = 0;

  // The ground strips.
  std::string background;  // the row's model name, empty when it names none
  std::vector<CFieldMap*> ground;
  std::unique_ptr<std::vector<CFieldMap*>> second;
  bool mirror = false;
  float tile_width = 1.17549435e-38f;  // no division by zero before a map is loaded
  float tile_offsets[2] = {0, 0};      // a normal copy's and a mirrored copy's X offset
  float tile_z = 0;
  float base = 0;
  static constexpr std::int32_t kNoCentre = INT32_MIN;
  std::int32_t centre_index = 0;  // kNoCentre: not placed yet
  float model_bounds[4] = {0, 0, 0, 0};  // minimum X, minimum Z, maximum X, maximum Z
  D3DXMATRIX background_matrix;
  D3DXVECTOR3 last_target{0, 0, 0};  // an x of the largest float: not seen yet

 private:
  bool loading_ = false;  // inside load's map load
  void place_tile(CFieldMap* copy, bool ground_strip, std::int32_t index);
  void place_strips();
  void release_strips();
};

}  // namespace velmora::battle
