// What the battle grid draws on the ground: textured cell quads in five mesh layers (the
// side shading in two layers, highlighted cells, target frames, direction arrows) and
// the area highlights that frame an action's cells. Cell states fade their colour towards
// a target; every mesh is a triangle list of 24-byte vertices, six per quad.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/grid/grid_types.h"
#include "framework/graphic/file_texture.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {

struct grid_vertex_t {
  float x, y, z;
  std::uint32_t colour;
  float u, v;
};
static_assert(sizeof(grid_vertex_t) == 24);
constexpr DWORD grid_vertex_fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Red, green, blue, alpha in 0..1.
struct grid_colour_t {
  double r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const grid_colour_t&, const grid_colour_t&) = default;
};
// 255 at 1 or above, 0 at 0 or below, else the integer part of c x 255 + 0.5; alpha on top.
std::uint32_t to_argb(const grid_colour_t& c);

// Moves `current` towards `target` on a straight line in colour space: the largest
// component difference moves by `step`, the others in proportion; no overshoot.
grid_colour_t fade_towards(const grid_colour_t& current, const grid_colour_t& target, double step);

struct cell_state_t {
  grid_colour_t target;
  grid_colour_t current;
  // The first of the cell's six vertices in its layer's list; npos before a rebuild.
  std::size_t first_vertex = npos;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

struct grid_layer_t {
  std::int32_t revision = 1;
  std::shared_ptr<graphic::file_texture_t> texture;
  bool texture_tried = false;  // a picture that failed is not asked for again
  std::vector<grid_vertex_t> vertices;
  // Loads the layer's picture once.
  void ensure_texture(const char* name);
};

struct cell_layer_t : grid_layer_t {
  std::map<grid_t, cell_state_t> states;  // row, then column
};

struct arrow_layer_t : grid_layer_t {
  bool long_arrow = false;
  const char* texture_name = nullptr;  // the picture the layer last loaded
};

struct area_mesh_t {
  std::int32_t revision = 1;
  std::shared_ptr<graphic::file_texture_t> texture;
  std::vector<grid_vertex_t> vertices;
  std::weak_ptr<void> holder;
  std::uint32_t base_colour = 0xFFFFFFFFu;
  double level = 1.0;
};

// The six corners of a cell quad, at height 0.025, with the cell size (w, d) of its side:
// a box stretches the -x and -z corners over (x1 - x0) widths and (y1 - y0) depths; the
// matrix (when given) turns the corners before `centre` (x and z) is added.
void add_cell_quad(std::vector<grid_vertex_t>& out, const D3DXVECTOR3& centre, float w, float d,
                   const box_t* box, const D3DXMATRIX* matrix, std::uint32_t colour);

// The picture names of the layers.
extern const char* const grid_layer_texture[5];
constexpr const char* arrow_texture = "battle\\arrow";
constexpr const char* long_arrow_texture = "battle\\arrow2";
constexpr const char* frame_texture = "battle\\waku02";

// The layer texture of a name, loaded with the texture quality switched to 2 when the
// high-quality option is on, else 1; a picture that cannot be loaded is logged once and
// the layer draws untextured.
std::shared_ptr<graphic::file_texture_t> load_layer_texture(const char* name);

// Draws a mesh as a triangle list with its texture on stage 0 (none when it failed).
void draw_mesh(const std::vector<grid_vertex_t>& vertices, graphic::file_texture_t* texture);

}  // namespace velmora::battle
