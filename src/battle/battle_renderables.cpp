#include "battle/battle_renderables.h"

#include <cmath>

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
  if (!std::isnan(row->angle1)) camera.yaw = row->angle1 * kDegree;
  if (!std::isnan(row->angle2)) camera.pitch = row->angle2 * kDegree;
  if (!std::isnan(row->distance) && row->distance > 0) camera.distance = row->distance;
  return true;
}

}  // namespace velmora::battle
