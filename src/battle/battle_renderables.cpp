#include "battle/battle_renderables.h"

#include <cmath>

#include "core/view.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/shared_records.h"
#include "framework/renderer/picking.h"
#include "gamedata/bt_tables.h"

namespace velmora::battle {

bool is_safe_data_name(const std::string& name) {
  if (name.empty() || name.size() >= sizeof(field_row_t::name)) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.find(':') != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  // ".." as a whole path part, whichever separator surrounds it.
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool renderables_t::load(const std::string& name) {
  if (!is_safe_data_name(name)) return false;
  const field_row_t* row = find_field_row(name.c_str());
  if (!row) return false;
  field = *row;
  map_name = name;
  loaded = true;
  constexpr float kDegree = 3.14159265358979f / 180.0f;
  if (!std::isnan(row->angle1)) stored_camera.yaw = row->angle1 * kDegree;
  if (!std::isnan(row->angle2)) stored_camera.pitch = row->angle2 * kDegree;
  if (!std::isnan(row->distance) && row->distance > 0) stored_camera.distance = row->distance;
  camera = stored_camera;
  return true;
}

void renderables_t::setup_view() {
  // The scene is seen from the camera in force through the framework's default field of
  // view, so the picture, the grid picking and the projection of cells agree.
  const renderer::orbit_camera_t orbit{camera.target_x, camera.target_y, camera.target_z,
                                       camera.yaw,      camera.pitch,    camera.distance};
  const D3DXVECTOR3 eye = renderer::eye_position(orbit), at(camera.target_x, camera.target_y, camera.target_z),
                    up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  graphic::write_transform(D3DTS_VIEW, view);
  const RECT& r = CurrentView().rect;
  const float aspect = r.bottom > r.top ? static_cast<float>(r.right - r.left) / static_cast<float>(r.bottom - r.top)
                                        : 1.0f;
  const _FLDPERS perspective{D3DX_PI / 4, aspect, 1.0f, 2000.0f};
  graphic::write_transform(D3DTS_PROJECTION, graphic::projection_matrix(perspective));
}

}  // namespace velmora::battle
