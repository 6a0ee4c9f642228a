/*
 * Loads a battle field and draws it as a background model that follows the camera, with rows of
 * ground copies along X. load picks the field's row, loads the map with the row's camera values,
 * then builds the copies around index 0. Each frame, render_scene moves the copies when the camera
 * target has reached another tile, and setup_view turns the camera in force, with any quake, into
 * the view and projection. The members base, centre_index and last_target tie these steps
 * together: they record where the copies stand and whether they must be placed again.
 */
#include "battle/battle_renderables.h"

#include <cfloat>
#include <cmath>

#include "core/files/resource_path.h"
#include "core/view.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/material_extend.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/shared_records.h"
#include "framework/renderer/ground_strip.h"
#include "framework/renderer/picking.h"
#include "gamedata/bt_tables.h"

namespace velmora::battle {

namespace {

constexpr float kDegree = 0.017453292f;

// A field map loaded from the model of resource kind 26 with its material extension file;
// null when it cannot be loaded.
CFieldMap* load_ground_copy(const std::string& path) {
  // An empty path is how model_path reports that there is no resource, so it ends here as no copy.
  if (path.empty()) return nullptr;
  CXFileExtend* extend = LoadXFileExtend(path.c_str());
  auto* copy = new CFieldMap;
  CModel* model = copy->LoadFromFile(path.c_str(), extend, nullptr, nullptr, false);
  // The extension is needed just for the load and is deleted whether or not that succeeded. A copy
  // that is returned belongs to the caller, who must give it to ReleaseFieldMap.
  delete extend;
  if (!model) {
    ReleaseFieldMap(copy);
    return nullptr;
  }
  return copy;
}

std::string model_path(const char* name) {
  const char* path = GetResourcePath(26, name);
  return path ? path : "";
}

}  // namespace

// Accepts a relative name that leaves room for a terminator in field_row_t::name and has no colon,
// control character or ".." part.
bool is_safe_data_name(const std::string& name) {
  if (name.empty() || name.size() >= sizeof(field_row_t::name)) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.find(':') != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  // ".." as a whole path part, whichever separator surrounds it.
  std::size_t start = 0;
  // Walks the parts between separators: "a/../b" gives "a", "..", "b" and is refused, while "a..b"
  // is one part and passes.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

renderables_t::renderables_t(debug_t* debug, bool map_test) : field::renderables_t(debug, false), map_test(map_test) {
  D3DXMatrixIdentity(&background_matrix);
}

renderables_t::~renderables_t() { release_strips(); }

// Frees the extra strip and the ground strip and leaves both empty, so it can run again, as it
// does on each load and in the destructor.
void renderables_t::release_strips() {
  if (second)
    for (CFieldMap* copy : *second) ReleaseFieldMap(copy);
  second.reset();
  for (CFieldMap* copy : ground) ReleaseFieldMap(copy);
  ground.clear();
}

const char* renderables_t::model_file_name(const char* path, std::string& out) {
  // A background named by the field's row replaces the model the map would use; load therefore
  // sets background before it calls load_map.
  if (!background.empty()) {
    out = model_path(background.c_str());
    return out.c_str();
  }
  return field::renderables_t::model_file_name(path, out);
}

bool renderables_t::load(const std::string& name) {
  if (!is_safe_data_name(name)) return false;
  const field_row_t* row = find_field_row(name.c_str());
  if (!row) row = find_default_field_row();
  if (!row) return false;
  // A copy, so the rest of the load and the stored field do not depend on the table row.
  const field_row_t chosen = *row;
  // strnlen stops at the array's end, since a name that fills it has no terminator.
  background.assign(chosen.mesh, strnlen(chosen.mesh, sizeof chosen.mesh));
  // The view set-up inside the load applies the new map's settings as they were read; the
  // camera in force of an earlier field must not be written over them.
  loaded = false;
  loading_ = true;
  const bool map_loaded = load_map(name.c_str(), [&chosen](SFieldMapInfo& s) {
    // NaN marks a value the row does not give; the map's own setting then stays. Angles in the row
    // are in degrees and are stored in radians.
    if (!std::isnan(chosen.angle1)) s.camera.yaw = chosen.angle1 * kDegree;
    if (!std::isnan(chosen.angle2)) s.camera.pitch = chosen.angle2 * kDegree;
    if (!std::isnan(chosen.distance)) s.camera.distance = chosen.distance;
  });
  loading_ = false;
  if (!map_loaded) return false;
  field = chosen;
  map_name = name;
  loaded = true;
  const SFieldCamera& c = settings.camera;
  // Taken after the load, so the stored camera already contains the row's values; the camera in
  // force starts equal to it.
  stored_camera = {c.targetX, c.targetY, c.targetZ, c.yaw, c.pitch, c.distance};
  camera = stored_camera;
  reference_fog_start = fog_start = settings.fogStart;
  reference_fog_end = fog_end = settings.fogEnd;

  tile_z = chosen.z;
  if (!background.empty()) {
    D3DXMatrixIdentity(&background_matrix);
  } else {
    // No background model: the map's own model is there only for its settings.
    D3DXMatrixScaling(&background_matrix, 0, 0, 0);
    if (map && map->model) map->model->SetMatrix(background_matrix);
  }
  if (!std::isnan(chosen.rotation_x)) {
    D3DXMATRIX turn;
    D3DXMatrixRotationX(&turn, chosen.rotation_x * kDegree);
    // With row vectors the right-hand matrix acts last: the model is turned about X first and then
    // moved along the unturned Z axis.
    background_matrix = background_matrix * turn;
  }
  if (!std::isnan(chosen.translation_z)) {
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 0, 0, chosen.translation_z);
    background_matrix = background_matrix * move;
  }

  release_strips();
  const std::string ground_path = model_path(name.c_str());
  // Without a first copy there are no strips at all, not even the extra one, but the load still
  // succeeds.
  if (CFieldMap* first = load_ground_copy(ground_path)) {
    centre_index = 0;
    D3DXVECTOR3 minimum(0, 0, 0), maximum(0, 0, 0);
    if (first->model) first->model->GetBoundingBox(&minimum, &maximum);
    model_bounds[0] = minimum.x, model_bounds[1] = minimum.z, model_bounds[2] = maximum.x, model_bounds[3] = maximum.z;
    const float width = maximum.x - minimum.x;
    tile_offsets[0] = 0;
    // The sum of the bounds brings a shape reflected at x = 0 back onto its own span: -2..10
    // becomes -10..2, and adding 8 gives -2..10 again.
    tile_offsets[1] = std::isnan(chosen.mirror_offset) ? minimum.x + maximum.x : chosen.mirror_offset;
    // FLT_MIN keeps a width taken from the model above zero even when its bounds are flat; a
    // spacing from the row is used as it is.
    tile_width = std::isnan(chosen.spacing) ? std::max(std::fabs(width), FLT_MIN) : chosen.spacing;
    mirror = (chosen.flags & 1) != 0;
    const std::int32_t count = renderer::ground_copy_count(chosen.copies);
    ground.push_back(first);
    // Starts at 1 because the first copy is already in the list. Copies that fail to load are left
    // out, so the list can be shorter than count.
    for (std::int32_t i = 1; i < count; ++i)
      if (CFieldMap* copy = load_ground_copy(ground_path)) ground.push_back(copy);
    // Centres the row on index 0: 5 copies get -2 to 2, 4 copies get -2 to 1.
    for (std::size_t i = 0; i < ground.size(); ++i)
      place_tile(ground[i], true, static_cast<std::int32_t>(i) - count / 2);
    if (chosen.extra_mesh[0]) {
      const std::string extra(chosen.extra_mesh, strnlen(chosen.extra_mesh, sizeof chosen.extra_mesh));
      const std::string extra_path = model_path(extra.c_str());
      second = std::make_unique<std::vector<CFieldMap*>>();
      for (std::int32_t i = 0; i < count; ++i)
        if (CFieldMap* copy = load_ground_copy(extra_path)) second->push_back(copy);
      for (std::size_t i = 0; i < second->size(); ++i)
        place_tile((*second)[i], false, static_cast<std::int32_t>(i) - count / 2);
    }
  }
  // The next frame places the strips.
  last_target = D3DXVECTOR3(camera.target_x + 1, camera.target_y, camera.target_z);
  return true;
}

// Places one copy at its tile index. The index decides, with the mirror flag and the kind of
// strip, whether the copy is mirrored, and that in turn selects which of the two offsets is used.
void renderables_t::place_tile(CFieldMap* copy, bool ground_strip, std::int32_t index) {
  if (!copy || !copy->model) return;
  const bool mirrored = renderer::ground_copy_mirrored(index, mirror, ground_strip);
  copy->model->SetMirrored(mirrored);
  copy->model->SetMatrix(
      renderer::ground_tile_matrix(index, mirrored, tile_width, tile_offsets[mirrored ? 1 : 0], base, tile_z));
}

void renderables_t::shift_scenery(float dx) {
  const float shifted = base + dx;
  // Compares the sum and not dx, so a step too small to change the float also counts as no move.
  if (shifted == base) return;
  base = shifted;
  // Both values are needed to get past the two early returns in place_strips, which would
  // otherwise leave the copies at the old base.
  centre_index = kNoCentre;
  last_target.x = FLT_MAX;
}

void renderables_t::place_strips() {
  const D3DXVECTOR3 target(camera.target_x, camera.target_y, camera.target_z);
  if (target == last_target) return;
  last_target = target;
  // Most camera moves stay within one tile and stop at the next test; the copies move when the
  // target's tile changes.
  const std::int32_t index = renderer::ground_centre_index(target.x, base, tile_width);
  if (index == centre_index) return;  // the copies stand where the load or the last move put them
  centre_index = index;
  const std::int32_t count = renderer::ground_copy_count(field.copies);
  // The same centring as in load, now around the camera's tile: index 3 with 5 copies gives 1 to
  // 5.
  for (std::size_t i = 0; i < ground.size(); ++i)
    place_tile(ground[i], true, index - count / 2 + static_cast<std::int32_t>(i));
  if (second)
    for (std::size_t i = 0; i < second->size(); ++i)
      place_tile((*second)[i], false, index - count / 2 + static_cast<std::int32_t>(i));
}

void renderables_t::setup_view() {
  // The camera as drawn this frame: the camera in force moved by the live quakes.
  camera_setting_t shown = camera;
  // The quake moves a local copy of the target. The camera in force stays as it was, so
  // displacements do not add up from frame to frame.
  if (!camera_modifiers.idle() || camera_modifiers.pending_size() != 0) {
    const D3DXVECTOR3 moved = camera_modifiers.displaced(D3DXVECTOR3(camera.target_x, camera.target_y, camera.target_z));
    shown.target_x = moved.x, shown.target_y = moved.y, shown.target_z = moved.z;
  }
  // Tested before loaded: during a load the base class must see the settings as just read, not the
  // previous camera. With neither flag set, the base set-up is skipped and just the transforms
  // below are written.
  if (loading_) {
    field::renderables_t::setup_view();
  } else if (loaded) {
    // The base set-up works from settings, so the shown camera and the current fog are copied
    // there first.
    SFieldCamera& c = settings.camera;
    c.targetX = shown.target_x, c.targetY = shown.target_y, c.targetZ = shown.target_z;
    c.yaw = shown.yaw, c.pitch = shown.pitch, c.distance = shown.distance;
    settings.fogStart = fog_start;
    settings.fogEnd = fog_end;
    field::renderables_t::setup_view();
  }
  // The scene is seen from the camera in force through the framework's default field of
  // view, so the picture, the grid picking and the projection of cells agree.
  const renderer::orbit_camera_t orbit{shown.target_x, shown.target_y, shown.target_z,
                                       shown.yaw,      shown.pitch,    shown.distance};
  const D3DXVECTOR3 eye = renderer::eye_position(orbit), at(shown.target_x, shown.target_y, shown.target_z),
                    up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // Written after the base set-up, so this view and the projection below replace any it wrote.
  graphic::write_transform(D3DTS_VIEW, view);
  const RECT& r = CurrentView().rect;
  // A rectangle without height would divide by zero, so it gets an aspect of 1.
  const float aspect = r.bottom > r.top ? static_cast<float>(r.right - r.left) / static_cast<float>(r.bottom - r.top)
                                        : 1.0f;
  const _FLDPERS perspective{D3DX_PI / 4, aspect, 1.0f, 2000.0f};
  graphic::write_transform(D3DTS_PROJECTION, graphic::projection_matrix(perspective));
}

void renderables_t::render_scene() {
  // Must run before the base class draws, so that the copies already stand at this frame's tiles.
  place_strips();
  if (map && map->model) {
    D3DXMATRIX follow;
    D3DXMatrixTranslation(&follow, camera.target_x, camera.target_y, camera.target_z);
    // The background's own turn and shift come first, then the move to the camera target, so it
    // keeps its place relative to the target. It follows the camera without the quake, so a quake
    // shows as movement against it.
    map->model->SetMatrix(background_matrix * follow);
  }
  field::renderables_t::render_scene();
}

}  // namespace velmora::battle
