#include "battle/battle_pictures.h"

#include <algorithm>
#include <cstring>

#include "battle/grid/grid_layers.h"
#include "core/files/resource_path.h"
#include "framework/graphic/file_texture.h"
#include "gamedata/bt_tables.h"

namespace velmora::battle {

std::vector<std::string> battle_picture_names() {
  std::vector<std::string> names;
  const auto add = [&](std::string name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  };
  // The units' shadow is drawn from the first frame.
  add("shadow");
  // The frames, icons and figures of the status, command, log and comment screens: every
  // picture file the image table names.
  for (const image_row_t& row : image_rows()) add(std::string(row.file, strnlen(row.file, sizeof row.file)));
  // The grid's cell layers, target frames and arrows, as the grid loads them.
  for (const char* layer : grid_layer_texture) add(GetResourcePath(22, layer));
  return names;
}

int request_battle_pictures() {
  int queued = 0;
  for (const std::string& name : battle_picture_names())
    if (graphic::request_file_texture(name.c_str())) ++queued;
  return queued;
}

}  // namespace velmora::battle
