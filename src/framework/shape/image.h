// A textured quad: a picture region placed with its pivot at a position, scaled, turned,
// tinted, drawn as a pre-transformed triangle fan on pixel centres.
#pragma once

#include <memory>

#include "framework/graphic/file_texture.h"
#include "framework/shape/image_info.h"
#include "framework/shape/shape.h"

namespace velmora::shape {

struct screen_vertex_t {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};
static_assert(sizeof(screen_vertex_t) == 28);

class image_t : public flexible_t {
 public:
  image_t() : flexible_t(D3DXVECTOR2(1, 1), D3DXVECTOR2(0, 0)) {}
  // The whole texture; the pivot is the texture size times `relative_pivot`.
  image_t(const D3DXVECTOR2& scale, std::shared_ptr<graphic::file_texture_t> texture,
          const D3DXVECTOR2& relative_pivot, const D3DXVECTOR2& position);
  // The picture row's file (with the mip levels of its table entry), pivot and region.
  image_t(const D3DXVECTOR2& scale, const battle::image_info_t& row, const D3DXVECTOR2& position);
  image_t(const image_t& other);
  image_t& operator=(const image_t& other);
  ~image_t() override;

  bool set_texture(const battle::image_info_t& row);
  bool set_region(float pivot_x, float pivot_y, float left, float top, float right, float bottom, float further);
  bool set_region(float left, float top, float right, float bottom);
  void update() override;
  void draw() override;

  bool visible() const { return visible_; }
  const screen_vertex_t* vertices() const { return vertices_; }
  float pivot_x() const { return pivot_x_; }
  float pivot_y() const { return pivot_y_; }
  float left() const { return left_; }
  float top() const { return top_; }
  float right() const { return right_; }
  float bottom() const { return bottom_; }
  float further() const { return further_; }
  // The region's width: the further value when set (a digit's advance), else right - left.
  float advance_width() const;
  const std::shared_ptr<graphic::file_texture_t>& texture() const { return texture_; }
  IDirect3DTexture9* device_texture() const { return device_texture_; }

 private:
  void set_device_texture(IDirect3DTexture9* texture);

  revisions_t seen_;
  bool visible_ = true;
  std::shared_ptr<graphic::file_texture_t> texture_;
  IDirect3DTexture9* device_texture_ = nullptr;  // one counted reference
  float pivot_x_ = __builtin_nanf(""), pivot_y_ = __builtin_nanf("");
  float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  float further_ = __builtin_nanf("");
  screen_vertex_t vertices_[4]{};
};

}  // namespace velmora::shape
