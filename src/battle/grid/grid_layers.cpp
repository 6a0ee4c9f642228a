/*
 * Turns cell colours and positions into vertices in system memory and hands them to the device. A
 * colour is held as four doubles, stepped by fade_towards and packed by to_argb into the form
 * add_cell_quad writes to its vertices. draw_mesh submits a whole list in one call, with a picture
 * that load_layer_texture obtained.
 */
#include "battle/grid/grid_layers.h"

#include <algorithm>
#include <cmath>

#include "core/files/resource_path.h"
#include "core/log_stream.h"
#include "core/settings.h"
#include "framework/graphic/device_access.h"
#include "graphics/d3d_texture.h"

namespace velmora::battle {

const char* const grid_layer_texture[5] = {"battle\\bt_grid_12", "battle\\bt_grid_11", "battle\\bt_grid_11",
                                           "battle\\waku02", "battle\\arrow"};

namespace {

std::uint32_t channel(double c) {
  if (c >= 1.0) return 255;
  if (c <= 0.0) return 0;
  return static_cast<std::uint32_t>(c * 255.0 + 0.5);
}

}  // namespace

std::uint32_t to_argb(const grid_colour_t& c) {
  return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

grid_colour_t fade_towards(const grid_colour_t& current, const grid_colour_t& target, double step) {
  const double d[4] = {target.r - current.r, target.g - current.g, target.b - current.b, target.a - current.a};
  double largest = 0.0;
  for (double v : d) largest = std::max(largest, std::fabs(v));
  // A difference within one step lands exactly on the target, so a fade ends. The second test
  // keeps zero out of the division when step is negative. From (0, 0, 0, 0) to (1, 0.5, 0, 0) with
  // step 0.25 the result is (0.25, 0.125, 0, 0).
  if (largest <= step || !(largest > 0.0)) return target;
  const double f = step / largest;
  return {current.r + d[0] * f, current.g + d[1] * f, current.b + d[2] * f, current.a + d[3] * f};
}

void add_cell_quad(std::vector<grid_vertex_t>& out, const D3DXVECTOR3& centre, float w, float d, const box_t* box,
                   const D3DXMATRIX* matrix, std::uint32_t colour) {
  const float hw = w / 2.0f, hd = d / 2.0f;
  float x0 = -hw, z0 = -hd;
  // The +x and +z edges stay on the cell itself: with w 7.5 and box columns 1 to 3, x runs from
  // -18.75 to 3.75, three cells wide.
  if (box) {
    x0 -= static_cast<float>(box->x1 - box->x0) * w;
    z0 -= static_cast<float>(box->y1 - box->y0) * d;
  }
  struct corner_t {
    float x, z, u, v;
  };
  const corner_t corners[6] = {{x0, z0, 1, 1}, {hw, z0, 0, 1}, {hw, hd, 0, 0},
                               {hw, hd, 0, 0}, {x0, hd, 1, 0}, {x0, z0, 1, 1}};
  for (const corner_t& c : corners) {
    D3DXVECTOR3 p(c.x, 0.025f, c.z);
    if (matrix) D3DXVec3TransformCoord(&p, &p, matrix);
    out.push_back({p.x + centre.x, p.y, p.z + centre.z, colour, c.u, c.v});
  }
}

std::shared_ptr<graphic::file_texture_t> load_layer_texture(const char* name) {
  // This global has to hold during both the fetch and the load, so it is restored only after them.
  const UINT saved = g_textureMipLevels;
  g_textureMipLevels = g_Settings.MipMap ? 2 : 1;
  std::shared_ptr<graphic::file_texture_t> texture = graphic::get_file_texture(GetResourcePath(22, name));
  const bool loaded = texture && texture->load();
  g_textureMipLevels = saved;
  if (!loaded)
    get_logstream() << "battle\\btGrid(" << __LINE__ << "): warning: texture not loaded, drawn without it. "
                    << name << "\r" << std::endl;
  return texture;
}

void grid_layer_t::ensure_texture(const char* name) {
  if (texture_tried) return;
  texture_tried = true;
  texture = load_layer_texture(name);
}

void draw_mesh(const std::vector<grid_vertex_t>& vertices, graphic::file_texture_t* texture) {
  if (vertices.empty()) return;
  IDirect3DDevice9* d = graphic::device();
  if (!d) return;
  // Null also clears whatever an earlier draw left on stage 0. The vertex format is not set here,
  // so grid_vertex_fvf must already be active.
  IDirect3DTexture9* t = texture && texture->state() == graphic::file_texture_t::kLoaded ? texture->base_texture()
                                                                                       : nullptr;
  d->SetTexture(0, t);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                     sizeof(grid_vertex_t));
}

}  // namespace velmora::battle
