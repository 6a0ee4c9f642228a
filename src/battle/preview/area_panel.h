// The flat panel that shows a skill's area: a square frame, one frame picture per cell of
// the area (the origin tinted red), direction arrows for moving skills, and a caption
// naming the reach. The town's skill menus and the battle's skill lists both show it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/grid/grid_types.h"
#include "framework/shape/image.h"
#include "menu2/font_cache.h"
#include "menu2/frame_appearance.h"

namespace velmora::battle {

// Caption values: no caption, "self" and "allies"; values from 0 show the reach + 1.
constexpr std::int32_t caption_none = INT32_MIN;
constexpr std::int32_t caption_self = INT32_MIN + 1;
constexpr std::int32_t caption_allies = INT32_MIN + 2;

class area_panel_t {
 public:
  // Builds the panel around (0, 0) for a size S in pixels; `quality` is the texture
  // quality of the frame and arrow pictures.
  area_panel_t(std::int32_t size, std::int32_t caption_value, cell_list_t cells, grid_t direction,
               std::int32_t quality);
  area_panel_t(const area_panel_t&) = delete;
  area_panel_t& operator=(const area_panel_t&) = delete;

  void move_by(float dx, float dy);
  void draw();

  float slide_distance = 0;
  std::unique_ptr<menu2::CStandardFrameAppearance> frame;
  D3DXVECTOR2 frame_position{0, 0};
  std::vector<shape::image_t> images;
  menu2::FontPtr font;
  std::string caption;
  D3DXVECTOR2 caption_position{0, 0};
  // The cell size and offsets the layout chose (tests).
  std::int32_t cell_pixels = 0, offset_x = 0, offset_y = 0;
};

}  // namespace velmora::battle
